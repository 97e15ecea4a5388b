/*
 * Checks FindTones, TonesMatch and ReadWav against input whose right answer is known beforehand.
 * Signal lays tones and silences end to end as 16-bit samples, and FindTones has to give back the
 * pitch, start and length of each tone. Wav turns samples into the bytes of a WAV file, and
 * WriteFile puts them in a temporary folder for ReadWav to open, either whole or with the header
 * or the length spoiled. Signal and Wav share one sample rate, kRate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/wav_analysis.h"

namespace quill::wav {
namespace {

constexpr int kRate = 22050;

// A signal built here, independently of the speaker: pieces of tone and
// silence, the phase running on from one tone piece into the next.
class Signal {
 public:
  explicit Signal(std::function<double(double)> wave) : wave_(std::move(wave)) {}
  Signal& Tone(double hertz, double ms) {
    for (int i = 0; i < Samples(ms); ++i) {
      // The wave gives -1 to 1, so samples stay within 8000 either way, well inside 16 bits.
      samples_.push_back(static_cast<std::int16_t>(8000 * wave_(phase_)));
      // The phase counts in cycles, not radians, and is kept below 1, as Square needs: it compares
      // the phase with 0.5.
      phase_ = std::fmod(phase_ + hertz / kRate, 1.0);
    }
    return *this;
  }
  Signal& Silence(double ms) {
    samples_.insert(samples_.end(), Samples(ms), 0);
    phase_ = 0;
    return *this;
  }
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  // Rounds to whole samples: 125 ms at 22050 Hz is 2756.25, so 2756 samples are made.
  static int Samples(double ms) { return static_cast<int>(std::lround(ms * kRate / 1000)); }
  std::function<double(double)> wave_;
  double phase_ = 0;
  std::vector<std::int16_t> samples_;
};

double Sine(double phase) { return std::sin(2 * std::numbers::pi * phase); }
double Square(double phase) { return phase < 0.5 ? 1 : -1; }

struct Wave {
  const char* name;
  double (*at)(double phase);
  friend void PrintTo(const Wave& w, std::ostream* os) { *os << w.name; }
};

class FindTonesTest : public ::testing::TestWithParam<Wave> {};

TEST_P(FindTonesTest, GivesPitchStartAndLengthOfEachTone) {
  Signal s(GetParam().at);
  // The expected starts are running sums: 100, then 100 + 125 + 75 = 300, then 300 + 120 = 420.
  // The last two tones touch, so only the change of pitch separates them.
  s.Silence(100).Tone(440, 125).Silence(75).Tone(440, 120).Tone(350, 120).Silence(50);
  EXPECT_TRUE(TonesMatch(FindTones(s.samples(), kRate), {{440, 100, 125}, {440, 300, 120}, {350, 420, 120}},
                         {.lengthMs = 1}));
}

INSTANTIATE_TEST_SUITE_P(Waves, FindTonesTest,
                         ::testing::Values(Wave{"Sine", &Sine}, Wave{"Square", &Square}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindTones, SilenceHasNoTones) {
  EXPECT_TRUE(FindTones(std::vector<std::int16_t>(kRate, 0), kRate).empty());
  EXPECT_TRUE(FindTones({}, kRate).empty());
}

TEST(TonesMatch, HoldsEachToneToTheTolerance) {
  const std::vector<Tone> cue = {{440, 10, 120}, {350, 130, 120}};
  // Being off by 1 Hz, 0.4 ms in start and 1 ms in length still matches; the cases below go just
  // past each limit, one at a time.
  EXPECT_TRUE(TonesMatch(cue, {{441, 10.4, 121}, {349, 129.6, 119}}));
  EXPECT_FALSE(TonesMatch(cue, {{446, 10, 120}, {350, 130, 120}}));
  EXPECT_FALSE(TonesMatch(cue, {{440, 11, 120}, {350, 130, 120}}));
  EXPECT_FALSE(TonesMatch(cue, {{440, 10, 120}, {350, 130, 122}}));
  EXPECT_FALSE(TonesMatch(cue, {{440, 10, 120}}));
  EXPECT_FALSE(TonesMatch(cue, {{440, 1010, 120}, {350, 1130, 120}}));
  // Only the distance between starts counts here: 1130 - 1010 equals 130 - 10. In the next case it
  // is 130 ms instead of 120, which fails.
  EXPECT_TRUE(TonesMatch(cue, {{440, 1010, 120}, {350, 1130, 120}}, {.relativeStarts = true}));
  EXPECT_FALSE(TonesMatch(cue, {{440, 1010, 120}, {350, 1140, 120}}, {.relativeStarts = true}));
}

// --- ReadWav ---

std::vector<std::uint8_t> Wav(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> b;
  const auto put = [&b](std::uint32_t v, int bytes) {
    // Lowest byte first, the byte order of RIFF files.
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto id = [&b](const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(s[i]));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  id("RIFF"), put(36 + dataBytes, 4), id("WAVE");
  id("fmt "), put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  id("data"), put(dataBytes, 4);
  for (auto s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

// The bytes as a file in the folder; the path of the file.
std::string WriteFile(const quill::testing::TempFolder& folder, const std::vector<std::uint8_t>& bytes) {
  const std::string path = folder.PathOf("wave.wav");
  // The stream is a temporary, closed at the end of this statement, so the bytes are on file
  // before the path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(ReadWav, ReadsRateAndSamples) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  const quill::testing::TempFolder folder;
  std::string why;
  const auto wav = ReadWav(WriteFile(folder, Wav(samples)), &why);
  ASSERT_TRUE(wav) << why;
  EXPECT_EQ(wav->sampleRate, kRate);
  EXPECT_EQ(wav->samples, samples);
}

TEST(ReadWav, RejectsFilesWhoseHeaderDoesNotFit) {
  // Each case spoils one thing in a 52-byte file whose RIFF size is 44. Byte 4 starts the RIFF
  // size, 20 the format, 22 the channel count, 34 the bits per sample and 40 the data size.
  const struct {
    const char* reason;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  } cases[] = {
      {"RIFF size", [](auto& b) { b[4] -= 2; }},     {"RIFF size", [](auto& b) { b.resize(b.size() - 2); }},
      {"past the end", [](auto& b) { b[40] += 2; }}, {"not mono", [](auto& b) { b[22] = 2; }},
      {"not 16-bit", [](auto& b) { b[34] = 8; }},    {"not PCM", [](auto& b) { b[20] = 3; }},
      {"not a RIFF", [](auto& b) { b[0] = 'X'; }},
  };
  const quill::testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::uint8_t> bytes = Wav({1, 2, 3, 4});
    c.spoil(bytes);
    std::string why;
    EXPECT_FALSE(ReadWav(WriteFile(folder, bytes), &why));
    // The reason must match too, so that a file refused by some other check does not pass.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace quill::wav
