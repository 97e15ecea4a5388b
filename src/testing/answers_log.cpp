/*
 * Appends one fixed-size record to a log that must already exist, carrying the first I/O error
 * through the steps and reporting it once at the end.
 */
#include "testing/answers_log.h"

#include <array>

namespace quill {

namespace {
constexpr std::int32_t kRecordSize = static_cast<std::int32_t>(AnswersRecord::kSize);
}  // namespace

IoResult AnswersLog::Append(const AnswersRecord& record) {
  FileHandle file = -1;
  IoResult result = files_.Open(kFileName, file);
  if (result == io::kFileNotFound) return io::kOk;  // the teacher keeps no answers log
  if (result == io::kOk) {
    std::array<std::uint8_t, AnswersRecord::kSize> bytes{};
    record.Write(bytes);
    std::int32_t size = 0;
    // Locked before the size is read, so that the position computed from it still holds at the
    // write.
    result = files_.Lock(file);
    if (result == io::kOk) result = files_.Size(file, size);
    // Rounds down to a whole record: were records 64 bytes, a size of 150 would give 128,
    // overwriting a partial tail.
    if (result == io::kOk) result = files_.Seek(file, size / kRecordSize * kRecordSize);
    if (result == io::kOk) result = files_.Write(file, bytes);
    if (result == io::kOk) result = files_.Flush(file);
    const IoResult closed = files_.Close(file);
    if (result == io::kOk) result = closed;
  }
  // The I/O code alone would not say which file failed.
  if (result != io::kOk) messages_.ReportMessage(msg::kAnswersNotSaved);
  return result;
}

}  // namespace quill
