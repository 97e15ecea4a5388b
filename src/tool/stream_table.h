#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/text_table.h"

namespace quill::tool {

// A TextTable written a row at a time, for tables of any length: the
// column widths are learnt first (a pass over the rows that only measures
// them), then each row is written as TextTable lays it out, byte for byte.
class StreamTable {
 public:
  struct Cell {
    std::string_view text;  // UTF-8
    std::size_t width;      // in characters
  };

  explicit StreamTable(std::vector<TextTable::Column> columns);
  void Widen(std::size_t column, std::size_t width) {
    if (width > widths_[column]) widths_[column] = width;
  }
  void Heading(std::string& out) const;
  void Row(std::string& out, std::span<const Cell> cells) const;

  // A row cell by cell, for rows written straight from a record: each cell
  // in the order of the columns, then End with where the row began.
  void AddCell(std::string& out, std::size_t column, Cell cell) const;
  // A cell of code page 437 text, shown as AppendShown shows it.
  void AddShownCell(std::string& out, std::size_t column, std::string_view cp437) const;
  void End(std::string& out, std::size_t rowStart) const;
  // A whole row of plain ASCII cells (code page 437 text as stored), the
  // fast way; false, with nothing written, when a cell is not plain. Only
  // once every Widen is done.
  bool AddPlainRow(std::string& out, std::span<const std::string_view> cells) const;

 private:
  std::vector<TextTable::Column> columns_;
  std::vector<std::size_t> widths_;
  // The layout of a plain row, made at its first use, once the widths are known.
  mutable std::vector<std::size_t> offsets_;
  mutable std::string blankRow_;
};

// Code page 437 text as the tool shows it (UTF-8, a NUL as "U+0000", as
// Printable(Utf8FromCp437(text)) gives it), appended without a string of
// its own, and its width in characters.
void AppendShown(std::string& out, std::string_view cp437);
std::size_t ShownWidth(std::string_view cp437);

// The text without the blanks at its end (a stored name's padding).
std::string_view WithoutTrailingBlanks(std::string_view text);

}  // namespace quill::tool
