#pragma once

#include "menu/menu.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "shell/status_line.h"
#include "testfile/test_state.h"

namespace quill {

// Start-up, the main loop and the orderly exit.
class Shell {
 public:
  Shell(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
        Messages& messages, Menu& menu, TestState& testState)
      : platform_(platform),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        statusLine_(statusLine),
        messages_(messages),
        menu_(menu),
        testState_(testState) {}

  // The program entry: starts the console, then StartUp, then the menu for
  // ever.
  [[noreturn]] void Run();
  void StartUp();
  [[noreturn]] void ExitProgram();

 private:
  Platform platform_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  Messages& messages_;
  Menu& menu_;
  TestState& testState_;
};

}  // namespace quill
