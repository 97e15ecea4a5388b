#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "testing/answers_log.h"
#include "testing/score_log.h"

namespace quill {

// What keeping one run in the logs gave, to be shown later: the score
// log's append and close, and the answers log's first failure.
struct KeptRun {
  AppendResult score;
  IoResult answers = io::kOk;
};

// The two logs of a finished run, kept at once and reported later: the
// run is on disk as soon as its last answer is judged, while what the
// student is told of it comes where it always has, after the rating.
class RunLogs {
 public:
  RunLogs(ScoreLog& scoreLog, AnswersLog& answersLog) : scoreLog_(scoreLog), answersLog_(answersLog) {}

  // Appends the score record (when given) and then the answers record to
  // their logs, showing nothing.
  KeptRun Keep(const ScoreRecord* score, const AnswersRecord& answers);
  // Shows each failure of Keep as the logs' own appends would have.
  void Report(const KeptRun& kept);
  // Before a test: whether both logs can take its records now (the score
  // log open for writing, each next record under the file-size limit).
  // The I/O result of the first failure, to be shown before the sign-in.
  IoResult CheckWritable();

 private:
  ScoreLog& scoreLog_;
  AnswersLog& answersLog_;
};

}  // namespace quill
