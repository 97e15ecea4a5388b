// The practice side of the Test command: the same window and judging as a
// test, but a wrong answer shows the right one, the misses come back until
// each is answered right, and no score is recorded.

#include <cstdio>

#include "quiz/run/practice_rounds.h"
#include "quiz/run/quiz_run.h"
#include "quiz/run/quiz_window.h"
#include "quiz/run/scoring.h"

namespace quill {

using namespace quiz_window;

void QuizRun::Practise() {
  const ColourScheme& s = screen_.scheme();
  screen_.PutAt(kPracticeColumn, 6, s.attrEmphasis, "PRACTICE");
  PracticeRounds rounds(std::span(state_.questionOrder.data(), static_cast<std::size_t>(state_.entryCount)));
  // The score line counts first answers only; the misses asked again
  // change nothing on it.
  int rightCount = 0;
  int askedCount = 0;
  // The first answers, as a test's would be: the teacher's history shows
  // the practice beside the tests, and the analysis leaves it out by its
  // kind.
  AnswersRecord answers;
  while (std::int16_t number = rounds.Next(shuffle_)) {
    const QuizEntry entry = state_.entryTable()[static_cast<std::size_t>(number - 1)];
    const bool firstTime = rounds.firstTime();
    if (firstTime) ++askedCount;
    std::uint8_t answer = AskEntry(entry);
    if (answer == 0) return;
    const bool right = ShowVerdict(entry, answer);
    if (right) {
      console_.Pause(kVerdictMs);
    } else if (!ShowRightChoice(entry)) {
      windows_.CloseWindow(kQuizWindow);
      return;
    }
    ClearVerdict();
    rounds.Answered(right, entry.RightChoice() != 0);
    if (firstTime) {
      if (right) ++rightCount;
      answers.answers[static_cast<std::size_t>(askedCount - 1)] = {static_cast<std::uint8_t>(number), answer};
      ShowScore(rightCount, askedCount);
    }
  }
  ShowRating(rightCount, askedCount);
  std::array<char, 48> firstTimeText{};
  int length = std::snprintf(firstTimeText.data(), firstTimeText.size(), "Right the first time: %d of %d",
                             rightCount, askedCount);
  screen_.PutAt(12, kFirstTimeRow, s.attrText,
                std::string_view(firstTimeText.data(), static_cast<std::size_t>(length)));
  // Kept before the last key, which the student may never press.
  // A request to end that comes while it is written waits for it.
  process_.HoldEnd();
  const KeptRun kept = KeepRun(answers, RunKind::kPractice, rightCount, askedCount);
  process_.ReleaseEnd();
  ReportKept(kept);
  WaitForKey();
  windows_.CloseWindow(kQuizWindow);
}

bool QuizRun::ShowRightChoice(const QuizEntry& entry) {
  const int choice = entry.RightChoice();
  if (choice != 0) {
    DrawChoice(entry, choice, true);
    CountedString<15> text(std::string_view("Right answer: "));
    text.Append(static_cast<std::uint8_t>('0' + choice));
    screen_.PutAt(kRightAnswerColumn, kVerdictRow, kVerdictAttr, text);
  }
  bool goOn = WaitForKey();
  if (choice != 0) {
    DrawChoice(entry, choice, false);
    screen_.PutAt(kRightAnswerColumn, kVerdictRow, screen_.scheme().attrText,
                  PadRight("", static_cast<int>(CountedString<15>::capacity)).view());
  }
  return goOn;
}

void QuizRun::DrawChoice(const QuizEntry& entry, int choice, bool marked) {
  const std::uint8_t text = screen_.scheme().attrText;
  const int row = kFirstChoiceRow + choice - 1;
  const char label[] = {static_cast<char>('0' + choice), '.', ' '};
  const CountedString<25>& choiceText = entry.choices[static_cast<std::size_t>(choice - 1)];
  if (marked) {
    screen_.PutAt(kLabelColumn, row, kVerdictAttr, std::string_view(label, 3));
    screen_.PutAt(kChoiceColumn, row, kVerdictAttr, PadRight(choiceText, kChoiceWidth).view());
  } else {
    screen_.PutAt(kLabelColumn, row, text, std::string_view(label, 3));
    screen_.PutAt(kChoiceColumn, row, text, PadRight("", kChoiceWidth).view());
    screen_.PutAt(kChoiceColumn, row, kEntryAttr, choiceText.view());
  }
}

bool QuizRun::WaitForKey() {
  const std::uint8_t text = screen_.scheme().attrText;
  screen_.PutAt(kPromptColumn, kPromptRow, text, "Press any key to continue");
  bool goOn = !keyboard_.ReadCommandKey().Is(key::kEsc);
  screen_.PutAt(kPromptColumn, kPromptRow, text, PadRight("", 25).view());
  return goOn;
}

}  // namespace quill
