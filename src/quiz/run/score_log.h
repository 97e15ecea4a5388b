#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "quiz/run/record_append.h"
#include "quiz/run/score_record.h"

namespace quill {

// Appends one score record per finished test to QUILL.SCR, which must
// already exist, as AppendRecord does: safe for several copies of the
// program at once. A lock held by another copy longer than a few seconds
// means the record is not written and the student is told (33).
class ScoreLog {
 public:
  static constexpr std::string_view kFileName = "QUILL.SCR";
  static constexpr int kLockWaitMs = quill::kLockWaitMs;

  ScoreLog(Files& files, Console& console, Messages& messages)
      : files_(files), console_(console), messages_(messages) {}

  // Writes the record at the end of the log, counted in whole records.
  // Every failure is reported and ends the append; returns the first
  // failure's I/O result, 0 when the record is on disk.
  IoResult Append(const ScoreRecord& record);
  // The append alone, showing nothing: a failed open as the append's
  // result.
  AppendResult Write(const ScoreRecord& record);
  // Shows the failures of a Write, as Append does.
  void Report(const AppendResult& result);

  // Whether the log can be opened for the append now and the next record
  // fits under the file-size limit (101 when not, as the write would
  // fail): opens it and closes it again, changing nothing; the I/O result
  // of the first failure.
  IoResult CheckWritable();

 private:
  Files& files_;
  Console& console_;
  Messages& messages_;
};

}  // namespace quill
