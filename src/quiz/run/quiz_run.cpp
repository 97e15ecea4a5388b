#include "quiz/run/quiz_run.h"

#include "quiz/run/practice_list.h"
#include "quiz/run/quiz_window.h"
#include "quiz/run/scoring.h"

namespace quill {

using namespace quiz_window;

void QuizRun::RunTest() {
  if (!state_.testLoaded) {
    messages_.ReportMessage(msg::kNoFileOpened);
    return;
  }
  // An empty test has nothing to ask and no score to log.
  if (state_.entryCount <= 0) {
    messages_.ReportMessage(msg::kNoQuestions);
    return;
  }
  // In a class install the program may read a graded test that the student
  // may not: practice, which shows the key, is given only of the tests the
  // teacher lists, and nothing of any other is shown.
  if (kind_ == RunKind::kPractice && process_.Privileged() &&
      !PracticeListed(files_, state_.testBaseName.view())) {
    messages_.ReportMessage(msg::kPracticeNotAllowed);
    return;
  }
  // No student answers a whole test for a score that cannot be kept; a
  // practice keeps no score.
  if (kind_ == RunKind::kTest && messages_.Report(Error::At(ErrorSite::kLogsCheck, runLogs.CheckWritable())))
    return;
  shuffle.ShuffleOrder(state_);
  signIn.SignIn();
  CountedString<25> firstName(FirstWord(state_.studentName));  // cut to 25
  int rightCount = 0;
  int askedCount = 0;
  // What was asked and answered, for the answers log.
  AnswersRecord answers;

  const ColourScheme& s = screen_.scheme();
  windows_.OpenWindow(kQuizWindow);
  screen_.PutAt(4, 6, s.attrText, firstName.view());
  screen_.PutAt(4 + static_cast<int>(firstName.length()), 6, s.attrText, ", your score thus far is");
  ShowScore(rightCount, askedCount);
  screen_.PutAt(10, 7, s.attrText, "right out of");
  screen_.PutAt(50, 7, s.attrText, "% SCORE:");
  for (int j = 0; j < 4; ++j) {
    const char label[] = {static_cast<char>('1' + j), '.'};
    screen_.PutAt(8, kFirstChoiceRow + j, s.attrText, std::string_view(label, 2));
  }
  screen_.PutAt(8, 16, s.attrText, "Correct answer is?");
  if (kind_ == RunKind::kPractice) {
    screen_.PutAt(kPracticeColumn, 6, s.attrEmphasis, "PRACTICE");
    Practise();
    return;
  }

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
    const QuizEntry& entry = state_.entryTable()[static_cast<std::size_t>(state_.questionOrder[i - 1] - 1)];
    ++askedCount;
    std::uint8_t answer = AskEntry(entry);
    if (answer == 0) {
      ReportKept(KeepRun(answers, RunKind::kAbandoned, rightCount, askedCount - 1));
      process_.ReleaseEnd();
      return;
    }
    answers.answers[static_cast<std::size_t>(i - 1)] = {
        static_cast<std::uint8_t>(state_.questionOrder[i - 1]), answer};
    if (IsRight(entry, answer)) ++rightCount;
    if (i == state_.entryCount) {
      kept = KeepRun(answers, RunKind::kTest, rightCount, askedCount);
      process_.ReleaseEnd();
    }
    ShowVerdict(entry, answer);
    console_.Pause(kVerdictMs);
    screen_.PutAt(kVerdictColumn, kVerdictRow, s.attrText, "            ");
    ShowScore(rightCount, askedCount);
  }

  int whole = ShowRating(rightCount, askedCount);
  if (whole <= kPoorScoreLimit) {
    messages_.WrongTone();
    console_.Pause(kWarningGapMs);
    messages_.WrongTone();
    messages_.ReportMessage(msg::kPoorScore);
  }
  console_.Pause(kRatingMs);
  ReportKept(kept);
  windows_.CloseWindow(kQuizWindow);
}

KeptRun QuizRun::KeepRun(AnswersRecord& answers, RunKind kind, int rightCount, int askedCount) {
  answers.SetFinished(clock_.UtcNow());
  answers.kind = kind;
  answers.name = state_.studentName;
  answers.testName = state_.testBaseName;
  answers.testCrc = state_.testFileCrc;
  answers.askedCount = static_cast<std::uint8_t>(askedCount);
  answers.rightCount = static_cast<std::uint8_t>(rightCount);
  ScoreRecord record;
  record.name = state_.studentName;
  record.testName = state_.testBaseName;
  record.kind = CountedString<4>(kTestScoreKind);
  record.score = ScoreText(rightCount, askedCount);
  return runLogs.Keep(kind == RunKind::kTest ? &record : nullptr, answers);
}

IoResult QuizRun::AppendScore(const ScoreRecord& record) {
  const AppendResult result = scoreLog.Write(record);
  ReportKept({result, io::kOk});
  return result.append != io::kOk ? result.append : result.close;
}

void QuizRun::ReportKept(const KeptRun& kept) {
  messages_.Report(Error::At(ErrorSite::kScoreLog, kept.score.append));
  messages_.Report(Error::At(ErrorSite::kScoreLog, kept.score.close));
  messages_.Report(Error::At(ErrorSite::kAnswersLog, kept.answers));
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

bool QuizRun::IsRight(const QuizEntry& entry, std::uint8_t answer) {
  const int chosen = ChoiceOfKey(answer);
  return chosen != 0 && chosen == entry.RightChoice();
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
