#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quill::tool {

// Columns of UTF-8 text lined up for a terminal or a printout: each column
// as wide as its widest cell (counted in characters), two blanks between
// columns, no blanks at the end of a line.
class TextTable {
 public:
  enum class Align { kLeft, kRight };
  struct Column {
    std::string heading;
    Align align = Align::kLeft;
    std::size_t minWidth = 0;
  };

  explicit TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {}
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  std::string Render() const;

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// The number of characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& utf8);

// The text cut to at most `width` characters, "..." marking a cut.
std::string CutToWidth(const std::string& utf8, std::size_t width);

}  // namespace quill::tool
