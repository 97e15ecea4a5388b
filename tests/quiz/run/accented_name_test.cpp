// Names as people write them: the accented letters of code page 437, typed
// as UTF-8, stored as their code page 437 bytes and shown back by the tool.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/utf8.h"
#include "platform/host/key_decoder.h"
#include "platform/pty_process.h"
#include "platform/pty_steps.h"
#include "screen/char_set.h"
#include "support/pc_codes.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedProgram;

// "Ana García Núñez" in code page 437 and in UTF-8.
constexpr std::string_view kNameCp437 =
    "Ana Garc\xA1"
    "a N\xA3\xA4"
    "ez";
constexpr std::string_view kNameUtf8 = "Ana Garc\u00EDa N\u00FA\u00F1ez";

TEST(AccentedNames, EveryLetterOfTheNameFieldTypedAsUtf8ArrivesAsItsCode) {
  int letters = 0;
  for (int c = 128; c < 256; ++c) {
    auto code = static_cast<std::uint8_t>(c);
    // Codes the name field does not accept are skipped, so the loop follows kNameChars and not a
    // second list kept here.
    if (!kNameChars.Contains(code)) continue;
    ++letters;
    std::array<char, kMaxUtf8Bytes> bytes{};
    std::size_t length = EncodeUtf8(Cp437ToUnicode(code), bytes);
    // A fresh decoder for each letter keeps bytes left over from one sequence from completing or
    // spoiling the next.
    KeyDecoder decoder;
    for (std::size_t i = 0; i < length; ++i) decoder.Feed(static_cast<std::uint8_t>(bytes[i]), 0);
    std::vector<int> codes;
    while (decoder.HasKey()) AppendPcCodes(decoder.TakeKey(), codes);
    // The whole vector is compared, so a letter that arrives as two keys, or as none, fails as
    // well as one with the wrong code.
    EXPECT_EQ(codes, std::vector<int>{c}) << "code " << c;
  }
  // Without this count the test would pass with nothing checked if kNameChars lost its codes above
  // 127.
  EXPECT_EQ(letters, 27 + 6);
  EXPECT_FALSE(kFileNameChars.Contains(0xA4)) << "test file names stay letters and digits";
}

TEST(AccentedNames, KeptInTheRecordAndTheFirstWordAsTyped) {
  ScriptedProgram p;
  p.folder.Write("QUILL.SCR", "");
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("QUIZ", testing::EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1")));
  // The first word is cut at the first space, accented letters or not.
  p.platform.Type(
      "N\xA3\xA4"
      "ez Garc\xA1"
      "a\r1");
  std::string header;
  p.platform.onPause = [&](int) {
    // Columns 4 to 32 are 29 cells, just the five letters of the first word and the 24 characters
    // after it. Once filled, header is not overwritten at later pauses.
    if (header.empty()) header = p.platform.Text(6, 4, 32);
  };
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  EXPECT_EQ(header,
            "N\xA3\xA4"
            "ez, your score thus far is");
  const std::string log = p.folder.Read("QUILL.SCR");
  ASSERT_EQ(log.size(), 62u);
  // Byte 0 of the record is skipped. The name after it is 12 characters, padded with 28 spaces to
  // 40.
  EXPECT_EQ(log.substr(1, 40),
            "N\xA3\xA4"
            "ez Garc\xA1"
            "a" +
                std::string(28, ' '));
}

TEST(AccentedNames, TypedOnATerminalAndListedByTheTool) {
  testing::TempFolder folder;
  folder.Write("QUIZ.TST", testing::EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1"));
  folder.Write("QUILL.SCR", "");
  testing::PtyProcess::Options options;
  options.folder = folder.path();
  testing::PtyProcess process(options);
  ASSERT_TRUE(testing::BeginQuiz(process, "quiz", kNameUtf8));
  EXPECT_NE(process.screen().Dump().find("Ana, your score"), std::string::npos) << process.screen().Dump();
  process.Send("1");
  // The wait is on the file and not the screen: a full 62-byte record shows that the score was
  // appended before the closing keys are sent.
  ASSERT_TRUE(process.WaitFor([&] { return folder.Read("QUILL.SCR").size() >= 62; }, 20s))
      << process.screen().Dump();
  process.Send("ee");
  std::optional<int> status = process.WaitExit(20s);
  ASSERT_TRUE(status && WIFEXITED(*status)) << process.screen().Dump();

  const std::string log = folder.Read("QUILL.SCR");
  ASSERT_EQ(log.size(), 62u);
  EXPECT_EQ(log.substr(1, 40), std::string(kNameCp437) + std::string(40 - kNameCp437.size(), ' '));

  // QUILL_TOOL has to be a string literal, as it is joined to its neighbours at compile time. Both
  // output streams go to .out in the test's folder, so a failure can print what the tool said.
  std::string command = "cd '" + folder.path() + "' && '" QUILL_TOOL "' scores >.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << folder.Read(".out");
  EXPECT_NE(folder.Read(".out").find(std::string(kNameUtf8) + "  QUIZ  100.00"), std::string::npos)
      << folder.Read(".out");
}

}  // namespace
}  // namespace quill
