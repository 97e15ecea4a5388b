#pragma once

#include <functional>
#include <string>

#include "menu/menu.h"
#include "messages/messages.h"
#include "platform/scripted_platform.h"
#include "quiz/file/file_picker.h"
#include "quiz/file/quiz_state.h"
#include "quiz/run/answers_log.h"
#include "quiz/run/run_logs.h"
#include "quiz/run/score_log.h"
#include "quiz/run/sign_in.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "shell/shell.h"
#include "support/program_fixture.h"
#include "support/recording_commands.h"
#include "support/temp_folder.h"

namespace quill::testing {

// The parts the program's commands stand on, wired on a platform as the
// program wires them, with a menu of their own whose commands only record.
// The program keeps its parts to itself and offers only what a student
// can do; a test of one part (the file picker, the sign-in, the logs, the
// messages, the menu) drives that part's own operations here.
struct ProgramParts {
  explicit ProgramParts(Platform platform, const MenuLists& lists = kRecordedProgramMenus)
      : screen(platform.display, platform.console),
        keyboard(platform.console, screen),
        statusLine(screen, platform.clock),
        messages(screen, platform.console, statusLine),
        windows(screen),
        menu(screen, keyboard, statusLine, commands, lists),
        shell(platform.console, platform.process, screen, windows, keyboard, statusLine, menu),
        picker(platform.directory, screen, windows, keyboard, statusLine),
        signIn(screen, windows, keyboard, statusLine, quizState),
        runLogs(platform.files, platform.console) {}
  ProgramParts(const ProgramParts&) = delete;
  ProgramParts& operator=(const ProgramParts&) = delete;

  // As the program starts: the console, then StartUp.
  void StartUp() {
    screen.StartConsole();
    shell.StartUp();
  }

  Screen screen;
  Keyboard keyboard;
  StatusLine statusLine;
  Messages messages;
  Windows windows;
  QuizState quizState;
  RecordingCommands commands;
  Menu menu;
  Shell shell;
  FilePicker picker;
  StudentSignIn signIn;
  RunLogs runLogs;
};

// The parts on the scripted platform, in a fresh folder of their own.
struct ScriptedParts {
  static constexpr int kStillWaiting = ScriptedProgram::kStillWaiting;

  explicit ScriptedParts(const MenuLists& lists = kRecordedProgramMenus)
      : platform(folder.path()), parts(platform.platform(), lists) {}

  // As ScriptedProgram::Drive.
  int Drive(const std::function<void()>& step) { return DriveProgram(step); }
  void StartUp() { parts.StartUp(); }

  TempFolder folder;
  ScriptedPlatform platform;
  ProgramParts parts;
};

// The parts, started up, on the files of a folder they do not own, through
// `calls`: for a forked child, as ProgramInFolder.
struct PartsInFolder {
  explicit PartsInFolder(const std::string& folder, FileCalls& calls = HostFileCalls())
      : platform(folder, calls), parts(platform.platform()) {
    parts.StartUp();
  }
  int Drive(const std::function<void()>& step) { return DriveProgram(step); }

  ScriptedPlatform platform;
  ProgramParts parts;
};

}  // namespace quill::testing
