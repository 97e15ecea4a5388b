#pragma once

#include <cstdint>

namespace quill {

// The code every file operation leaves: 0 for success, otherwise a DOS
// error code or one of the short-transfer codes. Message codes share the
// number space, so an I/O result can be reported as it is.
using IoResult = std::int16_t;

namespace io {
inline constexpr IoResult kOk = 0;
inline constexpr IoResult kFileNotFound = 2;
inline constexpr IoResult kPathNotFound = 3;
inline constexpr IoResult kTooManyOpenFiles = 4;
inline constexpr IoResult kAccessDenied = 5;
inline constexpr IoResult kInvalidHandle = 6;
inline constexpr IoResult kLockViolation = 33;  // another program holds the lock
inline constexpr IoResult kShortRead = 100;
inline constexpr IoResult kShortWrite = 101;
inline constexpr IoResult kDiskError = 102;
}  // namespace io

}  // namespace quill
