#include "testing/score_log.h"

#include <array>

namespace quill {

namespace {
constexpr std::int64_t kRecordSize = static_cast<std::int64_t>(ScoreRecord::kSize);
}  // namespace

IoResult ScoreLog::Append(const ScoreRecord& record) {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, FileAccess::kReadWrite, file); messages_.ReportMessage(opened))
    return opened;

  std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
  record.Write(bytes);
  // The size is taken under the lock, so no other copy can write between
  // it and this record.
  std::int64_t size = 0;
  IoResult result = LockWaiting(file);
  if (result == io::kOk) result = files_.Size(file, size);
  if (result == io::kOk) result = files_.Seek(file, size / kRecordSize * kRecordSize);
  if (result == io::kOk) result = files_.Write(file, bytes);
  if (result == io::kOk) result = files_.Flush(file);
  messages_.ReportMessage(result);
  const IoResult closed = files_.Close(file);
  messages_.ReportMessage(closed);
  return result != io::kOk ? result : closed;
}

IoResult ScoreLog::CheckWritable() {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, FileAccess::kReadWrite, file); opened != io::kOk)
    return opened;
  return files_.Close(file);
}

IoResult ScoreLog::LockWaiting(FileHandle file) {
  for (int waited = 0;; waited += kLockRetryMs) {
    IoResult result = files_.TryLock(file);
    if (result != io::kLockViolation || waited >= kLockWaitMs) return result;
    // Keys typed meanwhile answer no prompt and are dropped; a keyboard
    // break among them ends the program as it does anywhere.
    while (console_.KeyReady()) console_.ReadKey();
    console_.Pause(kLockRetryMs);
  }
}

}  // namespace quill
