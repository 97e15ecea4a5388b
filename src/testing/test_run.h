#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "shell/status_line.h"
#include "testfile/test_state.h"

namespace quill {

// The Test command: sign-in, the questions, the score and the score log.
class TestRun {
 public:
  TestRun(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
          Messages& messages, TestState& state)
      : platform_(platform),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        statusLine_(statusLine),
        messages_(messages),
        state_(state) {}

  void RunTest();

 private:
  Platform platform_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  Messages& messages_;
  TestState& state_;
};

}  // namespace quill
