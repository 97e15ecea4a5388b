#include "tool/stream_table.h"

#include <algorithm>

#include "tool/cp437.h"

namespace quill::tool {

StreamTable::StreamTable(std::vector<TextTable::Column> columns) : columns_(std::move(columns)) {
  for (const TextTable::Column& column : columns_)
    widths_.push_back(std::max(column.minWidth, CharacterCount(column.heading)));
}

void StreamTable::Heading(std::string& out) const {
  std::vector<Cell> cells;
  for (const TextTable::Column& column : columns_)
    cells.push_back({column.heading, CharacterCount(column.heading)});
  Row(out, cells);
}

void StreamTable::Row(std::string& out, std::span<const Cell> cells) const {
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < columns_.size(); ++i)
    AddCell(out, i, i < cells.size() ? cells[i] : Cell{{}, 0});
  End(out, start);
}

void StreamTable::AddCell(std::string& out, std::size_t column, Cell cell) const {
  std::size_t pad = widths_[column] - std::min(widths_[column], cell.width);
  if (column > 0) out.append(2, ' ');
  if (columns_[column].align == TextTable::Align::kRight) out.append(pad, ' ');
  out.append(cell.text);
  if (columns_[column].align == TextTable::Align::kLeft) out.append(pad, ' ');
}

void StreamTable::AddShownCell(std::string& out, std::size_t column, std::string_view cp437) const {
  std::size_t width = ShownWidth(cp437);
  std::size_t pad = widths_[column] - std::min(widths_[column], width);
  if (column > 0) out.append(2, ' ');
  if (columns_[column].align == TextTable::Align::kRight) out.append(pad, ' ');
  AppendShown(out, cp437);
  if (columns_[column].align == TextTable::Align::kLeft) out.append(pad, ' ');
}

void StreamTable::End(std::string& out, std::size_t rowStart) const {
  while (out.size() > rowStart && out.back() == ' ') out.pop_back();
  out.push_back('\n');
}

void AppendShown(std::string& out, std::string_view cp437) {
  std::size_t at = 0;
  while (at < cp437.size()) {
    // A run of plain ASCII at once.
    std::size_t plain = at;
    while (plain < cp437.size() && static_cast<std::uint8_t>(cp437[plain]) >= 32 &&
           static_cast<std::uint8_t>(cp437[plain]) < 127)
      ++plain;
    out.append(cp437.substr(at, plain - at));
    if (plain == cp437.size()) break;
    auto code = static_cast<std::uint8_t>(cp437[plain]);
    if (code == 0)
      out.append("U+0000");
    else
      AppendUtf8(out, UnicodeFromCp437(code));
    at = plain + 1;
  }
}

std::size_t ShownWidth(std::string_view cp437) {
  return cp437.size() + 5 * static_cast<std::size_t>(std::count(cp437.begin(), cp437.end(), '\0'));
}

}  // namespace quill::tool
