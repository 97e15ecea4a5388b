#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "menu/menu_command.h"

namespace quill {

// The bar and every pull-down hold at most this many items: the item tables
// have 8 entries.
inline constexpr int kMaxMenuItems = 8;
// A pull-down's save row holds 31 cells, its two borders included.
inline constexpr int kMaxPullDownWidth = 29;
// The bar's first item starts here on its row; its right border lies at
// column 80 at the most.
inline constexpr int kFirstBarColumn = 2;
inline constexpr int kLastBarRightEnd = 80;

// One text inside a menu list, known by its length byte, which the
// characters follow. The text is never copied: it stays in the constant list.
class MenuText {
 public:
  constexpr MenuText() = default;
  constexpr explicit MenuText(const std::uint8_t* at) : at_(at) {}

  constexpr int length() const { return at_[0]; }
  // Character i, 1-based.
  constexpr std::uint8_t at(int i) const { return at_[i]; }
  // The text that follows this one in its list; of length 0 at the list's end.
  constexpr MenuText Next() const { return MenuText(at_ + 1 + at_[0]); }
  constexpr bool IsEnd() const { return at_[0] == 0; }
  std::string_view view() const {
    return {reinterpret_cast<const char*>(at_ + 1), static_cast<std::size_t>(at_[0])};
  }

 private:
  const std::uint8_t* at_ = nullptr;
};

// A menu list: item texts packed back to back, each a length byte followed by
// exactly that many characters, the whole ended by a length byte of 0. A
// default-made list is none, as for a bar item without a pull-down.
class MenuList {
 public:
  constexpr MenuList() = default;
  template <std::size_t N>
  constexpr MenuList(const std::array<std::uint8_t, N>& packed) : bytes_(packed.data()), present_(true) {}

  // A flag rather than a null test: comparing an address with null is not a
  // constant expression in every compiler mode, and the lists are checked at
  // compile time.
  constexpr explicit operator bool() const { return present_; }
  constexpr MenuText first() const { return MenuText(bytes_); }

 private:
  const std::uint8_t* bytes_ = nullptr;
  bool present_ = false;
};

// Packs texts into a menu list at compile time. A text must hold 1 to 255
// characters: an empty one would end the list early.
template <std::size_t... N>
consteval auto PackMenuList(const char (&... texts)[N]) {
  std::array<std::uint8_t, (N + ... + 0) + 1> packed{};
  std::size_t at = 0;
  auto pack = [&](std::string_view text) {
    if (text.empty() || text.size() > 255) throw "a menu text holds 1 to 255 characters";
    packed[at++] = static_cast<std::uint8_t>(text.size());
    for (char c : text) packed[at++] = static_cast<std::uint8_t>(c);
  };
  (pack(std::string_view(texts, N - 1)), ...);
  packed[at] = 0;
  return packed;
}

constexpr bool IsCapital(int code) { return code >= 'A' && code <= 'Z'; }

// The key that chooses an item: the first capital letter of its text,
// whatever comes before it; 0 for a text without one, which no key matches.
constexpr std::uint8_t HotLetter(MenuText text) {
  for (int i = 1; i <= text.length(); ++i)
    if (IsCapital(text.at(i))) return text.at(i);
  return 0;
}

// The blanks a text starts with; on the bar they stay outside the highlight.
constexpr int LeadingBlanks(MenuText text) {
  int n = 0;
  while (n < text.length() && text.at(n + 1) == ' ') ++n;
  return n;
}

constexpr int CountTexts(MenuList list) {
  int n = 0;
  for (MenuText t = list.first(); !t.IsEnd(); t = t.Next()) ++n;
  return n;
}

// The column of the bar's right border: one past the blank that follows the
// last item.
constexpr int BarRightEndFor(MenuList bar) {
  int column = kFirstBarColumn;
  for (MenuText t = bar.first(); !t.IsEnd(); t = t.Next()) column += t.length();
  return column + 1;
}

constexpr bool EveryTextHasACapital(MenuList list) {
  for (MenuText t = list.first(); !t.IsEnd(); t = t.Next())
    if (HotLetter(t) == 0) return false;
  return true;
}

// What the bar needs: 1 to 8 items, each with a hot letter, all on the row.
constexpr bool BarListWithinLimits(MenuList bar) {
  int n = CountTexts(bar);
  return n >= 1 && n <= kMaxMenuItems && EveryTextHasACapital(bar) && BarRightEndFor(bar) <= kLastBarRightEnd;
}

// What a pull-down needs: 1 to 8 items, each with a hot letter; the first
// text sets the width, no text is longer, the box fits its save rows, and a
// box moved left to the bar's right border still has its left border on the
// screen.
constexpr bool PullDownListWithinLimits(MenuList list, int barRightEnd) {
  int n = CountTexts(list);
  if (n < 1 || n > kMaxMenuItems || !EveryTextHasACapital(list)) return false;
  int width = list.first().length();
  for (MenuText t = list.first(); !t.IsEnd(); t = t.Next())
    if (t.length() > width) return false;
  return width <= kMaxPullDownWidth && width <= barRightEnd - 2;
}

// A pull-down list with the command bound to each of its items, in item
// order; items left without one (or bound to none) run nothing.
class PullDownMenu : public MenuList {
 public:
  constexpr PullDownMenu() = default;
  constexpr PullDownMenu(MenuList list) : MenuList(list) {}
  template <std::size_t N>
  constexpr PullDownMenu(const std::array<std::uint8_t, N>& packed,
                         std::initializer_list<MenuCommand> commands = {})
      : MenuList(packed) {
    std::size_t i = 0;
    for (MenuCommand c : commands)
      if (i < commands_.size()) commands_[i++] = c;
  }

  // The command of item n, counted from 1.
  constexpr MenuCommand command(int n) const {
    return n >= 1 && n <= kMaxMenuItems ? commands_[static_cast<std::size_t>(n - 1)] : nullptr;
  }

 private:
  std::array<MenuCommand, kMaxMenuItems> commands_{};
};

// The bar list and the pull-downs attached to bar items 1 to 3; items
// beyond the third have none.
struct MenuLists {
  static constexpr int kAttachedPullDowns = 3;
  MenuList bar;
  std::array<PullDownMenu, kAttachedPullDowns> pullDowns;
};

constexpr bool MenuListsWithinLimits(const MenuLists& lists) {
  if (!lists.bar || !BarListWithinLimits(lists.bar)) return false;
  for (MenuList list : lists.pullDowns)
    if (list && !PullDownListWithinLimits(list, BarRightEndFor(lists.bar))) return false;
  return true;
}

}  // namespace quill
