#include "shell/shell.h"

namespace quill {

namespace {
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint8_t kColourMode = 3;

constexpr std::string_view kTitle = "QUILLMARK TESTER             v1.1";
constexpr std::string_view kStatusMessage = "Quillmark Editor -- no errors detected.";
constexpr int kTitleMs = 1500;
}  // namespace

void Shell::Run() {
  screen_.StartConsole();
  messages_.InstallCriticalHandler();
  StartUp();
  for (;;) menu_.MenuLoop();
}

void Shell::StartUp() {
  screen_.isColour = platform_.display.VideoModeByte() != kMonochromeMode;
  if (screen_.isColour) {
    screen_.videoSegment = 0xB800;
    screen_.SetTextMode(kColourMode);
    screen_.scheme = kColourScheme;
    platform_.display.WriteColourSelect(0x00);
  } else {
    screen_.videoSegment = 0xB000;
    screen_.SetTextMode(kMonochromeMode);
    screen_.scheme = kMonochromeScheme;
  }
  keyboard_.startupCursorShape = screen_.GetCursorShape();
  screen_.SetCursorShape(kHiddenCursor);
  screen_.ClearScreen();

  windows_.OpenWindow(kTitleWindow);
  screen_.currentAttr = screen_.scheme.attrText;
  screen_.SetWritePos(12, 4);
  screen_.PutText(kTitle);

  menu_.menuOrigin = {1, 1};
  statusLine_.dateText = statusLine_.FormatDate();
  statusLine_.statusText = CountedString<76>(PadRight(kStatusMessage, 76));
  testState_.testLoaded = false;
  windows_.blankLine = CountedString<74>(PadRight(" ", 74));

  platform_.console.Pause(kTitleMs);
  windows_.CloseWindow(kTitleWindow);
  statusLine_.RedrawStatusLine();
}

void Shell::ExitProgram() {
  screen_.ClearScreen();
  screen_.SetCursorShape(keyboard_.startupCursorShape);
  messages_.RestoreCriticalHandler();
  platform_.process.End(0);
}

}  // namespace quill
