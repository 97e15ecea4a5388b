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

// A cell's bytes are few: they are looked at eight at a time. Each test
// sets the top bit of a byte where the word holds one that fails it (or of
// one after such a byte, which does not change whether any fails).
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kTops = 0x8080808080808080u;
std::uint64_t Word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
std::uint64_t HalfWord(const char* at) {
  std::uint32_t half;
  std::memcpy(&half, at, sizeof half);
  return half;
}
std::uint64_t BelowBlank(std::uint64_t w) { return (w - kOnes * 32) & ~w & kTops; }
std::uint64_t AboveTilde(std::uint64_t w) { return ((w + kOnes) | w) & kTops; }
std::uint64_t Zero(std::uint64_t w) { return (w - kOnes) & ~w & kTops; }

// Whether a byte of the text fails the test: in words of eight bytes, the
// last one overlapping the one before; a text shorter than eight in two
// overlapping halves, or byte by byte, the rest of each word an 'A', which
// passes every test.
template <typename Test>
bool AnyByte(std::string_view text, Test fails) {
  const char* p = text.data();
  const std::size_t n = text.size();
  constexpr std::uint64_t kPadding = kOnes * 'A';
  std::uint64_t found = 0;
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) found |= fails(Word(p + at));
    found |= fails(Word(p + n - 8));
  } else if (n >= 4) {
    found = fails(HalfWord(p) | (kPadding << 32)) | fails(HalfWord(p + n - 4) | (kPadding << 32));
  } else {
    std::uint64_t word = kPadding;
    for (std::size_t i = 0; i < n; ++i)
      word = (word & ~(std::uint64_t{0xFF} << (8 * i))) | std::uint64_t{static_cast<std::uint8_t>(p[i])}
                                                              << (8 * i);
    found = fails(word);
  }
  return found != 0;
}

// Printable ASCII only, 32 to 126.
bool IsPlain(std::string_view cp437) {
  return !AnyByte(cp437, [](std::uint64_t w) { return BelowBlank(w) | AboveTilde(w); });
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
  // A NUL is shown as six characters; most cells have none.
  if (!AnyByte(cp437, Zero)) return cp437.size();
  std::size_t nul = 0;
  for (char c : cp437) nul += c == '\0';
  return cp437.size() + 5 * nul;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  // Eight blanks at a time: names are padded with up to 39 of them.
  std::size_t size = text.size();
  while (size >= 8 && Word(text.data() + size - 8) == kOnes * ' ') size -= 8;
  while (size > 0 && text[size - 1] == ' ') --size;
  return {text.data(), size};
}

}  // namespace quill::tool
