#pragma once

#include "messages/messages.h"
#include "platform/platform.h"
#include "quiz/run/answers_record.h"

namespace quill {

// Appends one answers record per finished run to QUILL.ANS, but only when
// the teacher has made that file: without it nothing happens. The append
// is the score log's (AppendRecord).
class AnswersLog {
 public:
  static constexpr std::string_view kFileName = "QUILL.ANS";

  AnswersLog(Files& files, Console& console, Messages& messages)
      : files_(files), console_(console), messages_(messages) {}

  // Any failure but a missing log is reported with the one message that
  // the answers could not be saved. Returns the first failure's I/O
  // result; 0 when the record is on disk or there is no log.
  IoResult Append(const AnswersRecord& record);
  // The append alone, showing nothing; its result as Append's.
  IoResult Write(const AnswersRecord& record);
  // Shows the failure of a Write, as Append does.
  void Report(IoResult result);
  // 101 when the log exists and its next record would not fit under the
  // file-size limit, as the write would fail; otherwise 0 (a log that
  // cannot be opened is told of after the run, as always).
  IoResult CheckRoom();

 private:
  Files& files_;
  Console& console_;
  Messages& messages_;
};

}  // namespace quill
