/*
 * Checks the host speaker with a device that cannot be opened, with the null device and with a WAV
 * file as its output, and then how its options are read from the environment. The callback given
 * to MakeHostSpeaker counts bell rings, which tells the fallback from playback on a device or into
 * a file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/host_speaker.h"
#include "support/temp_folder.h"
#include "support/wav_analysis.h"

namespace quill {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sets an environment variable for one scope, restoring it after.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied because setenv may invalidate what
  // getenv returned; the name is kept as a pointer and must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  // Empty when the variable was not set, so that it is unset again rather than left as an empty
  // string.
  std::optional<std::string> old_;
};

// The wrong-answer cue, then a message beep.
void PlayCues(Speaker& speaker) {
  // Three calls to On make three rings on the bell, though no Off stands between the first two.
  speaker.On(440);
  speaker.On(350);
  speaker.Off();
  speaker.On(440);
  speaker.Off();
}

TEST(HostSpeaker, RingsTheBellOncePerToneSilentlyAndAtOnceWhenNoDeviceOpens) {
  int rings = 0;
  auto speaker = MakeHostSpeaker({.wavPath = "", .alsaDevice = "quillmark_no_such_device"}, [&] { ++rings; });
  ::testing::internal::CaptureStderr();
  const auto start = Clock::now();
  PlayCues(*speaker);
  const auto took = Clock::now() - start;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(rings, 3);
  EXPECT_LT(took, milliseconds(500));
}

// The null device opens without any sound card and takes whatever it is
// given: the feeding thread runs through the cue, falls idle, and wakes
// for the next tone.
TEST(HostSpeaker, PlaysOnADeviceThatOpensWithoutRingingTheBell) {
  int rings = 0;
  {
    auto speaker = MakeHostSpeaker({.wavPath = "", .alsaDevice = "null"}, [&] { ++rings; });
    speaker->On(440);
    std::this_thread::sleep_for(milliseconds(30));
    speaker->On(350);
    std::this_thread::sleep_for(milliseconds(30));
    speaker->Off();
    std::this_thread::sleep_for(milliseconds(400));
    speaker->On(440);
    std::this_thread::sleep_for(milliseconds(30));
    speaker->Off();
  }
  // Where HostSpeakerHasAlsa is false, the bell is expected for each of the three tones.
  EXPECT_EQ(rings, HostSpeakerHasAlsa() ? 0 : 3);
}

TEST(HostSpeaker, RecordsToTheWavFileInRealTimeAndPlaysNothing) {
  const testing::TempFolder folder;
  const std::string path = folder.PathOf("capture.wav");
  int rings = 0;
  {
    // The inner scope destroys the speaker before the file is read back.
    auto speaker =
        MakeHostSpeaker({.wavPath = path, .alsaDevice = "quillmark_no_such_device"}, [&] { ++rings; });
    std::this_thread::sleep_for(milliseconds(20));
    speaker->On(440);
    std::this_thread::sleep_for(milliseconds(40));
    speaker->Off();
  }
  EXPECT_EQ(rings, 0);
  const auto wav = wav::ReadWav(path);
  ASSERT_TRUE(wav);
  const auto tones = wav::FindTones(wav->samples, wav->sampleRate);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].hertz, 440, 1);
  // A sleep may run long but not short, so the lower bounds sit close to the 20 and 40 ms asked
  // for, while the length may reach almost 200.
  EXPECT_GE(tones[0].startMs, 19.5);
  EXPECT_GE(tones[0].lengthMs, 40);
  EXPECT_LT(tones[0].lengthMs, 200);
}

TEST(HostSpeaker, TakesItsOptionsFromTheEnvironment) {
  const struct {
    const char* wav;
    const char* device;
    std::string wantWav;
    std::string wantDevice;
  } cases[] = {
      {nullptr, nullptr, "", "default"},
      {"", "", "", "default"},
      {"/tmp/q.wav", nullptr, "/tmp/q.wav", "default"},
      {nullptr, "hw:1,0", "", "hw:1,0"},
  };
  // The first two cases expect the same result: an empty variable counts as an unset one.
  for (const auto& c : cases) {
    ScopedEnv wav("QUILLMARK_SPEAKER_WAV", c.wav);
    ScopedEnv device("QUILLMARK_ALSA_DEVICE", c.device);
    const HostSpeakerOptions options = HostSpeakerOptionsFromEnvironment();
    EXPECT_EQ(options.wavPath, c.wantWav);
    EXPECT_EQ(options.alsaDevice, c.wantDevice);
  }
}

}  // namespace
}  // namespace quill
