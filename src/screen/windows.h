#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "screen/screen.h"

namespace quill {

struct WindowGeometry {
  int column;
  int row;
  int width;
  int height;
};

// The framed windows the program opens.
inline constexpr WindowGeometry kTitleWindow{9, 3, 39, 8};
inline constexpr WindowGeometry kFilePickerWindow{3, 10, 72, 15};
inline constexpr WindowGeometry kSignInWindow{10, 8, 60, 7};
inline constexpr WindowGeometry kQuizWindow{1, 5, 78, 15};

// Framed windows: a double-line box with a blank interior over the page,
// the cells under it kept in one save area until it closes. At most one is
// open at a time.
class Windows {
 public:
  // The save area holds the largest of the windows above, and no more: it
  // lies between state that every copy of the program writes and the
  // test's entries (see Program).
  static constexpr int kMaxHeight =
      std::max({kTitleWindow.height, kFilePickerWindow.height, kSignInWindow.height, kQuizWindow.height});
  static constexpr int kSaveRowCells =
      std::max({kTitleWindow.width, kFilePickerWindow.width, kSignInWindow.width, kQuizWindow.width});

  explicit Windows(Screen& screen) : screen_(screen) {}

  void OpenWindow(int column, int row, int width, int height);
  // Puts back the cells that the window opened last covered.
  void CloseWindow(int column, int row, int width, int height);
  void OpenWindow(const WindowGeometry& w) { OpenWindow(w.column, w.row, w.width, w.height); }
  void CloseWindow(const WindowGeometry& w) { CloseWindow(w.column, w.row, w.width, w.height); }
  // Blanks columns 3 to 76 of each row from firstRow to lastRow in attrText.
  void ClearRows(int firstRow, int lastRow);

 private:
  // A geometry the save area and the page can hold; others are ignored.
  static bool Fits(int column, int row, int width, int height);

  Screen& screen_;
  SavedCells<kSaveRowCells, kMaxHeight> saveArea_;
};

}  // namespace quill
