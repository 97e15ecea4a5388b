#pragma once

#include <array>
#include <cstdint>

#include "menu/menu_list.h"
#include "platform/text_page.h"

namespace quill {

// Rows the menu draws on: the items on row 3, pull-downs hang from the bar's
// bottom border on row 4.
inline constexpr int kBarRow = 3;
inline constexpr int kBarBottomRow = 4;

struct BarItem {
  std::uint8_t hotLetter = 0;
  int column = 0;  // of the text's first character, leading blanks included
  MenuText text;
  PullDownMenu subMenu;  // none: the item opens no pull-down
};

struct PullDownItem {
  std::uint8_t hotLetter = 0;
  MenuText text;
};

// What the bar, the pull-downs and the menu loop share. Item numbers count
// from 1.
struct MenuState {
  BarItem& barItem(int n) { return barItems[n - 1]; }
  const BarItem& barItem(int n) const { return barItems[n - 1]; }

  std::array<BarItem, kMaxMenuItems> barItems{};
  int barItemCount = 0;
  int currentBarItem = 1;
  int barRightEnd = 0;
  // Only the bar's frame is drawn from here.
  CursorPos menuOrigin{1, 1};
  // The cursor shape before the bar was built, distinct from the one start-up
  // keeps for the exit.
  std::uint16_t savedMenuCursor = 0;
  int currentPullDownItem = 0;  // 0: none
  int pullDownItemCount = 0;    // 0: no pull-down open
};

}  // namespace quill
