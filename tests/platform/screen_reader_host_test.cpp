// The hidden cursor on a terminal, resting where the program's focus is
// when the screen-reader setting is on.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/host/presenter.h"
#include "platform/pty_process.h"
#include "platform/vterm_screen.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;
using testing::ScreenSink;
using testing::VtermScreen;

// With the last field true, a hidden cursor is still moved: to 30,12, then to 3,9 although the
// page is the same. With it false, the request for 50,20 leaves the cursor at 3,9.
TEST(ScreenReaderOnTheHost, AParkedHiddenCursorMovesAndStaysHidden) {
  VtermScreen screen(kColumns, kRows);
  ScreenSink sink(screen);
  auto largeFrames = std::make_unique<OutputBuffer::LargeStorage>();
  Presenter presenter(sink, *largeFrames, ColourMode::kStandard, {});
  TextPage page{};
  presenter.Present(page, {{30, 12}, kHiddenCursor, true});
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorColumn(), 30);
  EXPECT_EQ(screen.cursorRow(), 12);
  presenter.Present(page, {{3, 9}, kHiddenCursor, true});  // nothing else changed
  EXPECT_EQ(screen.cursorColumn(), 3);
  EXPECT_EQ(screen.cursorRow(), 9);
  presenter.Present(page, {{50, 20}, kHiddenCursor, false});
  EXPECT_EQ(screen.cursorColumn(), 3) << "without parking a hidden cursor is left alone";
  EXPECT_FALSE(screen.cursorVisible());
}

// Turns the setting on through the program's environment and follows the cursor from the menu bar
// into a pull-down and on to a message.
TEST(ScreenReaderOnTheHost, TheCursorRestsOnTheHighlightedItem) {
  PtyProcess::Options options;
  options.environment.push_back("QUILLMARK_SCREEN_READER=1");
  PtyProcess process(options);
  ASSERT_TRUE(process.WaitForText("Quillmark Editor -- no errors detected.")) << process.screen().Dump();
  // The program redraws in its own time, so the position is awaited rather than read once. Column
  // and row must match in the same check, or a cursor passing through could satisfy each
  // separately.
  auto restsAt = [&](int column, int row) {
    return process.WaitFor(
        [&] { return process.screen().cursorColumn() == column && process.screen().cursorRow() == row; });
  };
  EXPECT_TRUE(restsAt(4, 3)) << "on Open in the bar";
  EXPECT_FALSE(process.screen().cursorVisible());
  // The escape sequence a terminal sends for the right arrow key.
  process.Send("\x1b[C");
  EXPECT_TRUE(restsAt(10, 3)) << "on Test";
  process.Send("\r");
  EXPECT_TRUE(restsAt(12, 5)) << "on Test in its pull-down";
  process.Send("\r");
  EXPECT_TRUE(restsAt(1, 1)) << "on the message";
  EXPECT_FALSE(process.screen().cursorVisible());
}

}  // namespace
}  // namespace quill
