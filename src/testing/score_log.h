#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "testing/score_record.h"

namespace quill {

// Appends one score record per finished test to QUILL.SCR, which must
// already exist. Several copies of the program may share the log: the
// move to its end and the write are made under an exclusive lock, and the
// record is on disk before the lock goes. Another copy holds the lock for
// a few milliseconds; one that holds it longer is waited for a few seconds
// at most, with the keyboard break working, and then the record is not
// written and the student is told (33).
class ScoreLog {
 public:
  static constexpr std::string_view kFileName = "QUILL.SCR";

  // How long the lock is waited for, and how often it is tried meanwhile.
  static constexpr int kLockWaitMs = 5000;
  static constexpr int kLockRetryMs = 25;

  ScoreLog(Files& files, Console& console, Messages& messages)
      : files_(files), console_(console), messages_(messages) {}

  // Writes the record at the end of the log, counted in whole records.
  // Every failure is reported and ends the append; returns the first
  // failure's I/O result, 0 when the record is on disk.
  IoResult Append(const ScoreRecord& record);

  // Whether the log can be opened for the append now: opens it and closes
  // it again, changing nothing; the I/O result of the first failure.
  IoResult CheckWritable();

 private:
  // Takes the lock, waiting for it a bounded time.
  IoResult LockWaiting(FileHandle file);

  Files& files_;
  Console& console_;
  Messages& messages_;
};

}  // namespace quill
