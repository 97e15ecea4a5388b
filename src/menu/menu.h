#pragma once

#include "menu/commands.h"
#include "platform/text_page.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "shell/status_line.h"

namespace quill {

// The menu bar, its pull-downs and the dispatch of commands.
class Menu {
 public:
  Menu(Screen& screen, Keyboard& keyboard, StatusLine& statusLine, Commands& commands)
      : screen_(screen), keyboard_(keyboard), statusLine_(statusLine), commands_(commands) {}

  // One pass of menu interaction: returns after a command or Esc on the bar.
  void MenuLoop();

  CursorPos menuOrigin{1, 1};

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  Commands& commands_;
};

}  // namespace quill
