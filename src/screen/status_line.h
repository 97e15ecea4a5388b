#pragma once

#include "common/counted_string.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace quill {

// Row 1 carries the standing message, row 25 the time of the last redraw
// and the date the program started, all white on blue.
class StatusLine {
 public:
  static constexpr std::string_view kStandingMessage = "Quillmark Editor -- no errors detected.";

  StatusLine(Screen& screen, Clock& clock) : screen_(screen), clock_(clock) {}

  CountedString<18> FormatDate();
  // Takes today's date for row 25; start-up calls it once.
  void StartDate() { dateText_ = FormatDate(); }
  // Draws the time of day on row 25, from column 14.
  void ShowClock();
  void RedrawStatusLine();

 private:
  Screen& screen_;
  Clock& clock_;
  CountedString<18> dateText_;
};

}  // namespace quill
