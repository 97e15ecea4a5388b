#pragma once

#include "platform/class_file_names.h"
#include "platform/platform.h"
#include "quiz/run/record_append.h"
#include "quiz/run/score_record.h"

namespace quill {

// Appends one score record per finished test to QUILL.SCR, which must
// already exist, as AppendRecord does: safe for several copies of the
// program at once. A lock held by another copy longer than a few seconds
// means the record is not written (33). It shows nothing: what it gives
// goes back to the Test command, which tells the student.
class ScoreLog {
 public:
  static constexpr int kLockWaitMs = quill::kLockWaitMs;

  ScoreLog(Files& files, Console& console) : files_(files), console_(console) {}

  // Writes the record at the end of the log, counted in whole records; a
  // failure ends the append. A failed open is the append's result.
  AppendResult Write(const ScoreRecord& record);

  // Whether the log can be opened for the append now and the next record
  // fits under the file-size limit (101 when not, as the write would
  // fail): opens it and closes it again, changing nothing; the I/O result
  // of the first failure.
  IoResult CheckWritable();

 private:
  Files& files_;
  Console& console_;
};

}  // namespace quill
