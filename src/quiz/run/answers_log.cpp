/*
 * Opens the answers log to append one record or to check that one would fit, and treats a log that
 * is not there as success.
 */
#include "quiz/run/answers_log.h"

#include <array>

#include "quiz/run/record_append.h"

namespace quill {

IoResult AnswersLog::Write(const AnswersRecord& record) {
  FileHandle file = -1;
  IoResult result = files_.Open(kAnswersLogName, FileAccess::kReadWrite, file);
  if (result == io::kFileNotFound) return io::kOk;  // the teacher keeps no answers log
  if (result == io::kOk) {
    std::array<std::uint8_t, AnswersRecord::kSize> bytes{};
    record.Write(bytes);
    const AppendResult appended = AppendRecord(files_, console_, file, bytes);
    // A failed append is reported ahead of a failed close, as the earlier of the two.
    result = appended.append != io::kOk ? appended.append : appended.close;
  }
  return result;
}

IoResult AnswersLog::CheckRoom() {
  FileHandle file = -1;
  if (files_.Open(kAnswersLogName, FileAccess::kReadWrite, file) != io::kOk) return io::kOk;
  // The quill:: is needed: inside the class the plain name finds this method, not the free
  // function.
  IoResult room = quill::CheckRoom(files_, file, AnswersRecord::kSize);
  files_.Close(file);
  return room;
}

}  // namespace quill
