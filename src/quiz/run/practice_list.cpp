/*
 * Reads the practice list and looks for one test in it. PracticeListed goes through the file in
 * chunks, gathers characters into a line buffer and hands each line that fits to ReadPracticeLine,
 * which trims and judges it. A line may span two chunks, so the buffer, its length and the
 * too-long mark are kept from one chunk to the next.
 */
#include "quiz/run/practice_list.h"

#include <algorithm>
#include <array>

#include "common/ascii_case.h"

namespace quill {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

PracticeLine ReadPracticeLine(std::string_view line) {
  PracticeLine read;
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return read;
  // A bare ".TST" is not longer than 4, so it keeps its dot and ends as a fault; "maths.tst"
  // becomes "maths".
  if (line.size() > 4 && SameIgnoringCase(line.substr(line.size() - 4), ".TST")) line.remove_suffix(4);
  read.kind = PracticeLine::kFault;
  if (line.empty() || line.size() > 8 || !std::all_of(line.begin(), line.end(), IsAsciiLetterOrDigit))
    return read;
  read.kind = PracticeLine::kTest;
  for (char c : line) read.baseName.Append(static_cast<std::uint8_t>(AsciiUpper(c)));
  return read;
}

bool PracticeListed(Files& files, std::string_view baseName) {
  FileHandle file = -1;
  if (files.Open(kPracticeListName, FileAccess::kRead, file) != io::kOk) return false;
  std::int64_t size = 0;
  bool listed = false;
  if (files.Size(file, size) == io::kOk) {
    std::array<char, kPracticeLineLimit + 1> line{};
    std::size_t length = 0;
    // Set by the 81st character of a line, blanks counted; the line is then passed over whole, not
    // judged by its first 80.
    bool tooLong = false;
    auto endLine = [&] {
      if (!tooLong) {
        PracticeLine read = ReadPracticeLine({line.data(), length});
        if (read.kind == PracticeLine::kTest && SameIgnoringCase(read.baseName.view(), baseName))
          listed = true;
      }
      length = 0;
      tooLong = false;
    };
    std::array<std::uint8_t, 512> chunk{};
    for (std::int64_t done = 0; done < size && !listed;) {
      // A file of 1300 bytes is read as 512, 512 and 276.
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - done, chunk.size()));
      if (files.Read(file, std::span(chunk.data(), n)) != io::kOk) break;
      done += static_cast<std::int64_t>(n);
      for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(chunk[i]);
        if (c == '\n') {
          endLine();
        } else if (length < kPracticeLineLimit) {
          line[length++] = c;
        } else {
          tooLong = true;
        }
      }
      if (done == size) endLine();  // a last line without its line feed
    }
  }
  files.Close(file);
  return listed;
}

}  // namespace quill
