#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/source_text.h"

namespace quill::tool {

// One line of a text file a teacher edits, with its number; `Rest` cuts a
// piece of it out with the place of every byte.
struct SourceLine {
  int number;
  std::string_view text;

  bool Blank() const;
  int ColumnOf(std::size_t offset) const;
  // The text from `offset` on, without the blanks around it.
  SourceText Rest(std::size_t offset) const;
  std::size_t FirstNonBlank() const;
};

// The lines of a text, ending in LF, CRLF or CR; a UTF-8 byte order mark at
// the start is passed over.
std::vector<SourceLine> SplitLines(std::string_view text);

}  // namespace quill::tool
