/*
 * Sends a sink's output straight to a file descriptor, which it borrows and does not close.
 */
#pragma once

#include <span>

#include "platform/host/output_sink.h"
#include "platform/write_all.h"

namespace quill {

class FdSink final : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::span<const char> bytes) override { WriteAll(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace quill
