#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/host/speaker.h"
#include "platform/host/tone_generator.h"

namespace quill {

// Writes what the speaker would play to a WAV file (mono, 16-bit PCM,
// 22050 Hz) and plays nothing. The recording starts when the speaker is
// made and holds the silence between tones at its real length. The header
// is brought up to date at every On and Off, so the file is whole whenever
// the process ends. A file that cannot be created leaves the speaker mute.
class WavSpeaker final : public Speaker {
 public:
  // Time since any fixed moment, never going back.
  using Clock = std::function<std::chrono::nanoseconds()>;
  static constexpr int kSampleRate = 22050;

  static Clock SteadyClock();

  explicit WavSpeaker(const std::string& path, Clock clock = SteadyClock());
  ~WavSpeaker() override;
  WavSpeaker(const WavSpeaker&) = delete;
  WavSpeaker& operator=(const WavSpeaker&) = delete;

  void On(int hertz) override;
  void Off() override;

  bool Recording() const { return fd_ >= 0; }

 private:
  // Renders the recording up to the present moment.
  void CatchUp();
  void Render(std::uint64_t samples);
  void Append(std::span<std::int16_t> samples);
  void AppendSilence(std::uint64_t samples);
  void WriteHeader();
  void Abandon();

  int fd_ = -1;
  Clock clock_;
  std::chrono::nanoseconds start_;
  std::uint64_t written_ = 0;    // samples in the data chunk
  std::uint64_t described_ = 0;  // samples the header on disk counts
  ToneGenerator tone_{kSampleRate};
  std::array<std::int16_t, 2048> buffer_{};
};

}  // namespace quill
