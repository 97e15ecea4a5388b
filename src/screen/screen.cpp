/*
 * Draws by writing character and attribute pairs into the display's text page, two bytes a cell,
 * and hands cursor and focus to the console. Offsets are tested cell by cell or byte by byte, so a
 * drawing partly off the page loses just that part. StartConsole comes before ClearScreen, whose
 * attribute derives from the one it records.
 */
#include "screen/screen.h"

namespace quill {

namespace {
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint8_t kColourMode = 3;
}  // namespace

Screen::Screen(Display& display, Console& console) : display_(display), console_(console) {}

// Drops the top bit, so 0x87 is kept as 0x07.
void Screen::StartConsole() { normalAttr_ = display_.StartAttribute() & 0x7F; }

void Screen::StartDisplay() {
  // Any mode other than 7 counts as colour and is set to mode 3.
  isColour_ = display_.VideoModeByte() != kMonochromeMode;
  if (isColour_) {
    SetTextMode(kColourMode);
    scheme_ = kColourScheme;
  } else {
    SetTextMode(kMonochromeMode);
    scheme_ = kMonochromeScheme;
  }
}

void Screen::SetFocus(int column, int row) {
  focus_ = {column, row};
  console_.SetFocus(focus_);
}

namespace {
void PutCellAt(TextPage& page, int offset, std::uint8_t attr, std::uint8_t code) {
  // Both bytes must fit, so a cell is written whole or not at all.
  if (offset >= 0 && offset + 1 < kPageBytes) {
    page[offset] = code;
    page[offset + 1] = attr;
  }
}
}  // namespace

void Screen::PutCell(int column, int row, std::uint8_t attr, std::uint8_t code) {
  PutCellAt(display_.Page(), CellOffset(column, row), attr, code);
}

void Screen::PutRun(int column, int row, std::uint8_t attr, std::uint8_t code, int count) {
  TextPage& page = display_.Page();
  const int at = CellOffset(column, row);
  // The offset is worked out once; neighbouring cells lie 2 bytes apart, also across the end of a
  // row.
  for (int i = 0; i < count; ++i) PutCellAt(page, at + 2 * i, attr, code);
}

void Screen::PutAt(int column, int row, std::uint8_t attr, std::string_view text) {
  TextPage& page = display_.Page();
  int at = CellOffset(column, row);
  for (char c : text) {
    PutCellAt(page, at, attr, static_cast<std::uint8_t>(c));
    at += 2;
  }
}

void Screen::SaveRow(int column, int row, int width, std::span<std::uint8_t> into) const {
  const TextPage& page = display_.Page();
  const int from = CellOffset(column, row);
  // The width is in cells, hence twice as many bytes, and the span's size is a second limit.
  for (int i = 0; i < 2 * width && static_cast<std::size_t>(i) < into.size(); ++i) {
    int at = from + i;
    // A byte off the page is kept as 0 to hold its place, so the later ones stay in line for
    // RestoreRow, which skips it.
    into[i] = (at >= 0 && at < kPageBytes) ? page[at] : 0;
  }
}

void Screen::RestoreRow(int column, int row, int width, std::span<const std::uint8_t> from) {
  TextPage& page = display_.Page();
  const int to = CellOffset(column, row);
  for (int i = 0; i < 2 * width && static_cast<std::size_t>(i) < from.size(); ++i) {
    int at = to + i;
    if (at >= 0 && at < kPageBytes) page[at] = from[i];
  }
}

std::uint16_t Screen::GetCursorShape() { return console_.CursorShape(); }

void Screen::SetCursorShape(std::uint16_t shape) { console_.SetCursorShape(shape); }

void Screen::SetTextMode(std::uint8_t mode) { display_.SetTextMode(mode); }

void Screen::ClearScreen() {
  TextPage& page = display_.Page();
  for (int i = 0; i < kPageBytes; i += 2) {
    page[i] = ' ';
    // Only the low four bits of the normal attribute are used, so 0x17 clears to 0x07, on a black
    // background.
    page[i + 1] = clearAttr();
  }
  console_.PlaceCursor({1, 1});
}

}  // namespace quill
