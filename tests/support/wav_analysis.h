#pragma once

#include <gtest/gtest.h>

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

struct Tolerance {
  double hertzFraction = 0.005;
  double startMs = 0.5;
  double lengthMs = 1.5;
  // Compare starts as offsets from the first tone of each list, for a
  // recording whose beginning is not known exactly.
  bool relativeStarts = false;
};

// Success when the tones match the expected ones one for one, within the
// tolerance; otherwise a failure listing both.
::testing::AssertionResult TonesMatch(const std::vector<Tone>& actual, const std::vector<Tone>& expected,
                                      const Tolerance& tolerance = {});

}  // namespace quill::wav
