#include "quiz/run/record_append.h"

namespace quill {

IoResult LockWaiting(Files& files, Console& console, FileHandle file, int waitMs) {
  for (int waited = 0;; waited += kLockRetryMs) {
    IoResult result = files.TryLock(file);
    if (result != io::kLockViolation || waited >= waitMs) return result;
    while (console.KeyReady()) console.ReadKey();
    console.Pause(kLockRetryMs);
  }
}

IoResult WriteRecordAt(Files& files, FileHandle file, std::span<const std::uint8_t> record, std::int64_t at,
                       std::int64_t size) {
  IoResult result = files.Seek(file, at);
  if (result == io::kOk) {
    result = files.Write(file, record);
    // A write that stored part of the record (a full disk, a file-size
    // limit) is taken back while the lock is still held, so that no log is
    // left torn by this program for its readers to find.
    if (result != io::kOk && files.Truncate(file, size) == io::kOk) files.Flush(file);
  }
  if (result == io::kOk) result = files.Flush(file);
  return result;
}

AppendResult AppendRecord(Files& files, Console& console, FileHandle file,
                          std::span<const std::uint8_t> record) {
  // The size is taken under the lock, so no other copy can write between
  // it and this record.
  std::int64_t size = 0;
  AppendResult result;
  result.append = LockWaiting(files, console, file, kLockWaitMs);
  if (result.append == io::kOk) result.append = files.Size(file, size);
  if (result.append == io::kOk)
    result.append = WriteRecordAt(files, file, record, WholeRecordsEnd(size, record.size()), size);
  result.close = files.Close(file);
  return result;
}

IoResult CheckRoom(Files& files, FileHandle file, std::size_t recordSize) {
  std::int64_t size = 0;
  if (IoResult result = files.Size(file, size); result != io::kOk) return result;
  // The next record goes at the end counted in whole records.
  if (WholeRecordsEnd(size, recordSize) + static_cast<std::int64_t>(recordSize) > files.FileSizeLimit())
    return io::kShortWrite;
  return io::kOk;
}

}  // namespace quill
