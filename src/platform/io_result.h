#pragma once

#include <cstdint>

namespace quill {

// What a file operation gave: kOk, otherwise the DOS error code or one of
// the short-transfer codes that says how it failed. It is a value of its
// own, not a message: only the message table (MessagesFor) turns it into
// what the student is told, and only a command shows it.
enum class IoResult : std::int16_t {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kLockViolation = 33,  // another program holds the lock
  kShortRead = 100,
  kShortWrite = 101,
  kDiskError = 102,
};

// The results by their short names: io::kOk, io::kFileNotFound, ...
namespace io {
using enum IoResult;
}  // namespace io

}  // namespace quill
