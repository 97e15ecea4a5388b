#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "menu/menu.h"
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

  // The bar item whose word is highlighted: 0 for none, -1 for more than one.
  int HighlightedBarItem() const {
    int found = 0;
    for (int n = 1; n <= menu.barItemCount; ++n) {
      const BarItem& item = menu.barItem(n);
      if (platform.AttrAt(item.column + LeadingBlanks(item.text), 3) == scheme().attrMenuHot)
        found = found == 0 ? n : -1;
    }
    return found;
  }

  const ColourScheme& scheme() const { return screen.scheme(); }

  ScriptedParts p;
  ScriptedPlatform& platform = p.platform;
  Screen& screen = p.parts.screen;
  RecordingCommands& commands = p.parts.commands;
  Menu& menu = p.parts.menu;
};

}  // namespace quill::testing
