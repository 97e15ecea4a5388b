#pragma once

#include <span>

namespace quill {

// Where terminal output goes: the terminal, or a test's capture.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::span<const char> bytes) = 0;
};

}  // namespace quill
