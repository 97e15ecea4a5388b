/*
 * Measures, cuts and lines up UTF-8 text by characters instead of bytes. Render first settles the
 * width of every column, then prints the headings and the rows through the same lambda.
 */
#include "tool/text_table.h"

#include <algorithm>

#include "tool/source_text.h"

namespace quill::tool {

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if (StartsCharacter(c)) ++n;
  return n;
}

std::string CutToWidth(const std::string& utf8, std::size_t width) {
  // Below 3 there is no room for the dots and `width - 3` would wrap around, so the text comes
  // back uncut.
  if (CharacterCount(utf8) <= width || width < 3) return utf8;
  std::string out;
  std::size_t n = 0;
  for (char c : utf8) {
    // Stops at the first byte of a character, so none is split: "abcdef" cut to 5 gives "ab...".
    if (StartsCharacter(c) && ++n > width - 3) break;
    out.push_back(c);
  }
  return out + "...";
}

std::string TextTable::Render() const {
  std::vector<std::size_t> widths;
  for (const Column& column : columns_)
    widths.push_back(std::max(column.minWidth, CharacterCount(column.heading)));
  for (const auto& row : rows_)
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], CharacterCount(row[i]));

  std::string out;
  auto line = [&](auto cellAt) {
    std::string text;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const std::string& cell = cellAt(i);
      std::size_t pad = widths[i] - std::min(widths[i], CharacterCount(cell));
      if (i > 0) text += "  ";
      if (columns_[i].align == Align::kRight) text.append(pad, ' ');
      text += cell;
      if (columns_[i].align == Align::kLeft) text.append(pad, ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  };
  line([&](std::size_t i) -> const std::string& { return columns_[i].heading; });
  // The lambda returns a reference, so a short row needs an empty string that outlives the call.
  static const std::string kEmpty;
  for (const auto& row : rows_)
    line([&](std::size_t i) -> const std::string& { return i < row.size() ? row[i] : kEmpty; });
  return out;
}

}  // namespace quill::tool
