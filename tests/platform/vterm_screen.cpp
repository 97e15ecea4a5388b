/*
 * Wraps a libvterm terminal so that tests can feed it output and read back what it shows. Feed
 * passes bytes to the emulator, which updates its cells and reports changes of cursor and
 * alternate screen through OnProperty into members of this object. Cells and the cursor position
 * are instead asked of libvterm at each call. Columns and rows count from 1 here and from 0 in
 * libvterm, so each crossing shifts by one.
 */
#include "platform/vterm_screen.h"

#include "common/utf8.h"

namespace quill::testing {

VtermScreen::VtermScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy. The fourth entry is the one for
  // terminal properties.
  static const VTermScreenCallbacks kCallbacks = {
      nullptr, nullptr, nullptr, &VtermScreen::OnProperty, nullptr, nullptr, nullptr, nullptr,
  };
  // Set before the reset below, so that the properties the reset announces already reach this
  // object.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Without this, libvterm has no second screen to switch to.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen and the state as well, which belong to the terminal.
VtermScreen::~VtermScreen() { vterm_free(vterm_); }

int VtermScreen::OnProperty(VTermProp property, VTermValue* value, void* self) {
  auto* screen = static_cast<VtermScreen*>(self);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE: screen->cursorVisible_ = value->boolean != 0; break;
    case VTERM_PROP_CURSORSHAPE: screen->cursorShape_ = value->number; break;
    case VTERM_PROP_CURSORBLINK: screen->cursorBlinks_ = value->boolean != 0; break;
    case VTERM_PROP_ALTSCREEN: screen->altScreen_ = value->boolean != 0; break;
    default: break;
  }
  // Nonzero tells libvterm that the property was accepted.
  return 1;
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // libvterm takes rows before columns, the reverse of this class.
  vterm_set_size(vterm_, rows, columns);
}

VtermScreen::Cell VtermScreen::At(int column, int row) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  Cell cell;
  cell.glyph = raw.chars[0];
  cell.foreground = raw.fg;
  cell.background = raw.bg;
  cell.bold = raw.attrs.bold != 0;
  cell.underline = raw.attrs.underline != 0;
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

std::string VtermScreen::Text(int row, int column, int length) const {
  // A negative length means up to the end of the row: from column 3 of 80 that is 78 cells.
  if (length < 0) length = columns_ - column + 1;
  std::string text;
  for (int c = column; c < column + length; ++c) {
    char32_t glyph = At(c, row).glyph;
    std::array<char, kMaxUtf8Bytes> utf8;
    // An untouched cell becomes a space, so text further right keeps its place.
    text.append(utf8.data(), EncodeUtf8(glyph == 0 ? U' ' : glyph, utf8));
  }
  return text;
}

std::string VtermScreen::Dump() const {
  std::string dump;
  for (int row = 1; row <= rows_; ++row) dump += Text(row) + "\n";
  return dump;
}

int VtermScreen::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int VtermScreen::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

}  // namespace quill::testing
