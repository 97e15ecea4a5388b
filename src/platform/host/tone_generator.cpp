#include "platform/host/tone_generator.h"

#include <algorithm>

namespace quill {
namespace {

// The integral of the square wave (+1 in the first half of the cycle, -1 in
// the second) from the start of the cycle to phase, in units of 2^-32.
std::int64_t SquareIntegral(std::uint32_t phase) {
  constexpr std::uint32_t kHalf = 0x80000000u;
  return phase < kHalf ? std::int64_t{phase} : (std::int64_t{1} << 32) - phase;
}

}  // namespace

ToneGenerator::ToneGenerator(int sampleRate, std::int16_t amplitude)
    : rate_(std::max(sampleRate, 1)), amplitude_(amplitude), fadeLength_(std::max(rate_ / 1000, 1)) {}

void ToneGenerator::Start(int hertz) {
  if (hertz <= 0) {
    Stop();
    return;
  }
  if (Idle()) phase_ = 0;
  const auto clamped = static_cast<std::uint64_t>(std::min(hertz, rate_ / 2));
  step_ = static_cast<std::uint32_t>((clamped << 32) / static_cast<std::uint64_t>(rate_));
  on_ = step_ != 0;
}

void ToneGenerator::Stop() { on_ = false; }

void ToneGenerator::Fill(std::span<std::int16_t> out) {
  for (auto& sample : out) {
    if (on_) {
      level_ = std::min(level_ + 1, fadeLength_);
    } else if (level_ > 0) {
      --level_;
    }
    if (level_ == 0) {
      sample = 0;
      continue;
    }
    const std::uint32_t next = phase_ + step_;  // wraps at the end of the cycle
    const std::int64_t area = SquareIntegral(next) - SquareIntegral(phase_);
    phase_ = next;
    sample = static_cast<std::int16_t>(amplitude_ * area * level_ / (std::int64_t{step_} * fadeLength_));
  }
}

}  // namespace quill
