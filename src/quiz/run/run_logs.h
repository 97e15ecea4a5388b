#pragma once

#include "platform/platform.h"
#include "quiz/run/answers_log.h"
#include "quiz/run/run_spool.h"
#include "quiz/run/score_log.h"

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
//
// Where the folder has the spool QUILL.SPL (a class folder does), the run
// goes through it (see RunSpool), so that no other copy of the program,
// stopped or slowed while it holds a log's lock, can cost this run its
// record. Without it, or when the spool cannot take the run, each record
// is appended to its log directly, waiting for the lock as long as ever.
class RunLogs {
 public:
  RunLogs(Files& files, Console& console)
      : spool_(files, console), scoreLog_(files, console), answersLog_(files, console) {}

  // Keeps the score record (when given) and the answers record in their
  // logs, showing nothing.
  KeptRun Keep(const ScoreRecord* score, const AnswersRecord& answers);
  // Before a test: whether both logs can take its records now (the score
  // log open for writing, each next record under the file-size limit).
  // The I/O result of the first failure, to be shown before the sign-in.
  IoResult CheckWritable();

 private:
  RunSpool spool_;
  ScoreLog scoreLog_;
  AnswersLog answersLog_;
};

}  // namespace quill
