/*
 * Turns the questions read from a source file into fixed-size test entries. BuildQuiz takes each
 * question through Fill, which converts and measures one text at a time, then settles the answer
 * from its digit or letter or, failing that, from the text of a choice. Faults are gathered
 * instead of stopping at the first, and a question with one gives no entry. The entries are
 * therefore the complete test only when `problems` is empty.
 */
#include "tool/quiz_builder.h"

#include <optional>
#include <string>

#include "tool/cp437_text.h"
#include "tool/plain_text.h"

namespace quill::tool {
namespace {

// Words a failed conversion for the teacher; `what` names the text, such as "choice 2".
std::string ConversionMessage(const Cp437Failure& failure, std::string_view what) {
  using Reason = Cp437Failure::Reason;
  std::string in = " in " + std::string(what);
  switch (failure.reason) {
    case Reason::kBadUtf8: return "bytes that are not UTF-8" + in + "; save the file as UTF-8 text";
    case Reason::kNoSuchCharacter:
      return "character " + DescribeCharacter(failure.character) + in + " is not in code page 437";
    case Reason::kControlCode:
      // ASCII control codes, such as a tab (9), get the hint about one line; the remaining control
      // codes get the general message.
      if (failure.character < 32 || failure.character == 127)
        return "control character " + DescribeCharacter(failure.character) + in + " (text must be one line)";
      return "character " + DescribeCharacter(failure.character) + in +
             " is a code page 437 control code, not allowed in test text";
  }
  return {};
}

// The typographic characters replaced in one question, for its note.
struct Replaced {
  std::optional<SourcePos> first;
  std::string changes;  // each once: "’ by ', – by -"

  // Called for each replacement in the order the fields are filled, so `first` keeps the earliest
  // place and the note can point there.
  void Add(const SourceText& source, const Cp437Replacement& replacement) {
    if (!first) first = source.At(replacement.offset);
    // A character without a plain form and one whose plain form is empty are both told as dropped.
    std::string_view plain = PlainFormOf(replacement.character).value_or("");
    std::string change;
    if (plain.empty()) {
      change = DescribeCharacter(replacement.character) + " dropped";
    } else if (plain == " ") {
      change = DescribeCharacter(replacement.character) + " by a space";
    } else {
      AppendUtf8(change, replacement.character);
      change += " by " + std::string(plain);
    }
    // A change already listed is not added again: three curly apostrophes in a question give one
    // "’ by '".
    if (changes.find(change) != std::string::npos) return;
    if (!changes.empty()) changes += ", ";
    changes += change;
  }
};

// Puts one text into its field, or says why it does not go.
template <std::size_t Capacity>
bool Fill(const SourceText& source, std::string_view what, CountedString<Capacity>& field,
          std::vector<Problem>& problems, Replaced& replaced) {
  Cp437Text converted = Cp437FromUtf8(source.text, Typographic::kReplaced);
  // Recorded before the checks below, so the note also covers a text that is then refused.
  for (const Cp437Replacement& replacement : converted.replacements) replaced.Add(source, replacement);
  if (converted.failure) {
    problems.push_back({source.At(converted.failure->offset), ConversionMessage(*converted.failure, what)});
    return false;
  }
  // Tested after the conversion, since a text made up only of dropped characters ends up empty
  // too.
  if (converted.bytes.empty()) {
    problems.push_back({source.start, std::string(what) + " is empty"});
    return false;
  }
  // The length counts code page bytes, one a character: "é" is two bytes in UTF-8 but takes one
  // place in the field.
  if (converted.bytes.size() > Capacity) {
    problems.push_back({source.start, std::string(what) + " is " + std::to_string(converted.bytes.size()) +
                                          " characters long; at most " + std::to_string(Capacity) + " fit"});
    return false;
  }
  field.Assign(converted.bytes);
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The choices whose text is the answer's, numbered 1 to 4.
std::vector<int> ChoicesWithText(const SourceQuestion& source) {
  // Compares the source's UTF-8 before any replacement, so an answer with a straight apostrophe
  // does not match a choice with a curly one. Outer blanks are ignored, but case counts.
  std::vector<int> numbers;
  std::string_view answer = Trimmed(source.answer.text);
  if (answer.empty()) return numbers;
  for (std::size_t j = 0; j < source.choices.size(); ++j)
    if (Trimmed(source.choices[j].text) == answer) numbers.push_back(static_cast<int>(j + 1));
  return numbers;
}

}  // namespace

int ParseAnswer(std::string_view text) {
  text = Trimmed(text);
  // One character exactly: "12" or "B)" gives 0, while " c " is trimmed and gives 3.
  if (text.size() != 1) return 0;
  char c = text[0];
  if (c >= '1' && c <= '4') return c - '0';
  if (c >= 'A' && c <= 'D') return c - 'A' + 1;
  if (c >= 'a' && c <= 'd') return c - 'a' + 1;
  return 0;
}

BuiltQuiz BuildQuiz(std::span<const SourceQuestion> questions) {
  BuiltQuiz result;
  if (questions.empty()) {
    result.problems.push_back({{}, "no questions found; a test needs at least one"});
    return result;
  }
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const SourceQuestion& source = questions[i];
    // Reached only with one question too many; it is reported once and the rest are not looked at.
    if (i == kMaxQuizEntries) {
      result.problems.push_back({source.pos, "question " + std::to_string(i + 1) + ": a test holds at most " +
                                                 std::to_string(kMaxQuizEntries) + " questions"});
      break;
    }
    QuizEntry entry;
    Replaced replaced;
    bool ok = Fill(source.question, "the question", entry.question, result.problems, replaced);
    for (std::size_t j = 0; j < entry.choices.size(); ++j) {
      std::string what = "choice " + std::to_string(j + 1);
      // Fill stands before `&& ok` so that it runs for every choice; the other way round, the
      // first fault would hide those in later choices.
      ok = Fill(source.choices[j], what, entry.choices[j], result.problems, replaced) && ok;
    }
    int answer = ParseAnswer(source.answer.text);
    // The text is tried only when the answer is no digit or letter of its own. An answer "2" means
    // choice 2 even if choice 4 reads "2".
    std::vector<int> byText = answer == 0 ? ChoicesWithText(source) : std::vector<int>{};
    if (byText.size() == 1) {
      answer = byText.front();
      result.notes.push_back({source.answer.start, "the answer '" + std::string(Trimmed(source.answer.text)) +
                                                       "' is the text of choice " + std::to_string(answer) +
                                                       "; taken as " + std::to_string(answer)});
    }
    // Still 0 when no choice has the answer's text or several do; `byText` tells the two apart for
    // the message.
    if (answer == 0) {
      std::string given = source.answer.text.empty() ? "the answer is missing"
                                                     : "the answer '" + source.answer.text + "' is not";
      if (byText.size() > 1)
        given = "the answer '" + source.answer.text + "' is the text of more than one choice, so it is not";
      result.problems.push_back(
          {source.answer.start, given + (source.answer.text.empty() ? "; give" : "") + " 1 to 4 or A to D"});
      ok = false;
    } else {
      entry.SetRightChoice(answer);
    }
    // The note is given even when the question has a problem and is left out.
    if (replaced.first)
      result.notes.push_back({*replaced.first, "typographic characters replaced: " + replaced.changes});
    if (ok) result.entries.push_back(entry);
  }
  return result;
}

}  // namespace quill::tool
