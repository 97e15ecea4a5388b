#pragma once

#include "messages/message_table.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/status_line.h"

namespace quill {

// The one channel for failures and notices: a message on row 1 with a beep,
// held until Esc; and the program's two sound cues.
class Messages {
 public:
  Messages(Screen& screen, Console& console, StatusLine& statusLine)
      : screen_(screen), console_(console), statusLine_(statusLine) {}

  // False at once for 0; otherwise shows the message, waits for Esc,
  // redraws the status line and returns true.
  bool ReportMessage(MessageCode code);
  // Tells of an error as the commands do: its messages (MessagesFor), one
  // after the other. False at once when there is none.
  bool Report(Error error);
  void ErrorBeep();
  void WrongTone();

 private:
  Screen& screen_;
  Console& console_;
  StatusLine& statusLine_;
};

}  // namespace quill
