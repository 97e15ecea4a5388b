/*
 * Drives a WavSpeaker through timed On and Off calls on a clock the test controls, then reads the
 * recorded file back and looks for the tones in it. Play sets the clock before it calls the
 * speaker, so the times in a step become the starts and lengths expected in the file. The
 * FakeClock has to outlive the speaker, whose clock function points back to it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/host/wav_speaker.h"
#include "support/temp_folder.h"
#include "support/wav_analysis.h"

namespace quill {
namespace {

using std::chrono::milliseconds;

// The speaker's clock, moved on by the test.
struct FakeClock {
  // Starts far from zero, so times in the file only come out right when counted from the speaker's
  // creation.
  std::chrono::nanoseconds now{std::chrono::hours(5)};
  WavSpeaker::Clock clock() {
    return [this] { return now; };
  }
};

struct Step {
  int atMs;
  int hertz;  // 0 for Off
};

void Play(WavSpeaker& speaker, FakeClock& time, const Step& step) {
  // Step times count from the start, not from the step before.
  time.now = std::chrono::hours(5) + milliseconds(step.atMs);
  if (step.hertz) {
    speaker.On(step.hertz);
  } else {
    speaker.Off();
  }
}

TEST(WavSpeaker, RecordsEachToneAtItsTimeWithAWholeFileAfterEveryStep) {
  const testing::TempFolder folder;
  const std::string path = folder.PathOf("speaker.wav");
  FakeClock time;
  WavSpeaker speaker(path, time.clock());
  ASSERT_TRUE(speaker.Recording());
  // A message beep, then the wrong-answer cue.
  const std::vector<Step> steps = {{100, 440}, {225, 0}, {525, 440}, {645, 350}, {765, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.atMs);
    Play(speaker, time, step);
    std::string why;
    const auto wav = wav::ReadWav(path, &why);
    ASSERT_TRUE(wav) << why;
    EXPECT_EQ(wav->sampleRate, WavSpeaker::kSampleRate);
    EXPECT_NEAR(wav->DurationMs(), step.atMs, step.hertz ? 0.1 : 2);  // Off adds the fade
  }
  const auto wav = wav::ReadWav(path);
  ASSERT_TRUE(wav);
  EXPECT_TRUE(wav::TonesMatch(wav::FindTones(wav->samples, wav->sampleRate),
                              {{440, 100, 125}, {440, 525, 120}, {350, 645, 120}}));
}

TEST(WavSpeaker, EndsTheFileWithTheToneThatWasSoundingWhenDestroyed) {
  const testing::TempFolder folder;
  const std::string path = folder.PathOf("speaker.wav");
  {
    // Declared before the speaker and so destroyed after it: the clock is still there when the
    // speaker's destructor ends the file.
    FakeClock time;
    WavSpeaker speaker(path, time.clock());
    Play(speaker, time, {60000, 1000});  // after a minute of silence
    // No call follows this move of the clock, so the last 50 ms can only get into the file through
    // the destructor.
    time.now += milliseconds(50);
  }
  const auto wav = wav::ReadWav(path);
  ASSERT_TRUE(wav);
  EXPECT_TRUE(wav::TonesMatch(wav::FindTones(wav->samples, wav->sampleRate), {{1000, 60000, 50}}));
}

TEST(WavSpeaker, StaysMuteWhenTheFileCannotBeCreated) {
  FakeClock time;
  const testing::TempFolder folder;
  WavSpeaker speaker(folder.PathOf("no/such/folder/q.wav"), time.clock());
  EXPECT_FALSE(speaker.Recording());
  // The calls only have to return; there is no file to look at.
  Play(speaker, time, {10, 440});
  Play(speaker, time, {20, 0});
}

}  // namespace
}  // namespace quill
