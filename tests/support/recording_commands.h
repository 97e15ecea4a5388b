#pragma once

#include <functional>
#include <string>

#include "menu/menu_command.h"
#include "menu/menu_list.h"
#include "platform/scripted_platform.h"
#include "shell/program_menus.h"

namespace quill::testing {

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

}  // namespace quill::testing
