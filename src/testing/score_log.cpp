#include "testing/score_log.h"

#include <array>

namespace quill {

namespace {
constexpr std::int32_t kRecordSize = static_cast<std::int32_t>(ScoreRecord::kSize);
}  // namespace

IoResult ScoreLog::Append(const ScoreRecord& record) {
  FileHandle file = -1;
  if (IoResult opened = files_.Open(kFileName, file); messages_.ReportMessage(opened)) return opened;

  std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
  record.Write(bytes);
  // The size is taken under the lock, so no other copy can write between
  // it and this record.
  std::int32_t size = 0;
  IoResult result = files_.Lock(file);
  if (result == io::kOk) result = files_.Size(file, size);
  if (result == io::kOk) result = files_.Seek(file, size / kRecordSize * kRecordSize);
  if (result == io::kOk) result = files_.Write(file, bytes);
  if (result == io::kOk) result = files_.Flush(file);
  messages_.ReportMessage(result);
  const IoResult closed = files_.Close(file);
  messages_.ReportMessage(closed);
  return result != io::kOk ? result : closed;
}

}  // namespace quill
