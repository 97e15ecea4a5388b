/*
 * Asks for the student's name until one is given and keeps it in the shared state at full width;
 * FirstWord cuts from it the name used to address the student.
 */
#include "testing/sign_in.h"

namespace quill {

namespace {
constexpr int kNameLength = 40;
constexpr std::size_t kFirstWordLength = 25;
}  // namespace

void StudentSignIn::SignIn() {
  windows_.OpenWindow(kSignInWindow);
  screen_.currentAttr = screen_.scheme.attrText;
  screen_.SetWritePos(12, 9);
  screen_.PutText("Press ENTER or RETURN when finished.");
  screen_.SetWritePos(12, 11);
  screen_.PutText("Type in your full name:");
  screen_.currentAttr = screen_.scheme.attrEmphasis;
  keyboard_.acceptedChars = kNameChars;

  CountedString<40>& name = state_.studentName;
  do {
    EditText typed = keyboard_.EditField(12, 12, kNameLength, EditText(), false);
    // Esc gives an empty name, so the loop asks again.
    name = CountedString<40>(IsEscResult(typed) ? EditText() : typed);
  } while (name.empty());
  // The score record needs a name of length 40, and FirstWord counts on the blanks.
  name = CountedString<40>(PadRight(name, kNameLength));

  windows_.CloseWindow(kSignInWindow);
  statusLine_.ShowClock();
}

CountedString<40> FirstWord(const CountedString<40>& text) {
  CountedString<40> word;
  word.Append(text[0]);
  for (std::size_t i = 1; i < CountedString<40>::capacity && word.length() < kFirstWordLength; ++i) {
    if (text[i] == ' ') break;
    word.Append(text[i]);
  }
  return word;
}

}  // namespace quill
