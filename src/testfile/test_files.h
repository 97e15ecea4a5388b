#pragma once

#include "menu/commands.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "shell/status_line.h"
#include "testfile/test_state.h"

namespace quill {

// The Open command: the file picker and the loading of a test.
class TestFiles {
 public:
  TestFiles(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
            Messages& messages, Commands& commands, TestState& state)
      : platform_(platform),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        statusLine_(statusLine),
        messages_(messages),
        commands_(commands),
        state_(state) {}

  void OpenCommand();

 private:
  Platform platform_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  Messages& messages_;
  Commands& commands_;
  TestState& state_;
};

}  // namespace quill
