// Where the program says the student's attention belongs, at every wait of
// a whole run: what a screen reader following the cursor would read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::ScriptedProgram;

// What the page shows, told from its cells alone.
std::string ScreenShown(const ScriptedPlatform& platform, const ColourScheme& scheme) {
  if (!testing::MessageShown(platform).empty()) return "message";
  if (platform.Text(4, 12, 27) == "QUILLMARK TESTER") return "title";
  if (platform.Text(11, 12, 34) == "Type in your full name:") return "name field";
  if (platform.Text(23, 6, 36) == "Name of file to open or create:") return "file name field";
  if (platform.Text(10, 12, 40) == "This score qualifies you as a") return "rating";
  std::string verdict = platform.Text(17, 25, 36);
  if (verdict == "  CORRECT!  " || verdict == "   WRONG!   ") return "verdict";
  if (platform.Text(16, 8, 25) == "Correct answer is?") return "question";
  // The highlighted menu item: its text, and whether it is on the bar.
  for (int row : {5, 6, 7, 3}) {
    std::string item;
    for (int c = 1; c <= kColumns; ++c) {
      if (platform.AttrAt(c, row) == scheme.attrMenuHot && platform.CharAt(c, row) != ' ')
        item.push_back(static_cast<char>(platform.CharAt(c, row)));
    }
    if (!item.empty()) return (row == 3 ? "bar: " : "pull-down: ") + item;
  }
  return "other";
}

struct Seen {
  std::string screen;
  CursorPos focus;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* out) {
  *out << s.screen << " at " << s.focus.column << "," << s.focus.row;
}

// What is shown and where the focus is at each wait, a change at a time.
struct FocusLog {
  explicit FocusLog(ScriptedProgram& p) : platform(p.platform), scheme(kColourScheme) {
    platform.onKeyRead = [this] { Look(); };
    platform.onPause = [this](int) { Look(); };
  }
  ~FocusLog() {
    platform.onKeyRead = nullptr;
    platform.onPause = nullptr;
  }
  void Look() {
    Seen now{ScreenShown(platform, scheme), platform.focus()};
    if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
  }
  ScriptedPlatform& platform;
  const ColourScheme& scheme;
  std::vector<Seen> seen;
};

TEST(ScreenReaderFocus, RestsOnWhatToReadAtEveryWait) {
  ScriptedProgram p;
  p.folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(2));
  p.folder.Write("QUILL.SCR", "");
  p.platform.Type("t\r\r");   // Test before a test is open: a message
  p.platform.Type("\x1b");    // put away
  p.platform.Extended(0x4D);  // Exit on the bar
  p.platform.Type("o\r");     // Open's pull-down, and Open
  p.platform.Type("quiz\r");  // the file
  p.platform.Type("tt");      // Test
  p.platform.Type("ann\r");   // the student
  p.platform.Type("12");      // one right, one wrong
  p.platform.Type("\x1b");    // the warning for 50.00
  p.platform.Type("ee");      // Exit

  FocusLog log(p);
  EXPECT_EQ(p.Run(), 0);

  const std::vector<Seen> expected = {
      {"title", {12, 4}},
      {"bar: Open", {4, 3}},
      {"pull-down: Test", {12, 5}},  // the pull-down's text, after its blanks
      {"message", {1, 1}},
      {"bar: Open", {4, 3}},
      {"bar: Test", {10, 3}},
      {"pull-down: Open", {6, 5}},
      {"file name field", {38, 23}},  // the insertion point as the name is typed
      {"file name field", {39, 23}},
      {"file name field", {40, 23}},
      {"file name field", {41, 23}},
      {"file name field", {42, 23}},
      {"bar: Open", {4, 3}},
      {"pull-down: Test", {12, 5}},
      {"name field", {12, 12}},
      {"name field", {13, 12}},
      {"name field", {14, 12}},
      {"name field", {15, 12}},
      {"question", {3, 9}},
      {"verdict", {25, 17}},
      {"question", {3, 9}},
      {"verdict", {25, 17}},
      {"rating", {12, 10}},
      {"message", {1, 1}},
      {"rating", {12, 10}},  // back on the rating once the warning is put away
      {"bar: Open", {4, 3}},
      {"pull-down: Exit", {17, 5}},
  };
  EXPECT_EQ(log.seen, expected);
}

TEST(ScreenReaderFocus, InPracticeTheRightAnswerIsReadWithTheVerdict) {
  ScriptedProgram p(RunKind::kPractice);
  p.StartUp();
  ASSERT_TRUE(p.OpenTest("QUIZ", testing::QuizOfAnswersOne(1)));
  p.platform.Type("a\r2 1 ");  // wrong, a key, right, a key under the rating
  FocusLog log(p);
  ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  const std::vector<Seen> expected = {
      {"name field", {12, 12}}, {"name field", {13, 12}}, {"question", {3, 9}}, {"verdict", {25, 17}},
      {"question", {3, 9}},     {"verdict", {25, 17}},    {"rating", {12, 10}},
  };
  EXPECT_EQ(log.seen, expected);
}

}  // namespace
}  // namespace quill
