#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace quill {

// A square wave, the sound of a PC speaker, rendered as 16-bit samples into
// the caller's buffer. The phase runs on across calls and across changes of
// frequency, and a tone fades in and out over one millisecond, so neither
// edge clicks. Each sample is the mean of the wave over its own interval,
// which keeps the edges where they belong between samples.
class ToneGenerator {
 public:
  static constexpr std::int16_t kDefaultAmplitude = 8000;
  static constexpr std::size_t kSounding = std::numeric_limits<std::size_t>::max();

  explicit ToneGenerator(int sampleRate, std::int16_t amplitude = kDefaultAmplitude);

  // Sounds hertz from the next sample on; a sounding tone changes pitch
  // without a break in its phase. Frequencies above half the sample rate
  // are held there; zero or less stops the tone.
  void Start(int hertz);
  // Fades the tone out; the generator is idle once the fade is done.
  void Stop();

  bool Idle() const { return !on_ && level_ == 0; }
  // Samples still to come before the generator is idle: kSounding while a
  // tone is on, the rest of the fade after Stop, 0 when idle.
  std::size_t SamplesToSilence() const { return on_ ? kSounding : static_cast<std::size_t>(level_); }

  void Fill(std::span<std::int16_t> out);

  int sampleRate() const { return rate_; }

 private:
  int rate_;
  std::int64_t amplitude_;
  int fadeLength_;  // samples, one millisecond
  int level_ = 0;   // 0 to fadeLength_
  bool on_ = false;
  std::uint32_t phase_ = 0;  // position in the cycle, in units of 2^-32
  std::uint32_t step_ = 0;   // phase advance per sample
};

}  // namespace quill
