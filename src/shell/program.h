#pragma once

#include "menu/menu.h"
#include "menu/menu_command.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "quiz/file/quiz_files.h"
#include "quiz/file/quiz_state.h"
#include "quiz/run/quiz_run.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "shell/shell.h"

namespace quill {

// The whole program on one platform: every subsystem, wired once. What it
// offers is what a student can do: start it, and the menu's three commands.
class Program final : public CommandTarget {
 public:
  explicit Program(Platform platform, RunKind kind = RunKind::kTest);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  [[noreturn]] void Run() { shell_.Run(); }
  // What Run does before the menu: the console started, then StartUp.
  void StartUp() {
    screen_.StartConsole();
    shell_.StartUp();
  }

  // The menu's commands.
  void OpenCommand() { quizFiles_.OpenCommand(); }
  void RunTest() { quizRun_.RunTest(); }
  [[noreturn]] void ExitProgram() { shell_.ExitProgram(); }

  // The loaded test and the signed-in student, as the commands left them.
  const QuizState& quizState() const { return quizState_; }

 private:
  // The small parts first, right after a host platform whose written state
  // ends it (see main.cpp); then the windows' save area, written from its
  // start by the title window on; then the test, its entry tables last,
  // written only as they fill: a copy at the menu has its state in few
  // pages. The parts only keep references to those declared after them.
  Screen screen_;
  Keyboard keyboard_;
  StatusLine statusLine_;
  Messages messages_;
  Menu menu_;
  QuizFiles quizFiles_;
  QuizRun quizRun_;
  Shell shell_;
  Windows windows_;
  QuizState quizState_;
};

}  // namespace quill
