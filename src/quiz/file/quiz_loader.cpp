#include "quiz/file/quiz_loader.h"

#include "common/crc32.h"

namespace quill {

namespace {
constexpr std::string_view kQuizExtension = ".TST";
constexpr std::int64_t kEntrySize = static_cast<std::int64_t>(QuizEntry::kSize);
}  // namespace

void QuizLoader::BindQuizFile(const CountedString<8>& baseName) { boundBaseName_ = baseName; }

bool QuizLoader::LoadTest() {
  CountedString<12> fileName(boundBaseName_.view());
  for (char c : kQuizExtension) fileName.Append(static_cast<std::uint8_t>(c));
  FileHandle file = -1;
  const IoResult opened = files_.Open(fileName.view(), FileAccess::kRead, file);
  if (messages_.ReportMessage(opened)) {
    if (opened == io::kFileNotFound) messages_.ReportMessage(msg::kOpenAgain);
    return false;
  }

  std::int64_t size = 0;
  if (messages_.ReportMessage(files_.Size(file, size))) {
    files_.Close(file);
    return false;
  }
  std::int16_t count = 0;
  if (MessageCode fault = ReadEntries(file, size, count); fault != 0) {
    messages_.ReportMessage(fault);
    files_.Close(file);  // the read fault is what the student is told
    return false;
  }

  const bool loaded = !messages_.ReportMessage(files_.Close(file));
  if (loaded) {
    state_.TakeSpareTable();
    state_.entryCount = count;
    state_.testBaseName = boundBaseName_;
    state_.testFileCrc = readCrc_;
  }
  statusLine_.ShowClock();
  return loaded;
}

MessageCode QuizLoader::ReadEntries(FileHandle file, std::int64_t size, std::int16_t& count) {
  // Nothing past the last entry the table holds is ever read.
  if (size > kMaxEntries * kEntrySize) {
    return size >= (kMaxEntries + 1) * kEntrySize ? msg::kTooManyEntries : msg::kReadError;
  }
  std::array<std::uint8_t, QuizEntry::kSize> bytes{};
  count = 0;
  std::uint32_t crc = kCrc32Start;
  for (std::int64_t position = 0; position < size; position += kEntrySize) {
    if (files_.Read(file, bytes) != io::kOk) return msg::kReadError;
    crc = Crc32Update(crc, bytes);
    state_.spareTable()[static_cast<std::size_t>(count)].Read(bytes);
    ++count;
  }
  readCrc_ = Crc32Final(crc);
  return 0;
}

}  // namespace quill
