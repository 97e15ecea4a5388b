#include <gtest/gtest.h>

#include <string>

#include "menu/menu.h"
#include "menu/menu_fixture.h"

namespace quill {
namespace {

using testing::Joined;
using testing::kDownKey;
using testing::kF1Key;
using testing::kLeftKey;
using testing::kRightKey;
using testing::kUpKey;
using testing::MenuFixture;
using testing::ScriptedProgram;

constexpr int kWaiting = ScriptedProgram::kStillWaiting;
constexpr int kReturned = 0;

// Which of the program's three boxes is on the screen, by its bottom
// corners: 0 for none, -1 for more than one.
int OpenBox(const ScriptedPlatform& pl) {
  const int borders[3][2] = {{3, 10}, {9, 16}, {14, 21}};
  int found = 0;
  for (int n = 1; n <= 3; ++n)
    if (pl.CharAt(borders[n - 1][0], 6) == 200 && pl.CharAt(borders[n - 1][1], 6) == 188)
      found = found == 0 ? n : -1;
  return found;
}

struct NavigationCase {
  const char* name;
  std::string keys;
  int result;   // kWaiting or kReturned
  int barItem;  // highlighted while waiting
  int box;      // open pull-down while waiting
  const char* run;
};

TEST(MenuLoop, NavigationOfTheProgramsMenu) {
  const std::string R = kRightKey, L = kLeftKey, U = kUpKey, D = kDownKey;
  const NavigationCase cases[] = {
      {"nothing typed yet", "", kWaiting, 1, 0, ""},
      {"Right", R, kWaiting, 2, 0, ""},
      {"Right wraps round", R + R + R, kWaiting, 1, 0, ""},
      {"Left wraps round", L, kWaiting, 3, 0, ""},
      {"Ctrl-D and Ctrl-S", "\x04\x04\x13", kWaiting, 2, 0, ""},
      {"Up and Down on the bar", U + D + "\x05\x18", kWaiting, 1, 0, ""},
      {"keys matching nothing on the bar", "x1\xff" + kF1Key, kWaiting, 1, 0, ""},
      {"Enter opens the current item's", R + "\r", kWaiting, 2, 2, ""},
      {"hot letter o", "o", kWaiting, 1, 1, ""},
      {"hot letter T", "T", kWaiting, 2, 2, ""},
      {"hot letter e", "e", kWaiting, 3, 3, ""},
      {"Right in a pull-down", "\r" + R, kWaiting, 2, 2, ""},
      {"Right twice", "\r" + R + R, kWaiting, 3, 3, ""},
      {"Right round to Open's", "\r" + R + R + R, kWaiting, 1, 1, ""},
      {"Left round to Exit's", "\r" + L, kWaiting, 3, 3, ""},
      {"Ctrl-D and Ctrl-S in a pull-down", "t\x04\x13\x13", kWaiting, 1, 1, ""},
      {"Esc in a pull-down", "t\x1b", kWaiting, 2, 0, ""},
      {"Esc in a pull-down, then on the bar", "t\x1b\x1b", kReturned, 0, 0, ""},
      {"Esc on the bar", R + "\x1b", kReturned, 0, 0, ""},
      {"Enter on the bar, then in Open's", "\r\r", kReturned, 0, 0, "O"},
      {"oo", "oo", kReturned, 0, 0, "O"},
      {"tt", "tt", kReturned, 0, 0, "T"},
      {"Enter on Test, then t", R + "\rt", kReturned, 0, 0, "T"},
      {"ee", "ee", kReturned, 0, 0, "X"},
      {"Enter Enter on Exit", L + "\r\r", kReturned, 0, 0, "X"},
      {"x in Exit's", "ex", kWaiting, 3, 3, ""},
      {"t in Open's", "ot", kWaiting, 1, 1, ""},
      {"Up and Down in a one-item pull-down", "t" + U + D + "\x05\x18", kWaiting, 2, 2, ""},
      {"Down wraps to the one item", "o" + D + "\r", kReturned, 0, 0, "O"},
      {"typed 255 in a pull-down", "e\xff", kWaiting, 3, 3, ""},
      {"typed 255, then Enter", "o\xff\r", kReturned, 0, 0, "O"},
      {"an unknown extended key in a pull-down", "o" + kF1Key, kWaiting, 1, 1, ""},
      {"Right after Esc leaves no pull-down", "o\x1b" + R, kWaiting, 2, 0, ""},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    EXPECT_EQ(f.Loop(c.keys), c.result);
    EXPECT_EQ(f.commands.run, c.run);
    EXPECT_EQ(f.platform.KeysLeft(), 0u);
    if (c.result == kWaiting) {
      EXPECT_EQ(f.HighlightedBarItem(), c.barItem);
      EXPECT_EQ(OpenBox(f.platform), c.box);
      if (c.box != 0) {
        EXPECT_EQ(f.platform.AttrAt(f.PullDownColumn(), 5), f.scheme().attrMenuHot);
      }
    } else if (f.commands.run != "X") {
      // Finished: the bar closed, no box left.
      EXPECT_EQ(f.HighlightedBarItem(), 0);
      EXPECT_EQ(OpenBox(f.platform), 0);
    }
  }
}

TEST(MenuLoop, ACommandRunsUnderTheDrawnMenuAndItsDrawingUnderThePullDownIsUndone) {
  MenuFixture f;
  Screen& screen = f.screen;
  const ColourScheme& a = f.scheme();
  std::string row5Before = f.platform.Text(5);
  bool barHot = false, itemHot = false;
  f.commands.during = [&] {
    barHot = f.platform.AttrAt(4, 3) == a.attrMenuHot;
    itemHot = f.platform.AttrAt(4, 5) == a.attrMenuHot && f.platform.CharAt(3, 5) == 186;
    // A command's window over the status line, the bar and the pull-down.
    for (int row = 1; row <= 8; ++row) {
      screen.PutRun(1, row, 0x5E, '#', 30);
    }
  };
  EXPECT_EQ(f.Loop("oo"), kReturned);
  EXPECT_EQ(f.commands.run, "O");
  EXPECT_TRUE(barHot);
  EXPECT_TRUE(itemHot);

  // The box's cells are those from before it opened, exactly to its edges.
  EXPECT_EQ(f.platform.Text(4, 2, 11), Joined({"#", std::string(8, '\xCD'), "#"}));
  EXPECT_EQ(f.platform.Text(5, 3, 10), row5Before.substr(2, 8));
  EXPECT_EQ(f.platform.Text(6, 3, 10), std::string(8, ' '));
  for (int col = 3; col <= 10; ++col) {
    EXPECT_EQ(f.platform.AttrAt(col, 4), a.attrMenuFrame);
    EXPECT_EQ(f.platform.AttrAt(col, 5), 0x07);
  }
  EXPECT_EQ(f.platform.CharAt(11, 5), '#');
  // The status line is back and the bar closed over the command's drawing.
  EXPECT_EQ(f.platform.Text(1, 1, 76), PadRight(StatusLine::kStandingMessage, 76).view());
  EXPECT_EQ(f.platform.Text(3, 2, 20), "  Open  Test  Exit ");
  for (int col = 2; col <= 20; ++col) EXPECT_EQ(f.platform.AttrAt(col, 3), a.attrMenuFrame);
  EXPECT_TRUE(CursorHidden(f.platform.CursorShape()));

  // The next call starts again at Open.
  EXPECT_EQ(f.Loop(), kWaiting);
  EXPECT_EQ(f.HighlightedBarItem(), 1);
}

TEST(MenuLoop, EveryKeyInAPullDownRewritesTheStatusLine) {
  struct Case {
    const char* name;
    std::string keys;
    bool rewritten;
  };
  const Case cases[] = {
      {"no key yet in the pull-down", "o", false},
      {"a letter matching nothing", "ox", true},
      {"Down", "o" + kDownKey, true},
      {"Up", "o" + kUpKey, true},
      {"a digit", "o1", true},
      {"a typed 255", "o\xff", true},
      {"an unknown extended key", "o" + kF1Key, true},
      {"Esc", "o\x1b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f;
    Screen& screen = f.screen;
    screen.PutRun(1, 1, 0x5E, '#', 76);
    screen.PutRun(37, 25, 0x5E, '#', 18);
    EXPECT_EQ(f.Loop(c.keys), kWaiting);
    std::string status(PadRight(StatusLine::kStandingMessage, 76).view());
    EXPECT_EQ(f.platform.Text(1, 1, 76) == status, c.rewritten);
    EXPECT_EQ(f.platform.Text(25, 37, 47) == "May 5, 1992", c.rewritten);
    EXPECT_EQ(f.platform.AttrAt(1, 1), c.rewritten ? 0x1F : 0x5E);
    // The clock is written once at the start of every call.
    EXPECT_EQ(f.platform.Text(25, 14, 19), " 9:00A");
  }
}

// Two bar items share C; the fourth opens nothing. In the first pull-down
// two items share C and the third is P. Only each pull-down's first item
// has a command.
constexpr auto kEditBar = PackMenuList("  Copy", "  Paste", "  Cut", "  eXtra");
constexpr auto kCopyPullDown = PackMenuList("  Copy  ", "  Cut", "  Paste");
constexpr auto kPastePullDown = PackMenuList("  Paste");
constexpr auto kCutPullDown = PackMenuList("  Cut");
constexpr MenuLists kEditMenus{kEditBar,
                               {PullDownMenu(kCopyPullDown, {&testing::recorded::Open}),
                                PullDownMenu(kPastePullDown, {&testing::recorded::Test}),
                                PullDownMenu(kCutPullDown, {&testing::recorded::Exit})}};
static_assert(MenuListsWithinLimits(kEditMenus));

TEST(MenuLoop, NavigationOfAMenuWithSharedHotLettersAndLongerPullDowns) {
  const std::string R = kRightKey, L = kLeftKey, U = kUpKey, D = kDownKey;
  struct Case {
    const char* name;
    std::string keys;
    int result;
    int barItem;
    int pullDownItem;  // highlighted while waiting, 0 for none open
    const char* run;
  };
  const Case cases[] = {
      {"the lower-numbered bar item of two", "c", kWaiting, 1, 1, ""},
      {"Down", "\r" + D, kWaiting, 1, 2, ""},
      {"Down wraps round", "\r" + D + D + D, kWaiting, 1, 1, ""},
      {"Up wraps round", "\r" + U, kWaiting, 1, 3, ""},
      {"Ctrl-X and Ctrl-E", "\r\x18\x18\x05", kWaiting, 1, 2, ""},
      {"the lower-numbered pull-down item of two", "\r" + D + "c", kReturned, 0, 0, "O"},
      {"a hot letter of an item with no command", "\rp", kReturned, 0, 0, ""},
      {"Enter on an item with no command", "\r" + U + "\r", kReturned, 0, 0, ""},
      {"a hot letter of a bar item without a pull-down", "x", kWaiting, 4, 0, ""},
      {"Enter on it ends the call", "x\r", kReturned, 0, 0, ""},
      {"Left onto it from the first item", L, kWaiting, 4, 0, ""},
      {"Right from Cut's pull-down onto it", R + R + "\r" + R, kWaiting, 4, 0, ""},
      {"Right from it to the first", "x" + R, kWaiting, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture f(kEditMenus);
    EXPECT_EQ(f.Loop(c.keys), c.result);
    EXPECT_EQ(f.commands.run, c.run);
    if (c.result != kWaiting) continue;
    EXPECT_EQ(f.HighlightedBarItem(), c.barItem);
    EXPECT_EQ(f.PullDownItemCount() != 0, c.pullDownItem != 0);
    EXPECT_EQ(f.HighlightedPullDownItem(), c.pullDownItem);
    if (c.pullDownItem == 0) {
      EXPECT_EQ(f.platform.Text(5, 1, 30), std::string(30, ' '));
      continue;
    }
    for (int k = 1; k <= f.PullDownItemCount(); ++k) {
      std::uint8_t expected = k == c.pullDownItem ? f.scheme().attrMenuHot : f.scheme().attrMenuItem;
      EXPECT_EQ(f.platform.AttrAt(f.PullDownColumn(), 4 + k), expected) << "item " << k;
    }
  }
}

// A command goes with its item wherever the item stands: Exit here is the
// second item of the first bar item's pull-down, Open the second bar item's.
constexpr auto kLeaveBar = PackMenuList("  Leave", "  Open");
constexpr auto kLeavePullDown = PackMenuList("  Stay ", "  Exit");
constexpr MenuLists kMovedMenus{
    kLeaveBar,
    {PullDownMenu(kLeavePullDown, {nullptr, &testing::recorded::Exit}),
     PullDownMenu(kOpenPullDownList, {&testing::recorded::Open}), PullDownMenu()}};
static_assert(MenuListsWithinLimits(kMovedMenus));

TEST(MenuLoop, CommandsAreBoundToTheirItemsNotToPositions) {
  struct Case {
    std::string keys;
    const char* run;
  };
  for (const Case& c : {Case{"ls", ""}, Case{"le", "X"}, Case{"l" + kDownKey + "\r", "X"}, Case{"oo", "O"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    MenuFixture f(kMovedMenus);
    EXPECT_EQ(f.Loop(c.keys), kReturned);
    EXPECT_EQ(f.commands.run, c.run);
  }
}

TEST(MenuLoop, EscOnTheBarStartsTheNextCallAtOpen) {
  const std::string scripts[] = {kRightKey + "\x1b", "t\x1b\x1b", "e\x1b" + kLeftKey + "\x1b"};
  for (const std::string& keys : scripts) {
    ScriptedProgram p;
    p.platform.Type(keys);
    EXPECT_EQ(p.Run(), ScriptedProgram::kStillWaiting);
    const ColourScheme& a = kColourScheme;
    EXPECT_EQ(p.platform.AttrAt(4, 3), a.attrMenuHot) << ::testing::PrintToString(keys);
    EXPECT_EQ(p.platform.AttrAt(10, 3), a.attrMenuItem);
    EXPECT_EQ(p.platform.AttrAt(16, 3), a.attrMenuItem);
    EXPECT_EQ(p.platform.Text(5, 1, 30), std::string(30, ' '));
    EXPECT_TRUE(CursorHidden(p.platform.CursorShape()));
  }
}

TEST(MenuLoop, ExitFromTheMenuEndsTheProgramWithCodeZero) {
  const std::string scripts[] = {"ee", "EE", kLeftKey + "\r\r", "\x04\x04\r\x0d", "t" + kRightKey + "e"};
  for (const std::string& keys : scripts) {
    ScriptedProgram p;
    p.platform.Type(keys);
    EXPECT_EQ(p.Run(), 0) << ::testing::PrintToString(keys);
    EXPECT_EQ(p.platform.Text(3), std::string(80, ' '));
    EXPECT_EQ(p.platform.CursorShape(), kUnderlineCursor);
  }
}

}  // namespace
}  // namespace quill
