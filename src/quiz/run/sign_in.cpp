/*
 * Gets the student's name from a field in its own window, asking until it is not empty, and cuts
 * the first word out of such a text.
 */
#include "quiz/run/sign_in.h"

namespace quill {

namespace {
constexpr int kNameLength = 40;
constexpr std::size_t kFirstWordLength = 25;
}  // namespace

void StudentSignIn::SignIn() {
  const ColourScheme& s = screen_.scheme();
  windows_.OpenWindow(kSignInWindow);
  screen_.PutAt(12, 9, s.attrText, "Press ENTER or RETURN when finished.");
  screen_.PutAt(12, 11, s.attrText, "Type in your full name:");

  CountedString<40>& name = state_.studentName;
  do {
    // Esc gives no name, so the field is asked for again.
    std::optional<EditText> typed =
        keyboard_.EditField(12, 12, kNameLength, s.attrEmphasis, kNameChars, EditText(), false);
    // Enter on an empty field also repeats the loop, but a name of spaces alone is accepted.
    name = CountedString<40>(typed.value_or(EditText()));
  } while (name.empty());
  name = CountedString<40>(PadRight(name, kNameLength));

  windows_.CloseWindow(kSignInWindow);
  statusLine_.ShowClock();
}

CountedString<40> FirstWord(const CountedString<40>& text) {
  CountedString<40> word;
  // Taken without a test, so a leading space does not end the word: " Ann Lee" gives " Ann".
  word.Append(text[0]);
  for (std::size_t i = 1; i < CountedString<40>::capacity && word.length() < kFirstWordLength; ++i) {
    // In a one-word name, the padding from SignIn supplies this space.
    if (text[i] == ' ') break;
    word.Append(text[i]);
  }
  return word;
}

}  // namespace quill
