#include "quiz/run/score_log.h"

#include <array>

namespace quill {

IoResult ScoreLog::Append(const ScoreRecord& record) {
  const AppendResult result = Write(record);
  Report(result);
  return result.append != io::kOk ? result.append : result.close;
}

AppendResult ScoreLog::Write(const ScoreRecord& record) {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, FileAccess::kReadWrite, file); opened != io::kOk)
    return {opened, io::kOk};
  std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
  record.Write(bytes);
  return AppendRecord(files_, console_, file, bytes);
}

void ScoreLog::Report(const AppendResult& result) {
  messages_.Report(Error::At(ErrorSite::kScoreLog, result.append));
  messages_.Report(Error::At(ErrorSite::kScoreLog, result.close));
}

IoResult ScoreLog::CheckWritable() {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, FileAccess::kReadWrite, file); opened != io::kOk)
    return opened;
  IoResult room = CheckRoom(files_, file, ScoreRecord::kSize);
  IoResult closed = files_.Close(file);
  return room != io::kOk ? room : closed;
}

}  // namespace quill
