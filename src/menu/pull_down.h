#pragma once

#include <array>
#include <cstdint>

#include "menu/menu_list.h"
#include "menu/menu_state.h"
#include "screen/screen.h"

namespace quill {

// The box that hangs from the bar's bottom border under the current bar
// item. The cells it covers are kept in its own save area, apart from the
// framed windows' one, so a command's window can open over it and close
// before it.
class PullDown {
 public:
  static constexpr int kSaveRows = 16;
  static constexpr int kSaveRowCells = 31;  // the widest box with its borders

  PullDown(Screen& screen, MenuState& state) : screen_(screen), state_(state) {}

  // Opens the pull-down of a bar item with its text column at `column`,
  // which moves left when the box would pass the bar's right border. Item 1
  // is highlighted. Returns the width: the length of the list's first text.
  int OpenPullDown(int& column, int barItemNumber);
  // Draws item k on row k + 4, filled with blanks to the width: plain in
  // attrMenuItem, highlighted in attrMenuHot.
  void DrawPullDownItem(MenuText text, int itemNumber, int width, int column, bool highlighted);
  // Puts back the cells the open pull-down covers; nothing when none is open.
  void ClosePullDown();

  PullDownItem& pullDownItem(int n) { return items_[n - 1]; }

 private:
  // Draws the item rows; returns the number of items.
  int LayOutPullDown(MenuList list, int column, int width);

  std::array<PullDownItem, kMaxMenuItems> items_{};
  Screen& screen_;
  MenuState& state_;
  // What the open box covers, from its left border on the bar's bottom row.
  SavedCells<kSaveRowCells, kSaveRows> saveArea_;
};

}  // namespace quill
