#include "tool/aiken.h"

#include <optional>

#include "tool/cp437_text.h"
#include "tool/source_lines.h"

namespace quill::tool {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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
  char letter = Upper(line.text[i]);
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
    if (Upper(line.text[i + k]) != kWord[k]) return std::nullopt;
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

}  // namespace

SourceRead ReadAiken(std::string_view text, OtherKinds others) {
  SourceRead result;
  auto problem = [&](SourcePos pos, std::string message) {
    result.problems.push_back({pos, std::move(message)});
  };

  enum class Expect { kQuestion, kChoice, kAnswer };
  Expect expect = Expect::kQuestion;
  SourceQuestion current;
  int choiceCount = 0;
  // After a fault the rest of that question is passed over up to a blank line.
  bool skipping = false;
  // A question of more than four choices being skipped, up to its ANSWER: line.
  bool skippingToAnswer = false;
  auto skip = [&](std::string choices) {
    result.notes.push_back({current.pos, std::string(kSkippedNote) + "a multiple-choice question with " +
                                             choices + " choices; a test question has four"});
  };

  // The question being read ends here, on a blank line or the end of the
  // file, before its ANSWER: line.
  auto unfinished = [&] {
    if (expect == Expect::kChoice)
      problem(current.pos, "the question has " + ChoicesSoFar(choiceCount) +
                               " and no ANSWER: line; a question needs exactly four choices");
    else if (expect == Expect::kAnswer)
      problem(current.pos, "the question has no ANSWER: line after choice D");
  };

  std::vector<Line> lines = SplitLines(text);
  for (const Line& line : lines) {
    if (line.Blank()) {
      if (!skipping) unfinished();
      skipping = false;
      skippingToAnswer = false;
      expect = Expect::kQuestion;
      continue;
    }
    if (skipping) continue;
    if (skippingToAnswer) {
      skippingToAnswer = !AnswerMarkOf(line);
      continue;
    }
    SourcePos at{line.number, line.ColumnOf(line.FirstNonBlank())};
    std::optional<ChoiceMark> choice = ChoiceMarkOf(line);
    std::optional<std::size_t> answer = AnswerMarkOf(line);
    switch (expect) {
      case Expect::kQuestion:
        current = SourceQuestion{};
        current.pos = {line.number, 0};
        current.question = line.Rest(0);
        choiceCount = 0;
        expect = Expect::kChoice;
        break;
      case Expect::kChoice:
        if (choice && choice->letter == 'A' + choiceCount) {
          current.choices[static_cast<std::size_t>(choiceCount++)] = line.Rest(choice->rest);
          if (choiceCount == 4) expect = Expect::kAnswer;
        } else if (answer && others == OtherKinds::kSkip && choiceCount >= 2) {
          skip(std::to_string(choiceCount));
          expect = Expect::kQuestion;
        } else if (answer) {
          problem(at, "ANSWER: after " + ChoicesSoFar(choiceCount) +
                          "; a question needs exactly four choices, A to D");
          skipping = true;
        } else if (choice) {
          problem(at, std::string("choice ") + choice->letter + " where choice " +
                          static_cast<char>('A' + choiceCount) + " was expected");
          skipping = true;
        } else if (choiceCount == 0) {
          problem(at, "expected choice A. after the question (a question must be on one line)");
          skipping = true;
        } else {
          problem(at, std::string("expected choice ") + static_cast<char>('A' + choiceCount) +
                          ". (a choice must be on one line)");
          skipping = true;
        }
        break;
      case Expect::kAnswer:
        if (answer) {
          current.answer = line.Rest(*answer);
          result.questions.push_back(std::move(current));
          expect = Expect::kQuestion;  // the blank line between questions may be missing
        } else if (choice && choice->letter == 'E' && others == OtherKinds::kSkip) {
          skip("more than four");
          skippingToAnswer = true;
          expect = Expect::kQuestion;
        } else if (choice && choice->letter > 'D') {
          problem(at,
                  std::string("choice ") + choice->letter + ": a question has exactly four choices, A to D");
          skipping = true;
        } else {
          problem(at, "expected the ANSWER: line after choice D");
          skipping = true;
        }
        break;
    }
  }
  if (!skipping) unfinished();
  return result;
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
