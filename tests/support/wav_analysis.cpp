/*
 * Turns a WAV file into samples, and samples into a list of tones that a test can compare with
 * expected ones. ReadWav checks the container and copies out the first data chunk. FindTones cuts
 * the samples into loud runs, finds the rising zero crossings in each, groups evenly spaced
 * crossings into steady stretches, and places a boundary between neighbouring stretches. Positions
 * stay in samples, partly fractional, until FindTones converts them to milliseconds. TonesMatch
 * compares two such lists.
 */
#include "support/wav_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quill::wav {
namespace {

// Each byte is widened to 32 unsigned bits before its shift, since a top byte of 128 or more
// shifted by 24 would not fit a signed int. The caller must make sure that four bytes exist at
// `at`.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool IdIs(const std::vector<std::uint8_t>& b, std::size_t at, const char* id) {
  return std::equal(id, id + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<WavFile> Fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

// A stretch of sound: samples [begin, end).
struct Run {
  std::size_t begin;
  std::size_t end;
};

std::vector<Run> FindRuns(std::span<const std::int16_t> x, int rate) {
  int peak = 0;
  for (auto s : x) peak = std::max(peak, std::abs(int{s}));
  // A peak of 8000 gives 1000, and samples of that size or less count as quiet. The floor of 1
  // makes an all-zero recording yield no runs.
  const int threshold = std::max(peak / 8, 1);
  // A wave is briefly quiet around its zero crossings, so gaps of up to 2 ms (88 samples at 44100
  // Hz) stay inside one run.
  const std::size_t maxGap = static_cast<std::size_t>(std::max(rate / 500, 1));
  std::vector<Run> runs;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(int{x[i]}) <= threshold) continue;
    if (!runs.empty() && i - runs.back().end <= maxGap) {
      runs.back().end = i + 1;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  return runs;
}

// Rising zero crossings inside a run, in samples, interpolated between the
// two samples that straddle each one.
std::vector<double> RisingCrossings(std::span<const std::int16_t> x, Run run) {
  std::vector<double> at;
  for (std::size_t i = run.begin + 1; i < run.end; ++i) {
    const double before = x[i - 1];
    const double after = x[i];
    // The condition keeps the divisor positive. With -100 at sample 9 and 300 at sample 10, the
    // crossing is 9 + 100/400 = 9.25.
    if (before <= 0 && after > 0) at.push_back(static_cast<double>(i - 1) + -before / (after - before));
  }
  return at;
}

// Consecutive periods of one pitch: crossings first..last.
struct Steady {
  std::size_t first;
  std::size_t last;
  double cyclesPerSample;
};

std::vector<Steady> SteadyStretches(const std::vector<double>& c) {
  constexpr double kSamePitch = 0.02;
  std::vector<Steady> stretches;
  std::size_t first = 0;
  for (std::size_t j = 1; j < c.size(); ++j) {
    const std::size_t periods = j - 1 - first;
    if (periods == 0) continue;
    const double mean = (c[j - 1] - c[first]) / static_cast<double>(periods);
    // With crossings 0, 100, 200, 300, 375, 425, 475, the period of 75 ends the stretch 0..3, the
    // 50 after it drops the lone 75, and crossings 4..6 form the second stretch.
    if (std::abs((c[j] - c[j - 1]) - mean) > kSamePitch * mean) {
      if (periods >= 2) stretches.push_back({first, j - 1, 0});
      first = j - 1;
    }
  }
  // The size test comes first because c.size() - 1 would wrap round on an empty list.
  if (c.size() >= 3 && c.size() - 1 - first >= 2) stretches.push_back({first, c.size() - 1, 0});
  for (auto& s : stretches)
    s.cyclesPerSample = static_cast<double>(s.last - s.first) / (c[s.last] - c[s.first]);
  return stretches;
}

// Where the pitch changed between two steady stretches. A wave that keeps
// its phase through the change makes one mixed period, part at each pitch;
// its length tells where in it the change fell.
double ChangePoint(const std::vector<double>& c, const Steady& a, const Steady& b) {
  const double from = c[a.last];
  const double to = c[b.first];
  if (b.first == a.last) return from;
  if (b.first - a.last > 1 || a.cyclesPerSample == b.cyclesPerSample) return (from + to) / 2;
  // The mixed period holds one whole cycle, which fixes the split. From 300 to 375, at 0.01 and
  // then 0.02 cycles per sample: 300 + (1 - 1.5) / -0.01 = 350, half a cycle on each side.
  const double s = from + (1 - b.cyclesPerSample * (to - from)) / (a.cyclesPerSample - b.cyclesPerSample);
  return std::clamp(s, from, to);
}

}  // namespace

std::optional<WavFile> ReadWav(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(why, "cannot open");
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 12 || !IdIs(b, 0, "RIFF") || !IdIs(b, 8, "WAVE")) return Fail(why, "not a RIFF WAVE file");
  if (Le32(b, 4) != b.size() - 8) return Fail(why, "RIFF size does not match the file");
  WavFile wav;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::size_t size = Le32(b, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps body within b.size(), so this subtraction cannot wrap.
    if (size > b.size() - body) return Fail(why, "chunk runs past the end of the file");
    if (IdIs(b, at, "fmt ")) {
      if (size < 16) return Fail(why, "short fmt chunk");
      if (Le16(b, body) != 1) return Fail(why, "not PCM");
      if (Le16(b, body + 2) != 1) return Fail(why, "not mono");
      wav.sampleRate = static_cast<int>(Le32(b, body + 4));
      if (Le16(b, body + 14) != 16 || Le16(b, body + 12) != 2) return Fail(why, "not 16-bit");
      if (Le32(b, body + 8) != 2 * Le32(b, body + 4)) return Fail(why, "byte rate does not match");
      haveFormat = true;
    } else if (IdIs(b, at, "data")) {
      if (!haveFormat) return Fail(why, "data before fmt");
      if (size % 2) return Fail(why, "odd data size");
      for (std::size_t i = 0; i < size; i += 2)
        wav.samples.push_back(static_cast<std::int16_t>(Le16(b, body + i)));
      return wav;
    }
    // RIFF chunks start at even offsets, so an odd-sized one is followed by a pad byte that its
    // size leaves out.
    at = body + size + size % 2;
  }
  return Fail(why, "no data chunk");
}

std::vector<Tone> FindTones(std::span<const std::int16_t> samples, int sampleRate) {
  std::vector<Tone> tones;
  const double msPerSample = 1000.0 / sampleRate;
  const auto add = [&](double begin, double end, double cyclesPerSample) {
    tones.push_back({cyclesPerSample * sampleRate, begin * msPerSample, (end - begin) * msPerSample});
  };
  for (const Run run : FindRuns(samples, sampleRate)) {
    const auto begin = static_cast<double>(run.begin);
    const auto end = static_cast<double>(run.end);
    const std::vector<double> c = RisingCrossings(samples, run);
    const std::vector<Steady> steady = SteadyStretches(c);
    if (steady.empty()) {
      // Without a steady stretch the average over the run's crossings serves as the pitch, or 0
      // with fewer than two crossings.
      add(begin, end, c.size() >= 2 ? static_cast<double>(c.size() - 1) / (c.back() - c.front()) : 0);
      continue;
    }
    double from = begin;
    for (std::size_t k = 0; k < steady.size(); ++k) {
      // Tones of one run share their edges: each ends where the next begins, and the last ends
      // with the run.
      const double to = k + 1 < steady.size() ? ChangePoint(c, steady[k], steady[k + 1]) : end;
      add(from, to, steady[k].cyclesPerSample);
      from = to;
    }
  }
  return tones;
}

::testing::AssertionResult TonesMatch(const std::vector<Tone>& actual, const std::vector<Tone>& expected,
                                      const Tolerance& tolerance) {
  const auto origin = [&](const std::vector<Tone>& tones) {
    return tolerance.relativeStarts && !tones.empty() ? tones.front().startMs : 0.0;
  };
  // Lists of different lengths do not enter the loop, so actual[i] and expected[i] both exist
  // there.
  bool same = actual.size() == expected.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i) {
    const Tone& a = actual[i];
    const Tone& e = expected[i];
    same = std::abs(a.hertz - e.hertz) <= e.hertz * tolerance.hertzFraction &&
           std::abs((a.startMs - origin(actual)) - (e.startMs - origin(expected))) <= tolerance.startMs &&
           std::abs(a.lengthMs - e.lengthMs) <= tolerance.lengthMs;
  }
  if (same) return ::testing::AssertionSuccess();
  std::ostringstream out;
  const auto list = [&out](const char* title, const std::vector<Tone>& tones) {
    out << "\n" << title << " (Hz, start ms, length ms):";
    for (const Tone& t : tones) out << "\n  " << t.hertz << ", " << t.startMs << ", " << t.lengthMs;
  };
  list("found", actual);
  list("expected", expected);
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace quill::wav
