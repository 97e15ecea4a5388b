#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/speaker.h"

namespace quill {

struct AlsaLibrary;

// Plays tones through an ALSA playback device (PipeWire and PulseAudio
// serve ALSA clients too). The device is opened at the first On and kept;
// a thread feeds it in periods of a few milliseconds, so a tone starts and
// stops within about 20 ms of the call. When the device cannot be opened,
// or fails later, every On rings the bell instead, silently and at once.
// Built only where ALSA is available (QUILL_HAVE_ALSA).
class AlsaSpeaker final : public Speaker {
 public:
  AlsaSpeaker(std::string device, std::function<void()> ringBell);
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void On(int hertz) override;
  void Off() override;

 private:
  class Stream;

  std::string device_;
  std::function<void()> ringBell_;
  bool opened_ = false;  // whether the device has been tried
  std::unique_ptr<AlsaLibrary> alsa_;
  std::unique_ptr<Stream> stream_;  // last: it uses the library
};

}  // namespace quill
