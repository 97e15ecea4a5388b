#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill::wav {

struct WavFile {
  int sampleRate = 0;
  std::vector<std::int16_t> samples;
  double DurationMs() const {
    return sampleRate ? 1000.0 * static_cast<double>(samples.size()) / sampleRate : 0;
  }
};

// Reads a mono 16-bit PCM WAV file. Fails, saying why in *why, unless the
// RIFF size matches the file's length and the data chunk lies wholly
// inside it.
std::optional<WavFile> ReadWav(const std::string& path, std::string* why = nullptr);

struct Tone {
  double hertz;  // 0 when the sound is too short to have a pitch
  double startMs;
  double lengthMs;
};

// The tones in a recording, in order. A tone is a stretch of sound between
// silences, split where its pitch changes; the pitch comes from the
// rising zero crossings, the edges from where the sound rises above and
// falls below an eighth of the loudest sample.
std::vector<Tone> FindTones(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace quill::wav
