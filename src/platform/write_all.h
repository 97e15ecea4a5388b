#pragma once

#include <span>

namespace quill {

// Writes all of `bytes` to `fd`, going on after partial writes and signals,
// and waiting on a full non-blocking descriptor until it takes more. 0 when
// all is written; else the errno of the write that failed for good, EIO for
// one that took nothing. Safe in a signal handler: write and poll only.
int WriteAll(int fd, std::span<const char> bytes);

}  // namespace quill
