#include "menu/pull_down.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_fixture.h"

namespace quill {
namespace {

using testing::Joined;
using testing::MenuFixture;
using testing::ScriptedParts;

TEST(PullDown, GeometryOfTheThreePullDowns) {
  struct Case {
    const char* keys;
    int barItem;
    const char* text;
    int textColumn;
    int left, right;  // borders
    std::uint8_t rightJunction;
  };
  const Case cases[] = {
      {"o", 1, "  Open", 4, 3, 10, 203},
      {"t", 2, "  Test", 10, 9, 16, 203},
      // 16 + 6 passes the bar's right border at 21: moved left by one.
      {"e", 3, "  Exit", 15, 14, 21, 206},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MenuFixture f;
    ASSERT_EQ(f.Loop(c.keys), ScriptedParts::kStillWaiting);
    const ColourScheme& a = f.scheme();
    const ScriptedPlatform& pl = f.platform;
    EXPECT_EQ(f.PullDownColumn(), c.textColumn);
    EXPECT_EQ(f.PullDownItemCount(), 1);
    EXPECT_EQ(f.HighlightedPullDownItem(), 1);
    EXPECT_EQ(f.HighlightedBarItem(), c.barItem);

    // Row 4: the bar's bottom border with the two junctions.
    for (int col = 2; col <= 20; ++col) {
      std::uint8_t expected = col == c.left ? 203 : col == c.right ? c.rightJunction : 205;
      EXPECT_EQ(pl.CharAt(col, 4), expected) << "row 4 column " << col;
      EXPECT_EQ(pl.AttrAt(col, 4), a.attrMenuFrame);
    }
    EXPECT_EQ(pl.CharAt(1, 4), 200);
    EXPECT_EQ(pl.CharAt(21, 4), c.right == 21 ? 206 : 188);

    // Row 5: the item, highlighted over its whole width.
    EXPECT_EQ(pl.Text(5, c.left, c.right), Joined({"\xBA", c.text, "\xBA"}));
    for (int col = c.left; col <= c.right; ++col) {
      bool border = col == c.left || col == c.right;
      EXPECT_EQ(pl.AttrAt(col, 5), border ? a.attrMenuFrame : a.attrMenuHot) << "row 5 column " << col;
    }
    // Row 6: the bottom edge.
    EXPECT_EQ(pl.Text(6, c.left, c.right), Joined({"\xC8", std::string(6, '\xCD'), "\xBC"}));
    for (int col = c.left; col <= c.right; ++col) EXPECT_EQ(pl.AttrAt(col, 6), a.attrMenuFrame);
    // Nothing beside or below the box.
    for (int row = 5; row <= 6; ++row) {
      EXPECT_EQ(pl.CharAt(c.left - 1, row), ' ');
      EXPECT_EQ(pl.AttrAt(c.right + 1, row), 0x07);
    }
    EXPECT_EQ(pl.Text(7, 1, 30), std::string(30, ' '));
  }
}

// A bar item without leading blanks puts the box's left border on column 1.
constexpr auto kEditBar = PackMenuList("Edit", "  Paste");
constexpr auto kEditPullDown = PackMenuList("  Copy  ", "  Cut", "  Paste");
constexpr MenuLists kEditMenus{kEditBar, {kEditPullDown, kEditPullDown}};

TEST(PullDown, ItemsOfALongerPullDownAreFilledToTheWidth) {
  MenuFixture f(kEditMenus);
  ASSERT_EQ(f.Loop("\r"), ScriptedParts::kStillWaiting);
  const ColourScheme& a = f.scheme();
  const ScriptedPlatform& pl = f.platform;
  EXPECT_EQ(f.PullDownColumn(), 2);
  EXPECT_EQ(f.PullDownItemCount(), 3);
  EXPECT_EQ(pl.CharAt(1, 4), 204);
  EXPECT_EQ(pl.CharAt(10, 4), 203);
  EXPECT_EQ(pl.Text(5, 1, 10), "\xBA  Copy  \xBA");
  EXPECT_EQ(pl.Text(6, 1, 10), "\xBA  Cut   \xBA");
  EXPECT_EQ(pl.Text(7, 1, 10), "\xBA  Paste \xBA");
  EXPECT_EQ(pl.Text(8, 1, 10), Joined({"\xC8", std::string(8, '\xCD'), "\xBC"}));
  for (int row = 5; row <= 7; ++row)
    for (int col = 2; col <= 9; ++col)
      EXPECT_EQ(pl.AttrAt(col, row), row == 5 ? a.attrMenuHot : a.attrMenuItem) << col << "," << row;
}

TEST(PullDown, ABoxPastTheBarsRightBorderMovesLeftOntoIt) {
  // The second item's text starts at column 8; 8 + 8 passes the border at 14.
  MenuFixture f(kEditMenus);
  ASSERT_EQ(f.Loop("p"), ScriptedParts::kStillWaiting);
  EXPECT_EQ(f.platform.CharAt(14, 3), frame::kVertical);  // the bar's right border
  EXPECT_EQ(f.PullDownColumn(), 6);
  EXPECT_EQ(f.platform.Text(4, 4, 15), "\xCD\xCB" + std::string(8, '\xCD') + "\xCE ");
  EXPECT_EQ(f.platform.Text(5, 5, 14), "\xBA  Copy  \xBA");
}

// Rows 4 to 8, columns 1 to 40: a cell pattern of varied characters and
// attributes, for telling restored cells from redrawn ones.
void DrawPattern(Screen& screen) {
  for (int row = 4; row <= 8; ++row) {
    for (int col = 1; col <= 40; ++col)
      screen.PutCell(col, row, static_cast<std::uint8_t>((col * 7 + row * 3) & 0x7F),
                     static_cast<std::uint8_t>('a' + (col + row) % 26));
  }
}

TEST(PullDown, CellsUnderneathComeBackExactlyWhenItCloses) {
  MenuFixture baseline;
  DrawPattern(baseline.screen);
  ASSERT_EQ(baseline.Loop(), ScriptedParts::kStillWaiting);  // bar drawn, Open current

  const std::string kRight = testing::kRightKey, kLeft = testing::kLeftKey;
  const std::string scripts[] = {
      "o\x1b",                                   // Esc
      "t" + kLeft + "\x1b",                      // Left to Open's
      "e" + kRight + "\x1b",                     // Right, round to Open's
      "\r" + kRight + kRight + kRight + "\x1b",  // all the way round
      "e" + kLeft + "\x13" + "\x1b",             // and back
      "o\xff\x1b",                               // after a typed 255
  };
  for (const std::string& keys : scripts) {
    MenuFixture f;
    DrawPattern(f.screen);
    ASSERT_EQ(f.Loop(keys), ScriptedParts::kStillWaiting) << ::testing::PrintToString(keys);
    EXPECT_EQ(f.HighlightedBarItem(), 1);
    EXPECT_TRUE(f.platform.Page() == baseline.platform.Page()) << ::testing::PrintToString(keys);
  }
}

}  // namespace
}  // namespace quill
