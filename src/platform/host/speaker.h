#pragma once

namespace quill {

// The host's stand-in for the PC speaker: a tone from On to Off, at real
// time. Pauses happen outside it, in the console.
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void On(int hertz) = 0;
  virtual void Off() = 0;
};

}  // namespace quill
