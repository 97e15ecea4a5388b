#pragma once

#include "menu/menu_list.h"

namespace quill {

// The program's menu: Open, Test and Exit on the bar, each with a pull-down
// of the one command it names. The two leading blanks belong to the texts.
inline constexpr auto kBarList = PackMenuList("  Open", "  Test", "  Exit");
inline constexpr auto kOpenPullDownList = PackMenuList("  Open");
inline constexpr auto kTestPullDownList = PackMenuList("  Test");
inline constexpr auto kExitPullDownList = PackMenuList("  Exit");

inline constexpr MenuLists kProgramMenus{kBarList,
                                         {PullDownMenu(kOpenPullDownList, {MenuCommand::kOpen}),
                                          PullDownMenu(kTestPullDownList, {MenuCommand::kTest}),
                                          PullDownMenu(kExitPullDownList, {MenuCommand::kExit})}};
static_assert(MenuListsWithinLimits(kProgramMenus));

}  // namespace quill
