#include "quiz/run/run_logs.h"

namespace quill {

KeptRun RunLogs::Keep(const ScoreRecord* score, const AnswersRecord& answers) {
  SpoolEntry entry;
  entry.hasScore = score != nullptr;
  if (score != nullptr) score->Write(entry.score);
  entry.hasAnswers = true;  // dropped at the merge where the teacher keeps no answers log
  answers.Write(entry.answers);
  if (spool_.Add(entry) == io::kOk) {
    // Durable, so kept, whatever the merge now manages.
    spool_.MergePending(kSpoolLockWaitMs);
    return {};
  }
  KeptRun kept;
  if (score != nullptr) kept.score = scoreLog_.Write(*score);
  // After the score, which never waits for it or suffers from its failure.
  kept.answers = answersLog_.Write(answers);
  return kept;
}

IoResult RunLogs::CheckWritable() {
  if (IoResult score = scoreLog_.CheckWritable(); score != io::kOk) return score;
  return answersLog_.CheckRoom();
}

}  // namespace quill
