/*
 * Splits a text into numbered lines and cuts pieces out of them with a place for each byte. The
 * lines are views into the caller's text, which must outlive them. Rest copies its bytes, so a
 * piece may outlive both.
 */
#include "tool/source_lines.h"

#include "tool/plain_text.h"

namespace quill::tool {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool SourceLine::Blank() const {
  for (char c : text)
    if (!IsBlank(c)) return false;
  return true;
}

// In "é=", offset 2 is column 2: é takes two bytes but starts one character.
int SourceLine::ColumnOf(std::size_t offset) const {
  int column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (StartsCharacter(text[i])) ++column;
  return column;
}

SourceText SourceLine::Rest(std::size_t offset) const {
  std::size_t end = text.size();
  while (offset < end && IsBlank(text[offset])) ++offset;
  while (end > offset && IsBlank(text[end - 1])) --end;
  SourceText part;
  // When only blanks follow, offset has reached the end, and the empty piece starts one column
  // past the last character.
  part.start = {number, ColumnOf(offset)};
  int column = part.start.column;
  for (std::size_t i = offset; i < end; ++i) {
    if (i > offset && StartsCharacter(text[i])) ++column;
    part.Append(text[i], {number, column});
  }
  return part;
}

std::size_t SourceLine::FirstNonBlank() const {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

std::vector<SourceLine> SplitLines(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<SourceLine> lines;
  int number = 1;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    lines.push_back({number++, text.substr(0, end)});
    if (end == std::string_view::npos) break;
    // CRLF counts as one break, and a break at the very end adds no empty line: "a\r\nb\n" gives
    // two lines.
    std::size_t next = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    text.remove_prefix(next);
  }
  return lines;
}

}  // namespace quill::tool
