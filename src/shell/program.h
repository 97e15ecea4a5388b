#pragma once

#include "menu/commands.h"
#include "menu/menu.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "shell/shell.h"
#include "testfile/test_files.h"
#include "testfile/test_state.h"
#include "testing/test_run.h"

namespace quill {

// The whole program on one platform: every subsystem, wired once.
class Program final : public CommandTarget {
 public:
  explicit Program(Platform platform, RunKind kind = RunKind::kTest);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  [[noreturn]] void Run() { shell.Run(); }

  Screen screen;
  Windows windows;
  Keyboard keyboard;
  StatusLine statusLine;
  Messages messages;
  TestState testState;
  Menu menu;
  TestFiles testFiles;
  TestRun testRun;
  Shell shell;
};

}  // namespace quill
