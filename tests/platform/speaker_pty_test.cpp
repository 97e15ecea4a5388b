// What the built program plays through a test run with a poor score, on a
// pseudo-terminal, recorded by the host speaker to a WAV file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pty_process.h"
#include "support/joined.h"
#include "support/temp_folder.h"
#include "support/test_data.h"
#include "support/wav_analysis.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;

// Real time, on a machine that may be busy or slowed by the sanitizers.
constexpr auto kStep = 20s;
// Pauses end on time or a little late, never early; the edges of a tone
// are found to within a millisecond or so.
const wav::Tolerance kRealTime{.hertzFraction = 0.005, .startMs = 25, .lengthMs = 12, .relativeStarts = true};

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

TEST(SpeakerOnAPty, PoorScoreRunPlaysTheCuesInOrder) {
  testing::TempFolder folder;
  folder.Write("QUIZ.TST", testing::EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1"));
  folder.Write("QUILL.SCR", "");
  const std::string wavPath = folder.PathOf("run.wav");

  PtyProcess::Options options;
  options.folder = folder.path();
  options.environment.push_back("QUILLMARK_SPEAKER_WAV=" + wavPath);
  PtyProcess process(options);
  auto shows = [&](std::string_view text) { return process.WaitForText(text, kStep); };

  ASSERT_TRUE(shows("Quillmark Editor -- no errors detected.")) << process.screen().Dump();
  process.Send("\r\r");  // Open, and Open in its pull-down
  ASSERT_TRUE(shows("Name of file to open or create:")) << process.screen().Dump();
  process.Send("quiz\r");
  process.Send("tt");  // Test
  ASSERT_TRUE(shows("Type in your full name:")) << process.screen().Dump();
  process.Send("ann lee\r");
  ASSERT_TRUE(shows("Correct answer is?")) << process.screen().Dump();
  process.Send("2");  // wrong
  ASSERT_TRUE(shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
  EXPECT_NE(process.screen().Dump().find("SHAMEFUL WORD WIMP!"), std::string::npos)
      << process.screen().Dump();
  // The record was written at the last answer.
  EXPECT_EQ(SizeOf(folder.PathOf("QUILL.SCR")), 62u);
  process.Send("\x1b");
  // The Esc taken on its own before the next keys, which would otherwise
  // read as Alt-E.
  ASSERT_TRUE(
      process.WaitFor([&] { return process.screen().Dump().find("Poor score") == std::string::npos; }, kStep))
      << process.screen().Dump();
  process.Send("ee");  // Exit
  std::optional<int> status = process.WaitExit(kStep);
  ASSERT_TRUE(status) << process.screen().Dump();
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  // The bytes after the test name's four carry no meaning.
  const std::string log = folder.Read("QUILL.SCR");
  ASSERT_EQ(log.size(), 62u);
  EXPECT_EQ(log.substr(0, 46),
            "\x28"
            "ann lee" +
                std::string(33, ' ') +
                "\x04"
                "QUIZ");
  EXPECT_EQ(log.substr(50), std::string("\x04"
                                        "TST*"
                                        "\x06"
                                        "  0.00",
                                        12));

  std::string why;
  const auto wav = wav::ReadWav(wavPath, &why);
  ASSERT_TRUE(wav) << why;
  std::vector<wav::Tone> tones = wav::FindTones(wav->samples, wav->sampleRate);
  std::string heard;
  for (const wav::Tone& t : tones)
    heard += testing::Joined({" ", std::to_string(t.hertz), " Hz at ", std::to_string(t.startMs), " for ",
                              std::to_string(t.lengthMs), " ms;"});
  ASSERT_EQ(tones.size(), 9u) << heard;
  // The wrong-answer cue before and after the verdict is written.
  const std::vector<wav::Tone> answer(tones.begin(), tones.begin() + 4);
  EXPECT_TRUE(
      wav::TonesMatch(answer, {{440, 0, 120}, {350, 120, 120}, {440, 240, 120}, {350, 360, 120}}, kRealTime));
  // The poor-score cue, two pairs 75 ms apart, then the beep of the warning.
  const std::vector<wav::Tone> rating(tones.begin() + 4, tones.end());
  EXPECT_TRUE(wav::TonesMatch(
      rating, {{440, 0, 120}, {350, 120, 120}, {440, 315, 120}, {350, 435, 120}, {440, 555, 125}},
      kRealTime));
  // Between them the verdict stays up for half a second.
  double verdictEnd = tones[3].startMs + tones[3].lengthMs;
  EXPECT_GE(tones[4].startMs - verdictEnd, 490);
  EXPECT_LE(tones[4].startMs - verdictEnd, 800);
}

}  // namespace
}  // namespace quill
