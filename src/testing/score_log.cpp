/*
 * Each call opens the score log anew: Append hands the open file to AppendRecord and shows what
 * failed, while CheckWritable only opens and closes it and leaves the result to its caller.
 */
#include "testing/score_log.h"

#include <array>

namespace quill {

IoResult ScoreLog::Append(const ScoreRecord& record) {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, FileAccess::kReadWrite, file); messages_.ReportMessage(opened))
    return opened;

  std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
  record.Write(bytes);
  const AppendResult result = AppendRecord(files_, console_, file, bytes);
  // Both results are shown, though only one is returned.
  messages_.ReportMessage(result.append);
  messages_.ReportMessage(result.close);
  return result.append != io::kOk ? result.append : result.close;
}

IoResult ScoreLog::CheckWritable() {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, FileAccess::kReadWrite, file); opened != io::kOk)
    return opened;
  return files_.Close(file);
}

}  // namespace quill
