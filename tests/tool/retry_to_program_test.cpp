// A retry test made from a student's wrong answers, opened and taken in
// the program, whose answers log then shows the retry beside the test.

#include <gtest/gtest.h>

#include <sstream>

#include "answers_fixture.h"
#include "support/program_fixture.h"
#include "tool/log_commands.h"
#include "tool/teacher_commands.h"

namespace quill {
namespace {

using testing::ClassFixture;
using testing::ScriptedProgram;

TEST(RetryTest, OpensAndIsTakenInTheProgram) {
  ScriptedProgram p;
  ClassFixture::WriteTo(p.folder);
  p.folder.Write("QUILL.SCR", "");
  std::ostringstream out, err;
  std::vector<std::string> logs = {p.folder.path()};
  ASSERT_EQ(tool::Retry(logs, {{std::string("Dee Eng"), std::string("english")}, std::nullopt},
                        p.folder.PathOf("DEE1.TST"), false, out, err),
            tool::kExitOk)
      << err.str();

  p.StartUp();
  p.platform.Type("dee1\r");
  ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
  EXPECT_EQ(testing::MessageShown(p.platform), "");
  const QuizState& state = p.program.quizState();
  ASSERT_TRUE(state.testLoaded);
  ASSERT_EQ(state.entryCount, 2);  // 'terse' and 'vast'
  EXPECT_EQ(state.entryTable()[0].question, std::string_view("What does 'terse' mean?"));
  EXPECT_EQ(state.entryTable()[1].question, std::string_view("What does 'vast' mean?"));

  // Both right this time, whatever the order.
  p.platform.onKeyRead = [&] {
    if (p.platform.KeysLeft() > 0) return;
    p.platform.Type(p.platform.Text(9, 3, 25).starts_with("What does 'terse'") ? "1" : "4");
  };
  p.platform.Type("Dee Eng\r");
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  p.platform.onKeyRead = nullptr;

  out.str("");
  ASSERT_EQ(tool::History(logs, {std::string("dee eng"), std::nullopt}, {}, out, err), tool::kExitOk)
      << err.str();
  const std::string history = out.str();
  EXPECT_NE(history.find("  Dee Eng  ENGLISH  test    2/4   50.00\n"), std::string::npos) << history;
  EXPECT_NE(history.find("  Dee Eng  DEE1     test    2/2  100.00\n"), std::string::npos) << history;
}

}  // namespace
}  // namespace quill
