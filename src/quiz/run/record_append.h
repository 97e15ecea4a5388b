#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace quill {

// What an append to a record log gave: the first failure of the append
// itself, and the close's result.
struct AppendResult {
  IoResult append = io::kOk;
  IoResult close = io::kOk;
};

// How long another copy's lock on a log is waited for, and how often it is
// tried meanwhile. Another copy holds it for a few milliseconds.
inline constexpr int kLockWaitMs = 5000;
inline constexpr int kLockRetryMs = 25;

// Takes the lock of an open log, trying again for up to `waitMs`: 33 when
// another holds it still. Keys typed meanwhile are dropped.
IoResult LockWaiting(Files& files, Console& console, FileHandle file, int waitMs);

// Where the next record goes in a log of `size` bytes: after its whole
// records, so that a torn record at the end is overwritten.
constexpr std::int64_t WholeRecordsEnd(std::int64_t size, std::size_t recordSize) {
  const auto whole = static_cast<std::int64_t>(recordSize);
  return size / whole * whole;
}

// Writes `record` at `at` in an open, locked log of `size` bytes and makes
// it durable. A write that fails having stored part of the record is
// undone: the log is cut back to `size`, under the lock.
IoResult WriteRecordAt(Files& files, FileHandle file, std::span<const std::uint8_t> record, std::int64_t at,
                       std::int64_t size);

// Adds one record at the end of an open record log and closes it. Several
// copies of the program may share the log: the move to its end and the
// write are made under an exclusive lock, the size counted in whole
// records (so a torn record at the end is overwritten), and the record is
// on disk before the lock goes with the close. A lock held longer than
// kLockWaitMs gives 33 and nothing is written; keys typed while waiting
// are dropped, and a keyboard break among them ends the program as
// anywhere. A write that fails having stored part of the record is undone:
// the log is cut back to its size before it, under the lock.
AppendResult AppendRecord(Files& files, Console& console, FileHandle file,
                          std::span<const std::uint8_t> record);

// Whether the next record of `recordSize` bytes fits in the open log under
// the process's file-size limit: 101, as the write would fail, when not.
IoResult CheckRoom(Files& files, FileHandle file, std::size_t recordSize);

}  // namespace quill
