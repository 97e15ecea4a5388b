/*
 * Appends a record to an open file under a lock that it waits for, and closes the file whatever
 * happened before. Append and close results are returned separately.
 */
#include "testing/record_append.h"

namespace quill {

namespace {

IoResult LockWaiting(Files& files, Console& console, FileHandle file) {
  for (int waited = 0;; waited += kLockRetryMs) {
    IoResult result = files.TryLock(file);
    // Only a lock violation is retried. With a pause of 100 and a limit of 250, the last try would
    // come after 300.
    if (result != io::kLockViolation || waited >= kLockWaitMs) return result;
    while (console.KeyReady()) console.ReadKey();
    console.Pause(kLockRetryMs);
  }
}

}  // namespace

AppendResult AppendRecord(Files& files, Console& console, FileHandle file,
                          std::span<const std::uint8_t> record) {
  // The record must not be empty, as its size is the divisor below.
  const auto recordSize = static_cast<std::int64_t>(record.size());
  // The size is taken under the lock, so no other copy can write between
  // it and this record.
  std::int64_t size = 0;
  AppendResult result;
  result.append = LockWaiting(files, console, file);
  if (result.append == io::kOk) result.append = files.Size(file, size);
  if (result.append == io::kOk) result.append = files.Seek(file, size / recordSize * recordSize);
  if (result.append == io::kOk) result.append = files.Write(file, record);
  if (result.append == io::kOk) result.append = files.Flush(file);
  result.close = files.Close(file);
  return result;
}

}  // namespace quill
