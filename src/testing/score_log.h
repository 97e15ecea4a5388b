#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "testing/score_record.h"

namespace quill {

// Appends one score record per finished test to QUILL.SCR, which must
// already exist. Several copies of the program may share the log: the
// move to its end and the write are made under an exclusive lock, and the
// record is on disk before the lock goes.
class ScoreLog {
 public:
  static constexpr std::string_view kFileName = "QUILL.SCR";

  ScoreLog(Files& files, Messages& messages) : files_(files), messages_(messages) {}

  // Writes the record at the end of the log, counted in whole records.
  // Every failure is reported and ends the append; returns the first
  // failure's I/O result, 0 when the record is on disk.
  IoResult Append(const ScoreRecord& record);

 private:
  Files& files_;
  Messages& messages_;
};

}  // namespace quill
