/*
 * Sets the scripted clock and calendar and checks the texts that the status line makes from them.
 * The clock is read anew at each drawing, whereas the date on row 25 is the one taken by
 * StartDate. The last test draws over row 1 and expects a redraw to bring back the standing
 * message, the clock and that date.
 */
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include "platform/scripted_platform.h"
#include "screen/keyboard.h"

namespace quill {
namespace {

class StatusLineTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
  Screen screen{platform, platform};
  StatusLine status{screen, platform};
};

TEST_F(StatusLineTest, ClockTextByTimeOfDay) {
  struct Case {
    int hour, minute;
    const char* text;  // columns 14 to 19 of row 25
  };
  // Hour 0 stays 0 with an A, 12 turns to P, and from 13 on 12 is taken off. A leading blank keeps
  // the text six columns wide.
  const Case cases[] = {{0, 15, " 0:15A"}, {9, 5, " 9:05A"},   {10, 7, "10:07A"},  {11, 59, "11:59A"},
                        {12, 0, "12:00P"}, {13, 30, " 1:30P"}, {23, 59, "11:59P"}, {3, 0, " 3:00A"}};
  for (const Case& c : cases) {
    platform.SetTime({c.hour, c.minute, 30, 50});
    status.ShowClock();
    EXPECT_EQ(platform.Text(25, 14, 19), c.text);
    EXPECT_EQ(platform.AttrAt(14, 25), 0x1F);
  }
}

TEST_F(StatusLineTest, DateTexts) {
  struct Case {
    Date date;
    const char* text;
  };
  for (const Case& c : {Case{{1992, 5, 5}, "May 5, 1992"}, Case{{1991, 9, 30}, "September 30, 1991"},
                        Case{{2026, 12, 22}, "December 22, 2026"}}) {
    platform.SetDate(c.date);
    EXPECT_EQ(status.FormatDate(), std::string_view(c.text));
  }
}

TEST_F(StatusLineTest, RedrawPutsBackRowOneAndRow25) {
  platform.SetDate({1991, 9, 30});
  status.StartDate();
  platform.SetDate({1992, 5, 5});  // the date of start-up stays
  platform.SetTime({13, 30, 0, 0});
  screen.PutAt(1, 1, 0x4F, "a message over the status line, longer than the standing one");
  status.RedrawStatusLine();
  // Padding to 76 columns wipes the tail of the longer message.
  EXPECT_EQ(platform.Text(1, 1, 76), PadRight(StatusLine::kStandingMessage, 76).view());
  for (int c = 1; c <= 76; ++c) ASSERT_EQ(platform.AttrAt(c, 1), 0x1F);
  EXPECT_EQ(platform.Text(25, 14, 19), " 1:30P");
  // The 18 characters of this date fill columns 37 to 54.
  EXPECT_EQ(platform.Text(25, 37, 54), "September 30, 1991");
  EXPECT_EQ(platform.AttrAt(54, 25), 0x1F);
  EXPECT_EQ(platform.AttrAt(55, 25), 0x00);  // beyond the date: untouched
}

}  // namespace
}  // namespace quill
