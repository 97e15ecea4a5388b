#pragma once

#include <optional>

#include "menu/menu_bar.h"
#include "menu/menu_command.h"
#include "menu/menu_list.h"
#include "menu/menu_state.h"
#include "menu/pull_down.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"

namespace quill {

// The program's only dispatcher: the menu bar, its pull-downs, keyboard
// navigation and the commands bound to the pull-down items. The menu state
// is its own, shared only with the bar and the pull-down, which work on it.
class Menu : private MenuState {
 public:
  // The commands of `lists` run on `target`.
  Menu(Screen& screen, Keyboard& keyboard, StatusLine& statusLine, CommandTarget& target,
       const MenuLists& lists)
      : screen_(screen),
        keyboard_(keyboard),
        statusLine_(statusLine),
        target_(target),
        bar_(screen, *this, lists),
        pullDown_(screen, *this) {}
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // One pass of menu interaction, from a fresh bar with item 1 current:
  // returns after a command has run or after Esc on the bar, with the bar
  // closed and the cells under the pull-down put back.
  void MenuLoop();

 private:
  enum class Step { kBarPass, kPullDownPass, kFinish };
  // Bar passes still to run without reading a key, each pass stepping one
  // down: a hot letter on the bar leaves kOpenNextPass, Left or Right in a
  // pull-down kMoveThenOpen, whose next pass still moves by the kept key.
  // The pass that comes to kOpenNow opens the current item's pull-down.
  enum class PendingOpen { kNone, kOpenNow, kOpenNextPass, kMoveThenOpen };
  static constexpr PendingOpen StepDown(PendingOpen p) {
    switch (p) {
      case PendingOpen::kMoveThenOpen: return PendingOpen::kOpenNextPass;
      case PendingOpen::kOpenNextPass: return PendingOpen::kOpenNow;
      default: return PendingOpen::kNone;
    }
  }
  Step BarPass();
  Step PullDownPass();
  // A command key with a..z taken as A..Z.
  Key ReadMenuKey();
  // Whether the last key, not yet dealt with, is this one.
  template <typename KeyOrCharacter>
  bool Pressed(KeyOrCharacter k) const {
    return key_ && key_->Is(k);
  }
  // The capital letter of the last key, 0 for any other key.
  std::uint8_t PressedCapital() const { return key_ && IsCapital(key_->character()) ? key_->character() : 0; }
  int FindBarItem(int hotLetter) const;
  int FindPullDownItem(int hotLetter);

  Screen& screen_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  CommandTarget& target_;
  MenuBar bar_;
  PullDown pullDown_;
  std::optional<Key> key_;  // the last key; none once it has been dealt with
  int width_ = 0;           // of the open pull-down
  // Text column of the open pull-down (its left border is one to the left).
  int pullDownColumn_ = 0;
  PendingOpen pendingOpen_ = PendingOpen::kNone;
};

}  // namespace quill
