/*
 * Converts between test entries and the bytes of a test file, which are records of
 * TestEntry::kSize bytes end to end, with no header or count. The whole file is built in memory
 * before it is handed on to be written.
 */
#include "tool/test_file_io.h"

#include <array>
#include <cstdint>

#include "platform/posix_files.h"
#include "tool/files.h"

namespace quill::tool {

std::string EncodeTestFile(std::span<const TestEntry> entries) {
  std::string bytes;
  bytes.reserve(entries.size() * TestEntry::kSize);
  std::array<std::uint8_t, TestEntry::kSize> record;
  for (const TestEntry& entry : entries) {
    entry.Write(record);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

std::vector<TestEntry> DecodeTestFile(std::string_view bytes) {
  // The division rounds down, so bytes after the last whole record are ignored: two and a half
  // records give two entries.
  std::vector<TestEntry> entries(bytes.size() / TestEntry::kSize);
  std::array<std::uint8_t, TestEntry::kSize> record;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t k = 0; k < record.size(); ++k)
      record[k] = static_cast<std::uint8_t>(bytes[i * TestEntry::kSize + k]);
    entries[i].Read(record);
  }
  return entries;
}

bool IsTestFileName(std::string_view path) { return IsDosFileName(NameOf(path), "TST"); }

int WriteTestFile(const std::string& path, std::span<const TestEntry> entries, bool replace) {
  return WriteFileWhole(path, EncodeTestFile(entries), replace);
}

}  // namespace quill::tool
