#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "quiz/file/file_picker.h"
#include "quiz/file/quiz_loader.h"
#include "quiz/file/quiz_state.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"

namespace quill {

// The Open command: the file picker and the loading of a test, and the
// messages that tell of a failed load.
class QuizFiles {
 public:
  QuizFiles(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
            Messages& messages, QuizState& state)
      : loader_(platform.files, state),
        picker_(platform.directory, screen, windows, keyboard, statusLine),
        messages_(messages),
        statusLine_(statusLine),
        state_(state) {}

  void OpenCommand();

 private:
  QuizLoader loader_;
  FilePicker picker_;
  Messages& messages_;
  StatusLine& statusLine_;
  QuizState& state_;
};

}  // namespace quill
