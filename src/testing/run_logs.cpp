#include "testing/run_logs.h"

namespace quill {

KeptRun RunLogs::Keep(const ScoreRecord* score, const AnswersRecord& answers) {
  KeptRun kept;
  if (score != nullptr) kept.score = scoreLog_.Write(*score);
  // After the score, which never waits for it or suffers from its failure.
  kept.answers = answersLog_.Write(answers);
  return kept;
}

void RunLogs::Report(const KeptRun& kept) {
  scoreLog_.Report(kept.score);
  answersLog_.Report(kept.answers);
}

IoResult RunLogs::CheckWritable() {
  if (IoResult score = scoreLog_.CheckWritable(); score != io::kOk) return score;
  return answersLog_.CheckRoom();
}

}  // namespace quill
