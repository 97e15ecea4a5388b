#include "menu/menu_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/program_menus.h"

namespace quill {
namespace {

std::vector<int> Bytes(const auto& packed) { return {packed.begin(), packed.end()}; }

TEST(MenuList, ProgramListsArePackedTextsEndedByZero) {
  EXPECT_EQ(Bytes(kBarList),
            (std::vector<int>{0x06, 0x20, 0x20, 0x4F, 0x70, 0x65, 0x6E, 0x06, 0x20, 0x20, 0x54,
                              0x65, 0x73, 0x74, 0x06, 0x20, 0x20, 0x45, 0x78, 0x69, 0x74, 0x00}));
  EXPECT_EQ(Bytes(kExitPullDownList), (std::vector<int>{0x06, 0x20, 0x20, 0x45, 0x78, 0x69, 0x74, 0x00}));
  MenuText second = MenuList(kBarList).first().Next();
  EXPECT_EQ(second.view(), "  Test");
  EXPECT_TRUE(second.Next().Next().IsEnd());
}

constexpr auto kHotLetterTexts = PackMenuList("  Open", "  eXit", "  exit", "12 z Q", "Go");

TEST(MenuList, HotLetterIsTheFirstCapitalWhateverPrecedesIt) {
  const std::uint8_t expected[] = {'O', 'X', 0, 'Q', 'G'};
  MenuText text = MenuList(kHotLetterTexts).first();
  for (std::uint8_t letter : expected) {
    EXPECT_EQ(HotLetter(text), letter) << text.view();
    text = text.Next();
  }
}

// Lists at and just past each limit.
constexpr auto kNineItems = PackMenuList("A", "B", "C", "D", "E", "F", "G", "H", "I");
constexpr auto kEightItems = PackMenuList("A", "B", "C", "D", "E", "F", "G", "H");
constexpr auto kNoCapital = PackMenuList("  Open", "  exit");
// 77 and 78 characters of bar text: the right border at column 80 and 81.
constexpr auto kBar77 =
    PackMenuList("  Twenty-nine characters wide", "  Twenty-nine characters wide", "  Nineteen of them ");
constexpr auto kBar78 =
    PackMenuList("  Twenty-nine characters wide", "  Twenty-nine characters wide", "  Nineteen of them  ");
constexpr auto kWidth29 = PackMenuList("  Twenty-nine characters wide");
constexpr auto kWidth30 = PackMenuList("  Thirty characters wide, just");
constexpr auto kLaterTextLonger = PackMenuList("  Open", "  Longer");
constexpr auto kShortBar = PackMenuList("  Open");  // right border at 9
constexpr auto kWidth7 = PackMenuList("  Seven");
constexpr auto kWidth8 = PackMenuList("  Eights");

TEST(MenuList, LimitsOfTheBarAndThePullDowns) {
  struct Case {
    const char* name;
    MenuLists lists;
    bool within;
  };
  const Case cases[] = {
      {"the program's menus", kProgramMenus, true},
      {"8 bar items", {kEightItems, {}}, true},
      {"9 bar items", {kNineItems, {}}, false},
      {"a bar text without a capital", {kNoCapital, {}}, false},
      {"bar ending at column 80", {kBar77, {}}, true},
      {"bar ending at column 81", {kBar78, {}}, false},
      {"8 pull-down items", {kBarList, {kEightItems}}, true},
      {"9 pull-down items", {kBarList, {kNineItems}}, false},
      {"a pull-down text without a capital", {kBarList, {kNoCapital}}, false},
      {"pull-down 29 wide", {kBar77, {MenuList(), kWidth29}}, true},
      {"pull-down 30 wide", {kBar77, {MenuList(), kWidth30}}, false},
      {"a later text longer than the first", {kBarList, {MenuList(), MenuList(), kLaterTextLonger}}, false},
      {"box moved left to column 1", {kShortBar, {kWidth7}}, true},
      {"box moved left past column 1", {kShortBar, {kWidth8}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuListsWithinLimits(c.lists), c.within) << c.name;
}

}  // namespace
}  // namespace quill
