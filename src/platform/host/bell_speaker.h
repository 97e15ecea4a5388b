#pragma once

#include "platform/host/speaker.h"

namespace quill {

// The speaker where no sound device can be had: the terminal's bell rings
// once for each tone.
class BellSpeaker final : public Speaker {
 public:
  explicit BellSpeaker(int terminalFd) : fd_(terminalFd) {}
  void On(int hertz) override;
  void Off() override {}

 private:
  int fd_;
};

}  // namespace quill
