#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "menu/menu.h"
#include "menu/menu_command.h"
#include "shell/program_menus.h"
#include "support/joined.h"
#include "support/program_fixture.h"

namespace quill::testing {

// Extended keys as the keyboard delivers them: 0, then the scan code.
inline const std::string kUpKey("\0\x48", 2);
inline const std::string kLeftKey("\0\x4B", 2);
inline const std::string kRightKey("\0\x4D", 2);
inline const std::string kDownKey("\0\x50", 2);
inline const std::string kF1Key("\0\x3B", 2);

// Records each command as a letter (O, T, X) and runs `during` inside it,
// while the menu is still drawn. Exit ends the process with code 0.
struct RecordingCommands final : CommandTarget {
  void Ran(char command) {
    run.push_back(command);
    if (during) during();
  }

  std::string run;
  std::function<void()> during;
};

// The commands a test's menu binds to its items, run on RecordingCommands.
namespace recorded {
inline RecordingCommands& Of(CommandTarget& target) { return static_cast<RecordingCommands&>(target); }
inline void Open(CommandTarget& target) { Of(target).Ran('O'); }
inline void Test(CommandTarget& target) { Of(target).Ran('T'); }
[[noreturn]] inline void Exit(CommandTarget& target) {
  Of(target).Ran('X');
  throw ProcessEnded{0};
}
}  // namespace recorded

// The program's menu texts, with the recording commands in place of the
// program's.
inline constexpr MenuLists kRecordedProgramMenus{
    kBarList,
    {PullDownMenu(kOpenPullDownList, {&recorded::Open}), PullDownMenu(kTestPullDownList, {&recorded::Test}),
     PullDownMenu(kExitPullDownList, {&recorded::Exit})}};

// A started program with a menu of its own over the program's screen,
// keyboard and status line, dispatching to a recording stub. Monochrome, so
// that the three menu attributes (0Fh, 70h, 10h) all differ from the clear
// attribute 07h.
struct MenuFixture {
  explicit MenuFixture(const MenuLists& lists = kRecordedProgramMenus, std::uint8_t videoMode = 7)
      : menu(p.program.screen, p.program.keyboard, p.program.statusLine, commands, lists) {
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

  const ColourScheme& scheme() const { return p.program.screen.scheme(); }

  ScriptedProgram p;
  ScriptedPlatform& platform = p.platform;
  RecordingCommands commands;
  Menu menu;
};

}  // namespace quill::testing
