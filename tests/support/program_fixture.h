#pragma once

#include <functional>

#include "platform/scripted_platform.h"
#include "shell/program.h"
#include "support/temp_folder.h"

namespace quill::testing {

// Runs `step` until it returns (0), the process ends (its exit code) or the
// script runs dry while the program waits for a key (-1).
inline int DriveProgram(const std::function<void()>& step) {
  try {
    step();
    return 0;
  } catch (const ProcessEnded& ended) {
    return ended.exitCode;
  } catch (const ScriptExhausted&) {
    return -1;
  }
}

// A whole fresh program on the scripted platform, in its own folder.
struct ScriptedProgram {
  static constexpr int kStillWaiting = -1;

  explicit ScriptedProgram(RunKind kind = RunKind::kTest)
      : platform(folder.path()), program(platform.platform(), kind) {}

  // Runs `step` until it returns, the process ends (its exit code) or the
  // script runs dry while the program waits for a key (kStillWaiting).
  int Drive(const std::function<void()>& step) { return DriveProgram(step); }
  // The program from its entry.
  int Run() {
    return Drive([this] { program.Run(); });
  }
  // Writes the test file NAME.TST and opens it with the Open command, the
  // name typed; true when the test is loaded.
  bool OpenTest(std::string_view baseName, std::string_view bytes) {
    folder.Write(std::string(baseName) + ".TST", bytes);
    platform.Type(baseName);
    platform.Type("\r");
    return Drive([this] { program.OpenCommand(); }) == 0 && program.quizState().testLoaded;
  }
  // The console started and StartUp done, as when the menu first runs.
  void StartUp() { program.StartUp(); }

  TempFolder folder;
  ScriptedPlatform platform;
  Program program;
};

}  // namespace quill::testing
