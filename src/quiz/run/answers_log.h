#pragma once

#include "platform/class_file_names.h"
#include "platform/platform.h"
#include "quiz/run/answers_record.h"

namespace quill {

// Appends one answers record per finished run to QUILL.ANS, but only when
// the teacher has made that file: without it nothing happens. The append
// is the score log's (AppendRecord). It shows nothing: its result goes
// back to the Test command, which tells the student.
class AnswersLog {
 public:
  AnswersLog(Files& files, Console& console) : files_(files), console_(console) {}

  // The first failure's I/O result; kOk when the record is on disk or
  // there is no log.
  IoResult Write(const AnswersRecord& record);
  // 101 when the log exists and its next record would not fit under the
  // file-size limit, as the write would fail; otherwise 0 (a log that
  // cannot be opened is told of after the run, as always).
  IoResult CheckRoom();

 private:
  Files& files_;
  Console& console_;
};

}  // namespace quill
