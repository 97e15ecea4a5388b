#pragma once

#include "common/counted_string.h"
#include "quiz/file/quiz_state.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"

namespace quill {

// Asks for the student's full name before every run.
class StudentSignIn {
 public:
  StudentSignIn(Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
                QuizState& state)
      : screen_(screen), windows_(windows), keyboard_(keyboard), statusLine_(statusLine), state_(state) {}

  // Returns only once a name has been typed; studentName then holds it
  // padded with spaces to 40 characters.
  void SignIn();

 private:
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  StatusLine& statusLine_;
  QuizState& state_;
};

// Everything before the first space at position 2 or later, at most 25
// characters. Reads character positions 1 to 26 whatever the length says.
CountedString<40> FirstWord(const CountedString<40>& text);

}  // namespace quill
