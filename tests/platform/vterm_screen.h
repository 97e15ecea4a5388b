#pragma once

#include <vterm.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/output_sink.h"

namespace quill::testing {

// A terminal emulator screen (libvterm) that terminal output is fed into,
// to see what a real terminal would show.
class VtermScreen {
 public:
  struct Cell {
    char32_t glyph = 0;  // the cell's first character; 0 for an untouched cell
    VTermColor foreground{};
    VTermColor background{};
    bool bold = false;
    bool underline = false;
    bool reverse = false;
  };

  VtermScreen(int columns, int rows);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);

  // 1-based column and row.
  Cell At(int column, int row) const;
  // The characters of a row from `column` on, `length` of them, as UTF-8.
  std::string Text(int row, int column = 1, int length = -1) const;
  // The whole screen, rows joined by newlines: for failure messages.
  std::string Dump() const;

  int cursorColumn() const;
  int cursorRow() const;
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool cursorBlinks() const { return cursorBlinks_; }
  bool altScreen() const { return altScreen_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  static int OnProperty(VTermProp property, VTermValue* value, void* self);

  VTerm* vterm_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool cursorBlinks_ = false;
  bool altScreen_ = false;
};

// Terminal output fed straight into an emulator screen.
class ScreenSink final : public OutputSink {
 public:
  explicit ScreenSink(VtermScreen& screen) : screen_(screen) {}
  void Write(std::span<const char> bytes) override { screen_.Feed({bytes.data(), bytes.size()}); }

 private:
  VtermScreen& screen_;
};

}  // namespace quill::testing
