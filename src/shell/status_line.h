#pragma once

#include "common/counted_string.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace quill {

// Row 1 carries the standing message, row 25 the time of the last redraw
// and the date the program started, all white on blue.
class StatusLine {
 public:
  StatusLine(Screen& screen, Clock& clock) : screen_(screen), clock_(clock) {}

  CountedString<18> FormatDate();
  // Leaves the status attribute current and the write position after the
  // clock text.
  void ShowClock();
  // Leaves attrText current.
  void RedrawStatusLine();

  CountedString<76> statusText;
  CountedString<18> dateText;
  char amPmLetter = 'A';

 private:
  Screen& screen_;
  Clock& clock_;
};

}  // namespace quill
