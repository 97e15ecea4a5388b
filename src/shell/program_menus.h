#pragma once

#include "menu/menu_list.h"
#include "shell/program.h"

namespace quill {

// The program's menu: Open, Test and Exit on the bar, each with a pull-down
// of the one command it names. The two leading blanks belong to the texts.
// A command is bound here to the item that runs it.
inline constexpr auto kBarList = PackMenuList("  Open", "  Test", "  Exit");
inline constexpr auto kOpenPullDownList = PackMenuList("  Open");
inline constexpr auto kTestPullDownList = PackMenuList("  Test");
inline constexpr auto kExitPullDownList = PackMenuList("  Exit");

namespace program_command {
inline Program& Of(CommandTarget& target) { return static_cast<Program&>(target); }
inline void Open(CommandTarget& target) { Of(target).OpenCommand(); }
inline void Test(CommandTarget& target) { Of(target).RunTest(); }
[[noreturn]] inline void Exit(CommandTarget& target) { Of(target).ExitProgram(); }
}  // namespace program_command

inline constexpr MenuLists kProgramMenus{kBarList,
                                         {PullDownMenu(kOpenPullDownList, {&program_command::Open}),
                                          PullDownMenu(kTestPullDownList, {&program_command::Test}),
                                          PullDownMenu(kExitPullDownList, {&program_command::Exit})}};
static_assert(MenuListsWithinLimits(kProgramMenus));

}  // namespace quill
