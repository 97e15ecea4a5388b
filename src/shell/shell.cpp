/*
 * Takes the program from console start through the title window into the endless menu loop, and
 * ends the process on exit.
 */
#include "shell/shell.h"

#include "common/version.h"

namespace quill {

namespace {
constexpr std::string_view kTitle = "QUILLMARK TESTER             v" QUILL_VERSION;
constexpr int kTitleMs = 1500;
}  // namespace

void Shell::Run() {
  screen_.StartConsole();
  StartUp();
  for (;;) menu_.MenuLoop();
}

void Shell::StartUp() {
  screen_.StartDisplay();
  // Kept before the next line hides the cursor, because ExitProgram gives this shape back to the
  // terminal.
  keyboard_.KeepStartupCursor();
  screen_.SetCursorShape(kHiddenCursor);
  screen_.ClearScreen();

  windows_.OpenWindow(kTitleWindow);
  screen_.PutAt(12, 4, screen_.scheme().attrText, kTitle);
  screen_.SetFocus(12, 4);
  statusLine_.StartDate();

  console_.Pause(kTitleMs);
  windows_.CloseWindow(kTitleWindow);
  statusLine_.RedrawStatusLine();
}

void Shell::ExitProgram() {
  screen_.ClearScreen();
  screen_.SetCursorShape(keyboard_.startupCursorShape());
  process_.End(0);
}

}  // namespace quill
