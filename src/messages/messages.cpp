#include "messages/messages.h"

#include "screen/keyboard.h"

namespace quill {

bool Messages::ReportMessage(MessageCode code) {
  if (code == 0) return false;
  EditText line(MessageText(code));
  for (char c : std::string_view(" - press ESC")) line.Append(static_cast<std::uint8_t>(c));
  line = PadRight(line, 76);

  ErrorBeep();
  screen_.PutAt(1, 1, screen_.scheme().attrEmphasis, line);
  // The message is what to read until Esc; then what was before it again.
  const CursorPos before = screen_.focus();
  screen_.SetFocus(1, 1);
  for (;;) {
    // Keys are taken as the PC keyboard's raw codes: a named key whose scan
    // code is Esc's (1Bh) ends the wait as Esc does.
    if (console_.ReadKey().pcCode() == key::kEsc) break;
  }
  statusLine_.RedrawStatusLine();
  screen_.SetFocus(before.column, before.row);
  return true;
}

bool Messages::Report(Error error) {
  const ErrorMessages messages = MessagesFor(error);
  if (!ReportMessage(messages.first)) return false;
  ReportMessage(messages.then);
  return true;
}

void Messages::ErrorBeep() {
  console_.SpeakerOn(440);
  console_.Pause(125);
  console_.SpeakerOff();
}

void Messages::WrongTone() {
  console_.SpeakerOn(440);
  console_.Pause(120);
  console_.SpeakerOn(350);
  console_.Pause(120);
  console_.SpeakerOff();
}

}  // namespace quill
