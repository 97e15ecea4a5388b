// How a run is kept: its records filled, kept in the logs, and what that
// gave told once the Test command comes to it.

#include "quiz/run/quiz_run.h"
#include "quiz/run/scoring.h"

namespace quill {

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
  return runLogs_.Keep(kind == RunKind::kTest ? &record : nullptr, answers);
}

void QuizRun::ReportKept(const KeptRun& kept) {
  messages_.Report(Error::At(ErrorSite::kScoreLog, kept.score.append));
  messages_.Report(Error::At(ErrorSite::kScoreLog, kept.score.close));
  messages_.Report(Error::At(ErrorSite::kAnswersLog, kept.answers));
}

}  // namespace quill
