/*
 * Keeps a WAV file in step with a clock: while recording, On and Off first render the time since
 * the last call with the tone in its old state, then switch the tone and rewrite the header.
 * written_ is both the place of the next sample in the file and the length recorded so far.
 * Samples go out before the header that counts them, so a process ending in between leaves a
 * header that describes only stored data. A failed write closes the file, after which On and Off
 * do nothing.
 */
#include "platform/host/wav_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>

namespace quill {
namespace {

constexpr std::uint64_t kHeaderBytes = 44;
// The RIFF size field is 32 bits wide and counts everything after itself.
constexpr std::uint64_t kMaxSamples = (0xFFFFFFFFull - (kHeaderBytes - 8)) / 2;

void Put16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}

std::array<std::uint8_t, kHeaderBytes> Header(std::uint64_t samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples * 2);
  std::array<std::uint8_t, kHeaderBytes> h{
      'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0,   0,   0, 0, 0, 0,
      0,   0,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
  // Counts what follows the first 8 bytes: 22050 samples make 44100 data bytes and 44136 here.
  Put32(&h[4], dataBytes + kHeaderBytes - 8);
  Put32(&h[16], 16);                           // fmt chunk size
  Put16(&h[20], 1);                            // PCM
  Put16(&h[22], 1);                            // mono
  Put32(&h[24], WavSpeaker::kSampleRate);      // samples per second
  Put32(&h[28], WavSpeaker::kSampleRate * 2);  // bytes per second
  Put16(&h[32], 2);                            // bytes per sample
  Put16(&h[34], 16);                           // bits per sample
  Put32(&h[40], dataBytes);
  return h;
}

// Writes at a given offset, so the header can be rewritten without disturbing where samples go. A
// short write continues from where it stopped; one of zero bytes is a failure, or the loop could
// spin.
bool WriteAll(int fd, const void* data, std::size_t bytes, std::uint64_t offset) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd, p, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

WavSpeaker::Clock WavSpeaker::SteadyClock() {
  return [] { return std::chrono::steady_clock::now().time_since_epoch(); };
}

// clock_ is declared before start_, so it is set by the time start_ calls it.
WavSpeaker::WavSpeaker(const std::string& path, Clock clock) : clock_(std::move(clock)), start_(clock_()) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ >= 0) WriteHeader();
}

WavSpeaker::~WavSpeaker() {
  Off();
  if (Recording()) ::close(fd_);
}

void WavSpeaker::On(int hertz) {
  if (hertz <= 0) return Off();
  if (!Recording()) return;
  CatchUp();
  tone_.Start(hertz);
  WriteHeader();
}

void WavSpeaker::Off() {
  if (!Recording()) return;
  CatchUp();
  tone_.Stop();
  // Asked after Stop, as a sounding tone would give kSounding; a full tone leaves 22 samples. They
  // run ahead of the clock, and CatchUp adds nothing until the time due passes written_.
  Render(tone_.SamplesToSilence());  // the fade, written now so the file ends whole
  WriteHeader();
}

void WavSpeaker::CatchUp() {
  const auto elapsed = std::max(clock_() - start_, std::chrono::nanoseconds{0});
  // Seconds and remainder are scaled apart because nanoseconds times 22050 would overflow 64 bits
  // after about ten days. 1.5 s gives 22050 + 11025 = 33075 samples.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto rest = static_cast<std::uint64_t>((elapsed - seconds).count());
  const std::uint64_t due =
      static_cast<std::uint64_t>(seconds.count()) * kSampleRate + rest * kSampleRate / 1'000'000'000;
  if (due > written_) Render(due - written_);
}

void WavSpeaker::Render(std::uint64_t samples) {
  // written_ never passes kMaxSamples, so the difference cannot wrap; at the limit nothing more is
  // added.
  samples = std::min(samples, kMaxSamples - written_);
  while (samples > 0 && Recording()) {
    if (tone_.Idle()) return AppendSilence(samples);
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(samples, buffer_.size()));
    const std::span<std::int16_t> chunk(buffer_.data(), n);
    tone_.Fill(chunk);
    Append(chunk);
    samples -= n;
  }
}

void WavSpeaker::Append(std::span<std::int16_t> samples) {
  if constexpr (std::endian::native == std::endian::big) {
    for (auto& s : samples) {
      const auto u = static_cast<std::uint16_t>(s);
      s = static_cast<std::int16_t>((u >> 8) | (u << 8));
    }
  }
  if (!WriteAll(fd_, samples.data(), samples.size_bytes(), kHeaderBytes + written_ * 2)) return Abandon();
  written_ += samples.size();
}

void WavSpeaker::AppendSilence(std::uint64_t samples) {
  // Growing the file fills it with zeros, which is silence.
  if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + (written_ + samples) * 2)) != 0) return Abandon();
  written_ += samples;
}

void WavSpeaker::WriteHeader() {
  const auto header = Header(written_);
  if (!WriteAll(fd_, header.data(), header.size(), 0)) return Abandon();
  described_ = written_;
}

// A recording that cannot be written is cut back to what its last header
// describes, and the speaker goes mute.
void WavSpeaker::Abandon() {
  if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + described_ * 2)) != 0) {
    // Nothing more can be done for the file.
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace quill
