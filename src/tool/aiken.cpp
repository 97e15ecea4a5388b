#include "tool/aiken.h"

#include <optional>

#include "tool/cp437_text.h"
#include "tool/plain_text.h"
#include "tool/source_lines.h"

namespace quill::tool {
namespace {

using Line = SourceLine;

// "B." or "B)" at the start of the line: the letter and the offset of what
// follows it. Quiz tools read "B)text" as a choice too, so no blank is
// needed after the mark.
struct ChoiceMark {
  char letter;
  std::size_t rest;
};
std::optional<ChoiceMark> ChoiceMarkOf(const Line& line) {
  std::size_t i = line.FirstNonBlank();
  if (i + 2 > line.text.size()) return std::nullopt;
  char letter = AsciiUpper(line.text[i]);
  char mark = line.text[i + 1];
  if (letter < 'A' || letter > 'Z' || (mark != '.' && mark != ')')) return std::nullopt;
  return ChoiceMark{letter, i + 2};
}

// "ANSWER:" in any case, blanks allowed before the colon: the offset of
// what follows the colon.
std::optional<std::size_t> AnswerMarkOf(const Line& line) {
  constexpr std::string_view kWord = "ANSWER";
  std::size_t i = line.FirstNonBlank();
  if (line.text.size() - i < kWord.size()) return std::nullopt;
  for (std::size_t k = 0; k < kWord.size(); ++k)
    if (AsciiUpper(line.text[i + k]) != kWord[k]) return std::nullopt;
  i += kWord.size();
  while (i < line.text.size() && IsBlank(line.text[i])) ++i;
  if (i >= line.text.size() || line.text[i] != ':') return std::nullopt;
  return i + 1;
}

std::string ChoicesSoFar(int count) {
  if (count == 0) return "no choices";
  if (count == 1) return "only choice A";
  if (count == 2) return "only choices A and B";
  return std::string("only choices A to ") + static_cast<char>('A' + count - 1);
}

// Reads an Aiken text a line at a time: what a line may be depends on
// what the question read so far expects next.
class AikenReader {
 public:
  explicit AikenReader(OtherKinds others) : others_(others) {}

  void Read(const Line& line) {
    if (line.Blank()) {
      QuestionEnds();
      return;
    }
    if (skipping_) return;
    if (skippingToAnswer_) {
      skippingToAnswer_ = !AnswerMarkOf(line);
      return;
    }
    switch (expect_) {
      case Expect::kQuestion: StartQuestion(line); break;
      case Expect::kChoice: ReadChoice(line); break;
      case Expect::kAnswer: ReadAnswer(line); break;
    }
  }

  // What was read, once the text has ended.
  SourceRead Finish() {
    if (!skipping_) Unfinished();
    return std::move(result_);
  }

 private:
  enum class Expect { kQuestion, kChoice, kAnswer };

  // A blank line: the question ends, and whatever was being passed over.
  void QuestionEnds() {
    if (!skipping_) Unfinished();
    skipping_ = false;
    skippingToAnswer_ = false;
    expect_ = Expect::kQuestion;
  }

  void StartQuestion(const Line& line) {
    current_ = SourceQuestion{};
    current_.pos = {line.number, 0};
    current_.question = line.Rest(0);
    choiceCount_ = 0;
    expect_ = Expect::kChoice;
  }

  // Choices A to D in turn; an ANSWER: line among them ends a question of
  // fewer choices, skipped when asked.
  void ReadChoice(const Line& line) {
    std::optional<ChoiceMark> choice = ChoiceMarkOf(line);
    const bool answer = AnswerMarkOf(line).has_value();
    if (choice && choice->letter == 'A' + choiceCount_) {
      current_.choices[static_cast<std::size_t>(choiceCount_++)] = line.Rest(choice->rest);
      if (choiceCount_ == 4) expect_ = Expect::kAnswer;
    } else if (answer && others_ == OtherKinds::kSkip && choiceCount_ >= 2) {
      Skip(std::to_string(choiceCount_));
      expect_ = Expect::kQuestion;
    } else if (answer) {
      Fault(line, "ANSWER: after " + ChoicesSoFar(choiceCount_) +
                      "; a question needs exactly four choices, A to D");
    } else if (choice) {
      Fault(line, std::string("choice ") + choice->letter + " where choice " +
                      static_cast<char>('A' + choiceCount_) + " was expected");
    } else if (choiceCount_ == 0) {
      Fault(line, "expected choice A. after the question (a question must be on one line)");
    } else {
      Fault(line, std::string("expected choice ") + static_cast<char>('A' + choiceCount_) +
                      ". (a choice must be on one line)");
    }
  }

  // The ANSWER: line after choice D; a choice E there starts a question of
  // more than four choices, skipped when asked.
  void ReadAnswer(const Line& line) {
    std::optional<ChoiceMark> choice = ChoiceMarkOf(line);
    if (std::optional<std::size_t> answer = AnswerMarkOf(line)) {
      current_.answer = line.Rest(*answer);
      result_.questions.push_back(std::move(current_));
      expect_ = Expect::kQuestion;  // the blank line between questions may be missing
    } else if (choice && choice->letter == 'E' && others_ == OtherKinds::kSkip) {
      Skip("more than four");
      skippingToAnswer_ = true;
      expect_ = Expect::kQuestion;
    } else if (choice && choice->letter > 'D') {
      Fault(line, std::string("choice ") + choice->letter + ": a question has exactly four choices, A to D");
    } else {
      Fault(line, "expected the ANSWER: line after choice D");
    }
  }

  // The question being read ends here, on a blank line or the end of the
  // file, before its ANSWER: line.
  void Unfinished() {
    if (expect_ == Expect::kChoice)
      result_.problems.push_back(
          {current_.pos, "the question has " + ChoicesSoFar(choiceCount_) +
                             " and no ANSWER: line; a question needs exactly four choices"});
    else if (expect_ == Expect::kAnswer)
      result_.problems.push_back({current_.pos, "the question has no ANSWER: line after choice D"});
  }

  // A fault at the line's text: the rest of the question is passed over up
  // to a blank line.
  void Fault(const Line& line, std::string message) {
    result_.problems.push_back({{line.number, line.ColumnOf(line.FirstNonBlank())}, std::move(message)});
    skipping_ = true;
  }

  void Skip(const std::string& choices) {
    result_.notes.push_back({current_.pos, std::string(kSkippedNote) + "a multiple-choice question with " +
                                               choices + " choices; a test question has four"});
  }

  const OtherKinds others_;
  SourceRead result_;
  Expect expect_ = Expect::kQuestion;
  SourceQuestion current_;
  int choiceCount_ = 0;
  // After a fault the rest of that question is passed over up to a blank line.
  bool skipping_ = false;
  // A question of more than four choices being skipped, up to its ANSWER: line.
  bool skippingToAnswer_ = false;
};

}  // namespace

SourceRead ReadAiken(std::string_view text, OtherKinds others) {
  AikenReader reader(others);
  for (const Line& line : SplitLines(text)) reader.Read(line);
  return reader.Finish();
}

std::string WriteAiken(std::span<const QuizEntry> entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuizEntry& entry = entries[i];
    if (i > 0) out += '\n';
    out += Utf8FromCp437(entry.question.view());
    out += '\n';
    for (std::size_t j = 0; j < entry.choices.size(); ++j) {
      out += static_cast<char>('A' + j);
      out += ". ";
      out += Utf8FromCp437(entry.choices[j].view());
      out += '\n';
    }
    out += "ANSWER: ";
    const int right = entry.RightChoice();
    out += right != 0 ? static_cast<char>('A' + right - 1) : '?';
    out += '\n';
  }
  return out;
}

}  // namespace quill::tool
