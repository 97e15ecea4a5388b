// The built program on terminals of the most common size, 80x24, and on
// terminals too small for it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "platform/pty_process.h"
#include "platform/pty_steps.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;

constexpr auto kStep = 20s;

struct InFolder {
  explicit InFolder(int columns, int rows, std::vector<std::string> arguments = {})
      : process(Options(columns, rows, arguments)) {}
  PtyProcess::Options Options(int columns, int rows, std::vector<std::string> arguments) {
    folder.Write("QUIZ.TST", testing::EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1") +
                                 testing::EntryBytes("Huge?", {"vast", "tiny", "thin", "odd"}, "1"));
    folder.Write("QUILL.SCR", "");
    PtyProcess::Options options;
    options.columns = columns;
    options.rows = rows;
    options.folder = folder.path();
    options.arguments = std::move(arguments);
    return options;
  }
  bool Shows(std::string_view text) { return process.WaitForText(text, kStep); }

  testing::TempFolder folder;
  PtyProcess process;
};

// Tried as a new student would: a practice on an 80x24 terminal, with an
// accented name typed as UTF-8.
TEST(SmallTerminal, AWholePracticeAt80x24) {
  InFolder run(80, 24, {"--practice"});
  PtyProcess& process = run.process;
  ASSERT_TRUE(testing::BeginQuiz(process, "quiz", "N\u00fa\u00f1ez"));
  EXPECT_EQ(process.screen().Dump().find("80x24 or more"), std::string::npos) << "no notice";
  EXPECT_TRUE(run.Shows("N\u00fa\u00f1ez, your score thus far is")) << process.screen().Dump();
  EXPECT_EQ(process.screen().Text(6, 69, 8), "PRACTICE");
  process.Send("3");  // wrong, whichever question it is
  ASSERT_TRUE(run.Shows("Right answer: 1")) << process.screen().Dump();
  process.Send(" 1");
  ASSERT_TRUE(
      process.WaitFor([&] { return process.screen().Text(7, 4, 23) == "   1  right out of    2"; }, kStep))
      << process.screen().Dump();
  process.Send("1");  // the missed question, asked again
  ASSERT_TRUE(run.Shows("Right the first time: 1 of 2")) << process.screen().Dump();
  EXPECT_EQ(process.screen().Text(24, 1, 80), std::string(80, ' ')) << "row 24 as the page has it";
  process.Send(" ee");
  std::optional<int> status = process.WaitExit(kStep);
  ASSERT_TRUE(status && WIFEXITED(*status)) << process.screen().Dump();
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(run.folder.Read("QUILL.SCR"), "");
}

// Keys typed while the notice shows do nothing; the page comes back at
// once, still waiting for the answer.
TEST(SmallTerminal, KeysUnderTheNoticeDoNothing) {
  InFolder run(80, 25);
  PtyProcess& process = run.process;
  ASSERT_TRUE(testing::BeginQuiz(process, "quiz", "ann"));

  process.Resize(60, 20);
  ASSERT_TRUE(run.Shows("waiting")) << process.screen().Dump();
  process.Send(
      "1\x1b"
      "12");
  process.Run(300ms);
  process.Resize(80, 24);
  ASSERT_TRUE(run.Shows("Correct answer is?")) << process.screen().Dump();
  process.Run(300ms);
  EXPECT_EQ(process.screen().Text(7, 4, 23), "   0  right out of    0") << process.screen().Dump();
  EXPECT_EQ(process.screen().Text(17, 25, 12), std::string(12, ' ')) << "no verdict";
  EXPECT_NE(process.screen().Text(9, 3, 6).find('?'), std::string::npos) << "a question still waits";
  EXPECT_EQ(run.folder.Read("QUILL.SCR"), "");

  process.Send("1");  // now it counts
  EXPECT_TRUE(
      process.WaitFor([&] { return process.screen().Text(7, 4, 23) == "   1  right out of    1"; }, kStep))
      << process.screen().Dump();
}

}  // namespace
}  // namespace quill
