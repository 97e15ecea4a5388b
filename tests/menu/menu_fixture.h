#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "menu/menu.h"
#include "menu/menu_state.h"
#include "screen/colour_scheme.h"
#include "support/joined.h"
#include "support/program_parts.h"
#include "support/recording_commands.h"

namespace quill::testing {

// Extended keys as the keyboard delivers them: 0, then the scan code.
inline const std::string kUpKey("\0\x48", 2);
inline const std::string kLeftKey("\0\x4B", 2);
inline const std::string kRightKey("\0\x4D", 2);
inline const std::string kDownKey("\0\x50", 2);
inline const std::string kF1Key("\0\x3B", 2);

// The program's parts, started, with a menu of the given lists over their
// screen, keyboard and status line, dispatching to a recording stub.
// Monochrome, so that the three menu attributes (0Fh, 70h, 10h) all differ
// from the clear attribute 07h.
struct MenuFixture {
  explicit MenuFixture(const MenuLists& lists = kRecordedProgramMenus, std::uint8_t videoMode = 7)
      : p(lists) {
    p.platform.SetVideoModeByte(videoMode);
    p.StartUp();
  }

  // One call of MenuLoop over the keys: 0 when it returned (or Exit ran),
  // kStillWaiting when it waits for another key.
  int Loop(std::string_view keys = {}) {
    platform.Type(keys);
    return p.Drive([this] { menu.MenuLoop(); });
  }

  // What the menu shows, read from the page: the bar's items are the words
  // of its row (these tests' items are one word each), a pull-down's items
  // the rows inside its left border.

  // The bar item whose word is highlighted: 0 for none, -1 for more than one.
  int HighlightedBarItem() const {
    int found = 0;
    int item = 0;
    for (int c = 1; c <= kColumns; ++c) {
      if (!IsWordCell(c, kBarRow) || (c > 1 && IsWordCell(c - 1, kBarRow))) continue;
      ++item;
      if (platform.AttrAt(c, kBarRow) == scheme().attrMenuHot) found = found == 0 ? item : -1;
    }
    return found;
  }
  // The text column of the open pull-down, one right of its left border on
  // its first item's row; 0 when none is open.
  int PullDownColumn() const {
    for (int c = 1; c < kColumns; ++c)
      if (platform.CharAt(c, kBarBottomRow + 1) == frame::kVertical) return c + 1;
    return 0;
  }
  // The open pull-down's rows of items.
  int PullDownItemCount() const {
    const int border = PullDownColumn() - 1;
    int count = 0;
    while (border > 0 && platform.CharAt(border, kBarBottomRow + 1 + count) == frame::kVertical) ++count;
    return count;
  }
  // The pull-down item that is highlighted: 0 for none, -1 for more than one.
  int HighlightedPullDownItem() const {
    int found = 0;
    for (int k = 1; k <= PullDownItemCount(); ++k)
      if (platform.AttrAt(PullDownColumn(), kBarBottomRow + k) == scheme().attrMenuHot)
        found = found == 0 ? k : -1;
    return found;
  }

  const ColourScheme& scheme() const { return screen.scheme(); }

  bool IsWordCell(int column, int row) const {
    std::uint8_t code = platform.CharAt(column, row);
    return code != ' ' && code != frame::kVertical;
  }

  ScriptedParts p;
  ScriptedPlatform& platform = p.platform;
  Screen& screen = p.parts.screen;
  RecordingCommands& commands = p.parts.commands;
  Menu& menu = p.parts.menu;
};

}  // namespace quill::testing
