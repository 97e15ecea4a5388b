#pragma once

#include <span>

#include "platform/host/output_sink.h"

namespace quill {

// Writes all of `bytes` to `fd`, going on after partial writes, signals and
// a full non-blocking descriptor. False if the descriptor fails for good.
bool WriteAll(int fd, std::span<const char> bytes);

class FdSink final : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::span<const char> bytes) override { WriteAll(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace quill
