/*
 * Adds one score record to the log, or tries out beforehand whether that could work, each starting
 * with the same open.
 */
#include "quiz/run/score_log.h"

#include <array>

namespace quill {

AppendResult ScoreLog::Write(const ScoreRecord& record) {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kScoreLogName, FileAccess::kReadWrite, file); opened != io::kOk)
    return {opened, io::kOk};
  std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
  record.Write(bytes);
  return AppendRecord(files_, console_, file, bytes);
}

IoResult ScoreLog::CheckWritable() {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kScoreLogName, FileAccess::kReadWrite, file); opened != io::kOk)
    return opened;
  IoResult room = CheckRoom(files_, file, ScoreRecord::kSize);
  // Closed before either result is looked at, so a failed room check leaves no handle open.
  IoResult closed = files_.Close(file);
  return room != io::kOk ? room : closed;
}

}  // namespace quill
