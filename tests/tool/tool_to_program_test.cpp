// A teacher's CSV made into a test and a score log by the tool, then opened
// and taken in the program through its own Open and Test commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "support/test_data.h"
#include "tool/teacher_commands.h"

namespace quill {
namespace {

using testing::ScriptedProgram;

// Answers as teachers write them, a quoted comma and a character that the
// tool turns into code page 437 (é is 82h).
constexpr std::string_view kLessonCsv =
    "question,choice1,choice2,choice3,choice4,answer\n"
    "What does 'terse' mean?,Brief,Long,Kind,Wet,A\n"
    "What does 'caf\u00e9' mean?,A bar,A coffee house,A car,A cake,b\n"
    "\"Which is a fruit, not a vegetable?\",Leek,Carrot,Tomato,Kale,3\n"
    "What does 'vast' mean?,Tiny,Narrow,Shallow,Huge, D \n";

// Each question as the program shows it, and the key the student presses:
// the right one except for 'vast'.
const std::map<std::string, char> kStudentAnswers = {
    {"What does 'terse' mean?", '1'},
    {"What does 'caf\x82' mean?", '2'},
    {"Which is a fruit, not a vegetable?", '3'},
    {"What does 'vast' mean?", '1'},
};

TEST(ToolMadeQuiz, OpensAndIsTakenInTheProgram) {
  ScriptedProgram p;
  p.folder.Write("lesson.csv", kLessonCsv);
  std::ostringstream out, err;
  tool::ImportRequest request{p.folder.PathOf("lesson.csv"), p.folder.PathOf("LESSON.TST"), std::nullopt,
                              false};
  ASSERT_EQ(tool::Import(request, out, err), tool::kExitOk) << err.str();
  ASSERT_EQ(tool::NewLog(p.folder.path(), out, err), tool::kExitOk) << err.str();
  ASSERT_EQ(p.folder.Read("QUILL.SCR"), "");

  p.StartUp();
  p.platform.Type("lesson\r");
  ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
  EXPECT_EQ(testing::MessageShown(p.platform), "");
  const QuizState& state = p.program.quizState();
  ASSERT_TRUE(state.testLoaded);
  ASSERT_EQ(state.entryCount, 4);
  EXPECT_EQ(state.testBaseName, std::string_view("LESSON"));
  EXPECT_EQ(state.entryTable()[1].question, std::string_view("What does 'caf\x82' mean?"));
  EXPECT_EQ(state.entryTable()[3].choices[3], std::string_view("Huge"));

  // The student answers what each question asks, in whatever order it
  // comes, and puts the warning away.
  std::vector<std::string> asked;
  std::vector<std::string> messages;
  p.platform.onKeyRead = [&] {
    if (p.platform.KeysLeft() > 0) return;
    if (std::string message = testing::MessageShown(p.platform); !message.empty()) {
      messages.push_back(message);
      p.platform.Type("\x1b");
      return;
    }
    const std::string row = p.platform.Text(9, 3, 76);
    for (const auto& [question, key] : kStudentAnswers) {
      if (!row.starts_with(question)) continue;
      asked.push_back(question);
      p.platform.Key(static_cast<std::uint8_t>(key));
      return;
    }
  };
  p.platform.Type("ann lee\r");
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0) << "waiting with:\n" << p.platform.Text(9);
  p.platform.onKeyRead = nullptr;

  std::vector<std::string> sorted = asked;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> all;
  for (const auto& answer : kStudentAnswers) all.push_back(answer.first);
  EXPECT_EQ(sorted, all) << "each question once";
  EXPECT_EQ(messages, std::vector<std::string>{"Poor score indicates you should review Learn section"});

  const std::string log = p.folder.Read("QUILL.SCR");
  ASSERT_EQ(log.size(), 62u);
  EXPECT_EQ(log[0], 40);
  EXPECT_EQ(log.substr(1, 40), "ann lee" + std::string(33, ' '));
  EXPECT_EQ(log[41], 6);
  EXPECT_EQ(log.substr(42, 6), "LESSON");  // the two bytes after it carry no meaning
  EXPECT_EQ(log[50], 4);
  EXPECT_EQ(log.substr(51, 4), "TST*");
  EXPECT_EQ(log[55], 6);
  EXPECT_EQ(log.substr(56, 6), " 75.00");
}

}  // namespace
}  // namespace quill
