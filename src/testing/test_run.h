#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "testfile/test_entry.h"
#include "testfile/test_state.h"
#include "testing/score_log.h"
#include "testing/shuffle.h"
#include "testing/sign_in.h"

namespace quill {

// The Test command: sign-in, the questions, the score and the score log.
class TestRun {
 public:
  TestRun(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
          Messages& messages, TestState& state)
      : signIn(screen, windows, keyboard, statusLine, state),
        shuffle(platform.clock),
        scoreLog(platform.files, messages),
        console_(platform.console),
        screen_(screen),
        windows_(windows),
        messages_(messages),
        state_(state) {}

  void RunTest();

  StudentSignIn signIn;
  QuestionShuffle shuffle;
  ScoreLog scoreLog;

 private:
  // Shows one entry in place of the one before.
  void ShowEntry(const TestEntry& entry);
  // The key that answers the question, or 0 for Esc.
  std::uint8_t ReadAnswer();
  void ShowScore(int rightCount, int askedCount);

  Console& console_;
  Screen& screen_;
  Windows& windows_;
  Messages& messages_;
  TestState& state_;
};

}  // namespace quill
