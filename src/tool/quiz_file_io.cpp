/*
 * Converts between test entries and the bytes of a test file, in memory; only WriteQuizFile
 * touches the disk, handing over the bytes already complete.
 */
#include "tool/quiz_file_io.h"

#include <array>
#include <cstdint>

#include "platform/posix_files.h"
#include "tool/files.h"

namespace quill::tool {

std::string EncodeQuizFile(std::span<const QuizEntry> entries) {
  std::string bytes;
  bytes.reserve(entries.size() * QuizEntry::kSize);
  // One buffer serves all entries, since its bytes are appended before the next Write.
  std::array<std::uint8_t, QuizEntry::kSize> record;
  for (const QuizEntry& entry : entries) {
    entry.Write(record);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

std::vector<QuizEntry> DecodeQuizFile(std::string_view bytes) {
  // The division drops a partial tail: 400 bytes at 181 each give 2 entries, and the last 38 bytes
  // are not read.
  std::vector<QuizEntry> entries(bytes.size() / QuizEntry::kSize);
  std::array<std::uint8_t, QuizEntry::kSize> record;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t k = 0; k < record.size(); ++k)
      record[k] = static_cast<std::uint8_t>(bytes[i * QuizEntry::kSize + k]);
    entries[i].Read(record);
  }
  return entries;
}

bool IsQuizFileName(std::string_view path) { return IsDosFileName(NameOf(path), "TST"); }

int WriteQuizFile(const std::string& path, std::span<const QuizEntry> entries, bool replace) {
  return WriteFileWhole(path, EncodeQuizFile(entries), replace);
}

}  // namespace quill::tool
