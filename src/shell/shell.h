#pragma once

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"

namespace quill {

// Start-up, the main loop and the orderly exit.
class Shell {
 public:
  Shell(Console& console, Process& process, Screen& screen, Windows& windows, Keyboard& keyboard,
        StatusLine& statusLine, Menu& menu)
      : console_(console),
        process_(process),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        statusLine_(statusLine),
        menu_(menu) {}

  // The program entry: starts the console, then StartUp, then the menu for
  // ever.
  [[noreturn]] void Run();
  // The display, the cursor, the title window and the status line, in that
  // order; the other subsystems start from their own defaults.
  void StartUp();
  [[noreturn]] void ExitProgram();

 private:
  Console& console_;
  Process& process_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  Menu& menu_;
};

}  // namespace quill
