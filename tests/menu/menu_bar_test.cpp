#include "menu/menu_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_fixture.h"
#include "shell/program_menus.h"
#include "support/program_parts.h"

namespace quill {
namespace {

using testing::Joined;
using testing::ScriptedParts;

// A bar straight over the started parts' screen.
struct BarFixture {
  explicit BarFixture(const MenuLists& lists = kProgramMenus, std::uint8_t videoMode = 7)
      : bar(p.parts.screen, state, lists) {
    p.platform.SetVideoModeByte(videoMode);
    p.StartUp();
  }
  const ColourScheme& scheme() const { return p.parts.screen.scheme(); }

  ScriptedParts p;
  ScriptedPlatform& platform = p.platform;
  MenuState state;
  MenuBar bar;
};

std::string Frame(int first, int count, int last) {
  return Joined({std::string(1, static_cast<char>(first)), std::string(count, static_cast<char>(205)),
                 std::string(1, static_cast<char>(last))});
}

TEST(MenuBar, BuildLaysOutTheItemsAndDrawsTheFrame) {
  for (std::uint8_t mode : {7, 3}) {
    BarFixture f(kProgramMenus, mode);
    f.state.currentBarItem = 3;
    f.state.currentPullDownItem = 2;
    f.state.pullDownItemCount = 2;
    f.platform.SetCursorShape(0x0B0C);
    f.bar.BuildMenuBar();

    const MenuState& s = f.state;
    EXPECT_EQ(s.barItemCount, 3);
    EXPECT_EQ(s.barRightEnd, 21);
    EXPECT_EQ(s.currentBarItem, 1);
    EXPECT_EQ(s.currentPullDownItem, 0);
    EXPECT_EQ(s.pullDownItemCount, 0);
    const int columns[] = {2, 8, 14};
    const char letters[] = {'O', 'T', 'E'};
    const char* pullDowns[] = {"  Open", "  Test", "  Exit"};
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(s.barItem(n).column, columns[n - 1]);
      EXPECT_EQ(s.barItem(n).hotLetter, letters[n - 1]);
      ASSERT_TRUE(s.barItem(n).subMenu);
      EXPECT_EQ(s.barItem(n).subMenu.first().view(), pullDowns[n - 1]);
    }
    EXPECT_EQ(s.savedMenuCursor, 0x0B0C);
    EXPECT_EQ(f.platform.CursorShape(), kHiddenCursor);

    EXPECT_EQ(f.platform.Text(2, 1, 22), Frame(201, 19, 187) + " ");
    EXPECT_EQ(f.platform.Text(3, 1, 22), "\xBA  Open  Test  Exit \xBA ");
    EXPECT_EQ(f.platform.Text(4, 1, 22), Frame(200, 19, 188) + " ");

    // Item 1 was drawn highlighted with attrMenuFrame still in force, so its
    // leading blanks carry it.
    const ColourScheme& a = f.scheme();
    for (int c = 1; c <= 21; ++c) {
      std::uint8_t expected = (c >= 4 && c <= 7)    ? a.attrMenuHot
                              : (c >= 8 && c <= 19) ? a.attrMenuItem
                                                    : a.attrMenuFrame;
      EXPECT_EQ(f.platform.AttrAt(c, 3), expected) << "column " << c;
      EXPECT_EQ(f.platform.AttrAt(c, 2), a.attrMenuFrame);
      EXPECT_EQ(f.platform.AttrAt(c, 4), a.attrMenuFrame);
    }
    EXPECT_EQ(f.platform.AttrAt(22, 3), 0x07);
  }
}

constexpr auto kPlainHighlighted = PackMenuList("  Open", "  two words", "Go");

TEST(MenuBar, DrawBarItemHighlightsFromTheFirstNonBlankToTheEnd) {
  BarFixture f;
  const ColourScheme& a = f.scheme();
  constexpr std::uint8_t kOddAttr = 0x5E;  // no role's value
  struct Case {
    int textNumber;
    bool highlighted;
    std::uint8_t given;
    const char* attrs;  // per character: f the given attribute, h hot
  };
  const Case cases[] = {
      {1, true, a.attrMenuItem, "ffhhhh"},
      {2, true, a.attrMenuItem, "ffhhhhhhhhh"},
      {3, true, kOddAttr, "hh"},
      {1, false, kOddAttr, "ffffff"},
  };
  for (const Case& c : cases) {
    MenuText text = MenuList(kPlainHighlighted).first();
    for (int i = 1; i < c.textNumber; ++i) text = text.Next();
    f.bar.DrawBarItem(text, 2, c.highlighted, c.given);
    EXPECT_EQ(f.platform.Text(3, 2, 1 + text.length()), text.view());
    for (int i = 0; i < text.length(); ++i)
      EXPECT_EQ(f.platform.AttrAt(2 + i, 3), c.attrs[i] == 'h' ? a.attrMenuHot : c.given)
          << text.view() << " character " << i + 1;
  }
}

TEST(MenuBar, CloseRedrawsTheItemRowInTheFrameAttributeAndRestoresTheCursor) {
  BarFixture f;
  f.platform.SetCursorShape(0x0B0C);
  f.bar.BuildMenuBar();
  // As the loop leaves it: another item highlighted.
  f.bar.DrawBarItem(f.state.barItem(3).text, 14, true, f.scheme().attrMenuItem);
  std::string row2 = f.platform.Text(2), row4 = f.platform.Text(4);

  f.bar.CloseBar();
  EXPECT_EQ(f.platform.Text(3, 1, 21), "\xBA  Open  Test  Exit \xBA");
  for (int c = 1; c <= 21; ++c) EXPECT_EQ(f.platform.AttrAt(c, 3), f.scheme().attrMenuFrame) << c;
  EXPECT_EQ(f.platform.Text(2), row2);
  EXPECT_EQ(f.platform.Text(4), row4);
  EXPECT_EQ(f.platform.CursorShape(), 0x0B0C);
}

constexpr auto kOneItem = PackMenuList("  Quit");
constexpr MenuLists kOneItemMenus{kOneItem, {kOneItem}};

TEST(MenuBar, OneItemBar) {
  BarFixture f(kOneItemMenus);
  f.bar.BuildMenuBar();
  EXPECT_EQ(f.state.barItemCount, 1);
  EXPECT_EQ(f.state.barRightEnd, 3 + 6);
  EXPECT_EQ(f.platform.Text(2, 1, 10), Frame(201, 7, 187) + " ");
  EXPECT_EQ(f.platform.Text(3, 1, 10), "\xBA  Quit \xBA ");
  EXPECT_EQ(f.platform.Text(4, 1, 10), Frame(200, 7, 188) + " ");
  EXPECT_EQ(f.platform.AttrAt(4, 3), f.scheme().attrMenuHot);
  EXPECT_EQ(f.platform.AttrAt(8, 3), f.scheme().attrMenuFrame);
}

}  // namespace
}  // namespace quill
