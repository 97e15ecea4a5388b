#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ascii_case.h"

namespace quill::tool {

// The small text helpers the tool's commands share. Only ASCII letters
// change case here: names and file names are compared so, while a
// student's name is matched with its accented letters by name_match.h.

// A blank within a line of a teacher's text: a space or a tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// A blank or a line break, where a text runs on over lines.
inline bool IsBlankOrBreak(char c) { return IsBlank(c) || c == '\n' || c == '\r'; }

// A name as the readers compare them: without outer blanks, its ASCII
// letters in lower case.
inline std::string FoldedAscii(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// The text without the spaces it starts with (a score right-aligned, as
// the program shows it).
inline std::string_view WithoutLeadingSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// "1 record", "3 records".
inline std::string Count(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace quill::tool
