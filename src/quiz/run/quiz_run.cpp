// The Test command in the order a run goes: whether it may start, the
// sign-in and the window, each question asked and judged, then the rating
// and what keeping the run gave. How a run is kept in the logs is in
// quiz_run_keep.cpp; the practice's own steps are in practice_run.cpp.

#include "quiz/run/quiz_run.h"

#include "quiz/run/practice_list.h"
#include "quiz/run/quiz_window.h"
#include "quiz/run/scoring.h"

namespace quill {

using namespace quiz_window;

void QuizRun::RunTest() {
  if (const MessageCode refusal = Refusal(); refusal != 0) {
    messages_.ReportMessage(refusal);
    return;
  }
  shuffle_.ShuffleOrder(state_);
  signIn_.SignIn();
  ShowQuizWindow();
  if (kind_ == RunKind::kPractice) {
    Practise();
    return;
  }
  Tally tally;
  // What was asked and answered, for the answers log.
  AnswersRecord answers;
  if (const std::optional<KeptRun> kept = AskQuestions(answers, tally)) FinishQuiz(*kept, tally);
}

MessageCode QuizRun::Refusal() {
  if (!state_.testLoaded) return msg::kNoFileOpened;
  // An empty test has nothing to ask and no score to log.
  if (state_.entryCount <= 0) return msg::kNoQuestions;
  // In a class install the program may read a graded test that the student
  // may not: practice, which shows the key, is given only of the tests the
  // teacher lists, and nothing of any other is shown.
  if (kind_ == RunKind::kPractice && process_.Privileged() &&
      !PracticeListed(files_, state_.testBaseName.view()))
    return msg::kPracticeNotAllowed;
  // No student answers a whole test for a score that cannot be kept; a
  // practice keeps no score.
  if (kind_ == RunKind::kTest)
    return MessagesFor(Error::At(ErrorSite::kLogsCheck, runLogs_.CheckWritable())).first;
  return 0;
}

void QuizRun::ShowQuizWindow() {
  const CountedString<25> firstName(FirstWord(state_.studentName));  // cut to 25
  const ColourScheme& s = screen_.scheme();
  windows_.OpenWindow(kQuizWindow);
  screen_.PutAt(4, 6, s.attrText, firstName.view());
  screen_.PutAt(4 + static_cast<int>(firstName.length()), 6, s.attrText, ", your score thus far is");
  ShowScore(0, 0);
  screen_.PutAt(10, 7, s.attrText, "right out of");
  screen_.PutAt(50, 7, s.attrText, "% SCORE:");
  for (int j = 0; j < 4; ++j) {
    const char label[] = {static_cast<char>('1' + j), '.'};
    screen_.PutAt(8, kFirstChoiceRow + j, s.attrText, std::string_view(label, 2));
  }
  screen_.PutAt(8, 16, s.attrText, "Correct answer is?");
}

std::optional<KeptRun> QuizRun::AskQuestions(AnswersRecord& answers, Tally& tally) {
  // The run is kept in the logs as soon as its last answer is judged,
  // before the verdict, the rating and the warning: no way of ending the
  // process from there on, a SIGKILL included, dodges the score. What the
  // keeping gave is shown where it always was, after the rating's pause.
  //
  // Until then the end of the process is held, so that a run left during a
  // question, by Esc or by a signal or hang-up that then reads as Esc,
  // leaves its trace in the answers log before the process ends.
  KeptRun kept;
  process_.HoldEnd();
  for (int i = 1; i <= state_.entryCount; ++i) {
    const std::int16_t number = state_.questionOrder[static_cast<std::size_t>(i - 1)];
    const QuizEntry entry = state_.entryTable()[static_cast<std::size_t>(number - 1)];
    ++tally.asked;
    const std::uint8_t answer = AskEntry(entry);
    if (answer == 0) {
      ReportKept(KeepRun(answers, RunKind::kAbandoned, tally.right, tally.asked - 1));
      process_.ReleaseEnd();
      return std::nullopt;
    }
    answers.answers[static_cast<std::size_t>(i - 1)] = {static_cast<std::uint8_t>(number), answer};
    if (IsRight(entry, answer)) ++tally.right;
    if (i == state_.entryCount) {
      kept = KeepRun(answers, RunKind::kTest, tally.right, tally.asked);
      process_.ReleaseEnd();
    }
    ShowVerdict(entry, answer);
    console_.Pause(kVerdictMs);
    ClearVerdict();
    ShowScore(tally.right, tally.asked);
  }
  return kept;
}

void QuizRun::FinishQuiz(const KeptRun& kept, const Tally& tally) {
  if (ShowRating(tally.right, tally.asked) <= kPoorScoreLimit) WarnOfPoorScore();
  console_.Pause(kRatingMs);
  ReportKept(kept);
  windows_.CloseWindow(kQuizWindow);
}

void QuizRun::WarnOfPoorScore() {
  messages_.WrongTone();
  console_.Pause(kWarningGapMs);
  messages_.WrongTone();
  messages_.ReportMessage(msg::kPoorScore);
}

int QuizRun::ShowRating(int rightCount, int askedCount) {
  int whole = WholePercentage(rightCount, askedCount);
  windows_.ClearRows(8, 15);
  screen_.PutAt(12, kRatingRow, screen_.scheme().attrText, "This score qualifies you as a");
  screen_.PutAt(42, kRatingRow, kRatingAttr, RatingFor(whole).view());
  screen_.SetFocus(12, kRatingRow);
  return whole;
}

void QuizRun::ShowEntry(const QuizEntry& entry) {
  // Blank the fields first so that nothing of a longer earlier text stays.
  const std::uint8_t text = screen_.scheme().attrText;
  screen_.PutAt(kQuestionColumn, kQuestionRow, text, PadRight("", kQuestionWidth).view());
  for (int j = 0; j < 4; ++j)
    screen_.PutAt(kChoiceColumn, kFirstChoiceRow + j, text, PadRight("", kChoiceWidth).view());

  screen_.PutAt(kQuestionColumn, kQuestionRow, kEntryAttr, entry.question.view());
  for (int j = 0; j < 4; ++j)
    screen_.PutAt(kChoiceColumn, kFirstChoiceRow + j, kEntryAttr,
                  entry.choices[static_cast<std::size_t>(j)].view());
  screen_.SetFocus(kQuestionColumn, kQuestionRow);
}

std::uint8_t QuizRun::AskEntry(const QuizEntry& entry) {
  ShowEntry(entry);
  std::uint8_t answer = ReadAnswer();
  if (answer == 0) windows_.CloseWindow(kQuizWindow);
  return answer;
}

bool QuizRun::ShowVerdict(const QuizEntry& entry, std::uint8_t answer) {
  const bool right = IsRight(entry, answer);
  if (right) {
    screen_.PutAt(kVerdictColumn, kVerdictRow, kVerdictAttr, "  CORRECT!  ");
    screen_.SetFocus(kVerdictColumn, kVerdictRow);
  } else {
    messages_.WrongTone();
    screen_.PutAt(kVerdictColumn, kVerdictRow, kVerdictAttr, "   WRONG!   ");
    screen_.SetFocus(kVerdictColumn, kVerdictRow);
    messages_.WrongTone();
  }
  return right;
}

void QuizRun::ClearVerdict() {
  screen_.PutAt(kVerdictColumn, kVerdictRow, screen_.scheme().attrText, "            ");
}

bool QuizRun::IsRight(const QuizEntry& entry, std::uint8_t answer) {
  const char keyText[] = {static_cast<char>(answer)};
  return entry.answer == std::string_view(keyText, 1);
}

std::uint8_t QuizRun::ReadAnswer() {
  for (;;) {
    // Keys are taken as the PC keyboard's raw codes: a named key is judged
    // by its scan code, so Alt+N (31h) answers 1 and one of 1Bh leaves.
    const std::uint8_t code = console_.ReadKey().pcCode();
    if (code >= '1' && code <= '4') return code;
    if (code == key::kEsc) return 0;
  }
}

void QuizRun::ShowScore(int rightCount, int askedCount) {
  const std::uint8_t emphasis = screen_.scheme().attrEmphasis;
  screen_.PutAt(4, 7, emphasis, CountText(rightCount).view());
  screen_.PutAt(23, 7, emphasis, CountText(askedCount).view());
  screen_.PutAt(60, 7, emphasis, ScoreText(rightCount, askedCount).view());
}

}  // namespace quill
