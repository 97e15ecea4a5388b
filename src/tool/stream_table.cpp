#include "tool/stream_table.h"

#include <algorithm>
#include <cstring>

#include "tool/cp437_text.h"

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

namespace {

bool IsPlain(std::string_view cp437) {
  bool plain = true;
  for (char c : cp437) plain &= static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 32) < 95;
  return plain;
}

}  // namespace

void StreamTable::AddShownCell(std::string& out, std::size_t column, std::string_view cp437) const {
  const std::size_t width = ShownWidth(cp437);
  const std::size_t pad = widths_[column] - std::min(widths_[column], width);
  if (column > 0) out.append(2, ' ');
  if (columns_[column].align == TextTable::Align::kRight) out.append(pad, ' ');
  AppendShown(out, cp437);
  if (columns_[column].align == TextTable::Align::kLeft) out.append(pad, ' ');
}

bool StreamTable::AddPlainRow(std::string& out, std::span<const std::string_view> cells) const {
  // Plain ASCII cells, the common case: a row of blanks as wide as the
  // table, each cell copied in at its place, the blanks at the end taken off.
  if (cells.size() != columns_.size()) return false;
  for (std::string_view cell : cells)
    if (!IsPlain(cell)) return false;
  if (blankRow_.empty()) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      at += i > 0 ? 2 : 0;
      offsets_.push_back(at);
      at += widths_[i];
    }
    blankRow_.assign(at, ' ');
  }
  const std::size_t start = out.size();
  out.append(blankRow_);
  char* row = out.data() + start;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string_view cell = cells[i];
    std::size_t size = std::min(cell.size(), widths_[i]);
    std::size_t at = offsets_[i] + (columns_[i].align == TextTable::Align::kRight ? widths_[i] - size : 0);
    std::memcpy(row + at, cell.data(), size);
  }
  while (out.size() > start && out.back() == ' ') out.pop_back();
  out.push_back('\n');
  return true;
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
  std::size_t nul = 0;
  for (char c : cp437) nul += c == '\0';
  return cp437.size() + 5 * nul;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  // Eight blanks at a time: names are padded with up to 39 of them.
  constexpr std::string_view kBlanks = "        ";
  while (text.size() >= 8 && text.substr(text.size() - 8) == kBlanks) text.remove_suffix(8);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace quill::tool
