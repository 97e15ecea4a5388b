/*
 * Loads a test file in two stages: the entries are read into the spare table, then the state is
 * switched over. BindQuizFile sets the name; LoadTest opens, sizes and closes the file, with
 * ReadEntries doing the reading in between. Table, count, name and CRC change together after a
 * successful close, so they describe the same file.
 */
#include "quiz/file/quiz_loader.h"

#include "common/crc32.h"

namespace quill {

namespace {
constexpr std::string_view kQuizExtension = ".TST";
constexpr std::int64_t kEntrySize = static_cast<std::int64_t>(QuizEntry::kSize);
constexpr std::int64_t kMaxEntries = static_cast<std::int64_t>(kMaxQuizEntries);
}  // namespace

void QuizLoader::BindQuizFile(const CountedString<8>& baseName) { boundBaseName_ = baseName; }

Error QuizLoader::LoadTest() {
  CountedString<12> fileName(boundBaseName_.view());
  for (char c : kQuizExtension) fileName.Append(static_cast<std::uint8_t>(c));
  FileHandle file = -1;
  if (Error opened = Error::At(ErrorSite::kQuizOpen, files_.Open(fileName.view(), FileAccess::kRead, file)))
    return opened;

  std::int64_t size = 0;
  std::int16_t count = 0;
  Error error = Error::At(ErrorSite::kQuizSize, files_.Size(file, size));
  if (!error) error = ReadEntries(file, size, count);
  if (error) {
    files_.Close(file);  // the first fault is what the student is told
    return error;
  }
  if (Error closed = Error::At(ErrorSite::kQuizClose, files_.Close(file))) return closed;

  state_.TakeSpareTable();
  state_.entryCount = count;
  state_.testBaseName = boundBaseName_;
  state_.testFileCrc = readCrc_;
  return {};
}

Error QuizLoader::ReadEntries(FileHandle file, std::int64_t size, std::int16_t& count) {
  // Nothing past the last entry the table holds is ever read.
  if (size > kMaxEntries * kEntrySize) {
    // The table's limit is 50 x 181 = 9050 bytes. A size of 9231 or more holds a whole 51st entry
    // and is too long; 9051 to 9230 is a fragment after the last entry, told of as a read fault.
    return {size >= (kMaxEntries + 1) * kEntrySize ? ErrorSite::kQuizTooLong : ErrorSite::kQuizRead};
  }
  std::array<std::uint8_t, QuizEntry::kSize> bytes{};
  QuizEntry entry;
  EntryTable& table = state_.spareTable();
  // Drops what an earlier load left in this table, whether it failed halfway or was since
  // replaced.
  table.Clear();
  count = 0;
  std::uint32_t crc = kCrc32Start;
  for (std::int64_t position = 0; position < size; position += kEntrySize) {
    if (const IoResult read = files_.Read(file, bytes); read != io::kOk) return {ErrorSite::kQuizRead, read};
    crc = Crc32Update(crc, bytes);
    entry.Read(bytes);
    table.Append(entry);
    ++count;
  }
  readCrc_ = Crc32Final(crc);
  return {};
}

}  // namespace quill
