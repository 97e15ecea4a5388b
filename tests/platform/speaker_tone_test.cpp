/*
 * Checks the tone generator by rendering pitch changes into 16-bit sample buffers and measuring
 * the result. Render carries one generator through a whole score, and the tests then look for
 * tones in the samples or examine them one by one. Time is counted in samples, not taken from a
 * clock, so each run gives the same figures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/tone_generator.h"
#include "support/wav_analysis.h"

namespace quill {
namespace {

// Rounds down: 125 ms at 22050 samples a second is 2756.25, which gives 2756.
std::size_t Samples(int rate, double ms) { return static_cast<std::size_t>(ms * rate / 1000); }

// Renders a score of tone changes: at each sample index, a new frequency
// (0 stops). Each stretch between changes is rendered in pieces of at
// most `piece` samples, so one score can be rendered in many ways.
struct Change {
  std::size_t at;
  int hertz;
};

// The changes must be in rising order and lie within `total`, since fillTo only moves forward and
// writes straight into the buffer. `piece` must be above zero for it to advance.
std::vector<std::int16_t> Render(int rate, const std::vector<Change>& score, std::size_t total,
                                 std::size_t piece = SIZE_MAX) {
  ToneGenerator tone(rate);
  std::vector<std::int16_t> out(total);
  std::size_t done = 0;
  const auto fillTo = [&](std::size_t end) {
    while (done < end) {
      const std::size_t n = std::min(piece, end - done);
      tone.Fill({out.data() + done, n});
      done += n;
    }
  };
  for (const Change& c : score) {
    fillTo(c.at);
    tone.Start(c.hertz);
  }
  fillTo(total);
  return out;
}

struct Pitch {
  int rate;
  int hertz;
  // Lets the test framework show a parameter as "440 Hz at 22050" rather than as raw bytes.
  friend void PrintTo(const Pitch& p, std::ostream* os) { *os << p.hertz << " Hz at " << p.rate; }
};

class ToneGeneratorPitch : public ::testing::TestWithParam<Pitch> {};

TEST_P(ToneGeneratorPitch, SoundsTheAskedFrequencyForTheAskedTime) {
  const auto [rate, hertz] = GetParam();
  const std::size_t on = Samples(rate, 50);
  // The tone runs from 50 to 175 ms, which leaves 25 ms of silence before the end of the buffer.
  const std::size_t off = on + Samples(rate, 125);
  const auto samples = Render(rate, {{on, hertz}, {off, 0}}, Samples(rate, 200));
  // The fade-out adds under a millisecond.
  EXPECT_TRUE(wav::TonesMatch(wav::FindTones(samples, rate), {{static_cast<double>(hertz), 50, 125}},
                              {.hertzFraction = 0.002}));
}

INSTANTIATE_TEST_SUITE_P(Pitches, ToneGeneratorPitch,
                         ::testing::Values(Pitch{22050, 350}, Pitch{22050, 440}, Pitch{22050, 1000},
                                           Pitch{48000, 350}, Pitch{48000, 440}, Pitch{48000, 1000}),
                         [](const auto& info) {
                           // Test names cannot hold spaces, so this gives names such as
                           // 440HzAt22050.
                           return std::to_string(info.param.hertz) + "HzAt" + std::to_string(info.param.rate);
                         });

TEST(ToneGenerator, OutputDoesNotDependOnHowTheBufferIsCut) {
  constexpr int kRate = 22050;
  // The first two tones last 2646 samples each, which is 120 ms at this rate.
  const std::vector<Change> score = {{100, 440}, {2746, 350}, {5392, 0}, {6000, 1000}, {7001, 0}};
  const auto whole = Render(kRate, score, 8000);
  // The cuts fall inside cycles and fades alike, so phase and fade level must carry over from one
  // Fill to the next.
  for (std::size_t piece : {1u, 7u, 64u, 333u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Render(kRate, score, 8000, piece), whole);
  }
}

// A change of pitch keeps the phase: no half-cycle is cut short, and the
// tones on either side measure true.
TEST(ToneGenerator, ChangesPitchWithoutABreakInPhase) {
  constexpr int kRate = 22050;
  // About 25.06 samples. A half-cycle of 350 Hz is longer, 31.5 samples, so this bound holds on
  // both sides of the change.
  const double shortestHalf = kRate / 440.0 / 2;
  for (std::size_t offset = 0; offset < 50; offset += 7) {  // across one cycle of 440 Hz
    SCOPED_TRACE(offset);
    const std::size_t change = 2000 + offset;
    const auto samples = Render(kRate, {{100, 440}, {change, 350}, {change + 2000, 0}}, change + 2400);
    std::size_t lastCrossing = 0;
    // The range stays 100 samples clear of the start and the stop, where the fades are.
    for (std::size_t i = 200; i < change + 1900; ++i) {
      if ((samples[i - 1] < 0) == (samples[i] < 0)) continue;
      if (lastCrossing) {
        // Crossings are found at whole samples, so a measured half-cycle can come out shorter than
        // the true one; the margin of 1.5 allows for that.
        EXPECT_GT(static_cast<double>(i - lastCrossing), shortestHalf - 1.5) << "at " << i;
      }
      lastCrossing = i;
    }
    const auto ms = [](std::size_t sample) { return sample * 1000.0 / kRate; };
    EXPECT_TRUE(wav::TonesMatch(wav::FindTones(samples, kRate),
                                {{440, ms(100), ms(change - 100)}, {350, ms(change), ms(2000)}},
                                {.startMs = 0.2, .lengthMs = 1.2}));
  }
}

// Each edge of a tone is a fade of between half a millisecond and two, so
// neither clicks.
TEST(ToneGenerator, FadesInAndOutWithinTwoMilliseconds) {
  constexpr int kRate = 48000;
  const std::size_t twoMs = Samples(kRate, 2);
  const std::size_t halfMs = Samples(kRate, 0.5);
  const int full = ToneGenerator::kDefaultAmplitude;
  ToneGenerator tone(kRate);
  EXPECT_TRUE(tone.Idle());
  tone.Start(440);
  EXPECT_EQ(tone.SamplesToSilence(), ToneGenerator::kSounding);

  std::vector<std::int16_t> rise(Samples(kRate, 10));
  tone.Fill(rise);
  // halfMs is 24 samples, so the limit starts at a 24th of full amplitude and reaches all of it at
  // index 23; a quicker rise fails.
  for (std::size_t i = 0; i < twoMs; ++i) EXPECT_LE(std::abs(rise[i]), full * (i + 1) / halfMs) << i;
  EXPECT_EQ(*std::max_element(rise.begin() + twoMs, rise.end()), full);

  tone.Stop();
  EXPECT_LE(tone.SamplesToSilence(), twoMs);
  // Starts out as ones, so samples that Fill left untouched would count as sound in the search
  // below.
  std::vector<std::int16_t> fall(twoMs + 10, 1);
  tone.Fill(fall);
  EXPECT_TRUE(tone.Idle());
  // Searching from the back and taking base() gives the position just past the last nonzero
  // sample.
  const auto end = std::find_if(fall.rbegin(), fall.rend(), [](std::int16_t s) { return s != 0; }).base();
  ASSERT_LE(end - fall.begin(), static_cast<std::ptrdiff_t>(twoMs));
  for (auto it = fall.begin(); it != end; ++it) {
    // The mirror of the rise: the limit falls with the samples left before `end`, down to a 24th
    // of full amplitude at the last one.
    EXPECT_LE(std::abs(*it), full * (end - it) / static_cast<std::ptrdiff_t>(halfMs)) << it - fall.begin();
  }
}

}  // namespace
}  // namespace quill
