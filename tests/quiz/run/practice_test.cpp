// The Test command in practice: the right answer after a wrong one, the
// misses asked again until right, the first answers rated, no score.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pty_process.h"
#include "platform/pty_steps.h"
#include "quiz/run/answers_record.h"
#include "quiz/run/practice_list.h"
#include "support/program_fixture.h"
#include "support/test_data.h"
#include "tool/log_commands.h"
#include "tool/teacher_commands.h"

namespace quill {
namespace {

using testing::EntryBytes;
using testing::MessageShown;
using testing::QuizOfAnswersOne;
using testing::ScriptedProgram;

// Starts a practice program on a scripted platform with an empty score log, so a test can tell
// that nothing was added to it. A test loads its questions, queues keys and calls Run, which comes
// back with kStillWaiting when the program wants a key and none is left; the screen can then be
// looked at as it stands.
class PracticeTest : public ::testing::Test {
 protected:
  PracticeTest() : p(RunKind::kPractice) {
    p.StartUp();
    p.folder.Write("QUILL.SCR", "");
  }
  // A failed assertion here leaves just this function; the test that called it goes on.
  void Load(const std::string& bytes) { ASSERT_TRUE(p.OpenTest("WORDS", bytes)); }
  int Run() {
    return p.Drive([&] { p.program.RunTest(); });
  }

  ScriptedProgram p;
  // Bound to a part of p, so it must stay declared after p.
  ScriptedPlatform& platform = p.platform;
  const ColourScheme& scheme = kColourScheme;  // the scripted display is a colour one
};

// In a privileged (class install) run, practice is given only of the tests
// that QUILL.PRA lists; any other is refused with one line and nothing of
// it shown. Unprivileged, the list means nothing.
TEST(PracticePermission, APrivilegedRunPractisesOnlyTheListedTests) {
  struct Case {
    const char* what;
    bool privileged;
    const char* list;  // nullptr: no QUILL.PRA
    bool allowed;
  };
  // The list is matched by whole names, in either case, with spaces around them and the ending
  // .tst ignored. A longer name, a shorter one or a commented line does not allow WORDS.
  const Case cases[] = {
      {"privileged, no list", true, nullptr, false},
      {"privileged, listed among others", true, "# week 1\r\nquiz\r\n\r\n  Words.tst  \r\nother\r\n", true},
      {"privileged, listed on a last line without its line feed", true, "quiz\nwords", true},
      {"privileged, only others listed", true, "quiz\nwordsx\nword\n#words\n", false},
      {"privileged, an empty list", true, "", false},
      {"unprivileged, no list", false, nullptr, true},
      {"unprivileged, others listed", false, "quiz\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedProgram p(RunKind::kPractice);
    p.StartUp();
    p.platform.SetPrivileged(c.privileged);
    if (c.list != nullptr) p.folder.Write("QUILL.PRA", c.list);
    ASSERT_TRUE(p.OpenTest("WORDS", QuizOfAnswersOne(1)));
    // Taken after the test is opened and before it is run, so that anything the refused run leaves
    // on the screen shows up as a difference.
    const TextPage before = p.platform.Page();
    std::string shown;
    p.platform.onKeyRead = [&] {
      if (shown.empty()) shown = MessageShown(p.platform);
    };
    // An allowed run gets a name and one right answer. A refused one gets the Esc that puts its
    // message away; had it asked for a name, the run would not end as expected below.
    p.platform.Type(c.allowed ? "Ann\r1" : "\x1b");
    const int ended = p.Drive([&] { p.program.RunTest(); });
    if (c.allowed) {
      // The only question has been answered, so the program stands at the rating and waits for a
      // key.
      EXPECT_EQ(ended, ScriptedProgram::kStillWaiting);
      EXPECT_EQ(shown, "");
      EXPECT_EQ(p.platform.Text(6, 69, 76), "PRACTICE");
    } else {
      EXPECT_EQ(ended, 0);
      EXPECT_EQ(shown, "This test may not be practised here; ask your teacher");
      EXPECT_EQ(p.platform.KeysLeft(), 0u) << "no name asked";
      EXPECT_EQ(p.platform.Page(), before) << "nothing of the test shown";
    }
  }
}

TEST(PracticePermission, EachLineOfTheListIsReadByTheSameRules) {
  struct Case {
    std::string_view line;
    PracticeLine::Kind kind;
    std::string_view name;
  };
  // A name may have up to eight letters or digits: ABCDEFGH passes and ABCDEFGHI is a fault.
  // Spaces inside, an empty name, letters beyond ASCII and path characters are faults too, while
  // blank lines and comments are passed over.
  const Case cases[] = {
      {"", PracticeLine::kNothing, ""},
      {"   \t\r", PracticeLine::kNothing, ""},
      {"# comment", PracticeLine::kNothing, ""},
      {"week1", PracticeLine::kTest, "WEEK1"},
      {" Week1.TST\r", PracticeLine::kTest, "WEEK1"},
      {"ABCDEFGH.tst", PracticeLine::kTest, "ABCDEFGH"},
      {"ABCDEFGHI", PracticeLine::kFault, ""},
      {"week 1", PracticeLine::kFault, ""},
      {".TST", PracticeLine::kFault, ""},
      {"caf\xc3\xa9", PracticeLine::kFault, ""},
      {"../x", PracticeLine::kFault, ""},
  };
  for (const Case& c : cases) {
    PracticeLine read = ReadPracticeLine(c.line);
    EXPECT_EQ(read.kind, c.kind) << c.line;
    // The name is compared for a valid line alone; for the other kinds this test asks nothing of
    // it.
    if (c.kind == PracticeLine::kTest) {
      EXPECT_EQ(read.baseName.view(), c.name) << c.line;
    }
  }
}

TEST_F(PracticeTest, AWrongAnswerShowsTheRightChoiceUntilAKey) {
  Load(EntryBytes("Brief?", {"long", "terse", "wet", "kind"}, "2"));
  // Choice 2 is right and 3 is pressed. No key follows, so the run stops with the mark still on
  // the screen.
  platform.Type("Ann\r3");
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(platform.Text(6, 4, 30), "Ann, your score thus far is");
  EXPECT_EQ(platform.Text(6, 69, 76), "PRACTICE");
  // AttrAt takes the column first and then the row, whereas Text takes the row first.
  EXPECT_EQ(platform.AttrAt(69, 6), scheme.attrEmphasis);
  EXPECT_EQ(platform.Text(17, 25, 53), "   WRONG!     Right answer: 2");
  // Both ends of the 29-cell field and two cells inside it, so a mark that covers just the words
  // would fail.
  for (int c : {25, 36, 39, 53}) EXPECT_EQ(platform.AttrAt(c, 17), 0x74) << c;
  // The marked bar is 28 cells wide: eight for the choice and twenty blanks, from column 8 to 35.
  EXPECT_EQ(platform.Text(12, 8, 35), "2. terse" + std::string(20, ' '));
  for (int c : {8, 10, 11, 35}) EXPECT_EQ(platform.AttrAt(c, 12), 0x74) << c;
  EXPECT_EQ(platform.AttrAt(8, 13), scheme.attrText) << "the other choices as they were";
  EXPECT_EQ(platform.AttrAt(11, 13), 0x0B);
  EXPECT_EQ(platform.Text(18, 25, 49), "Press any key to continue");
  EXPECT_EQ(platform.tones().size(), 4u) << "the wrong-answer cue, as in a test";
  for (const RecordedPause& pause : platform.pauses())
    EXPECT_NE(pause.lengthMs, 500) << "no timed verdict: it waits for the key";
  EXPECT_EQ(platform.Text(7, 4, 26), "   0  right out of    0") << "counted once the key goes on";
}

TEST_F(PracticeTest, AnyKeyPutsTheMarkAwayAndTheMissComesBack) {
  Load(EntryBytes("Brief?", {"long", "terse", "wet", "kind"}, "2"));
  // The x puts the mark away and is used up by that; if it also counted as an answer, the screen
  // would not stand at the question as checked below.
  platform.Type("Ann\r3x");
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(platform.Text(9, 3, 8), "Brief?") << "asked again";
  // Blanks are expected over the full width of both messages, since a leftover piece would show
  // beside the question asked again.
  EXPECT_EQ(platform.Text(17, 25, 53), std::string(29, ' '));
  EXPECT_EQ(platform.Text(18, 25, 49), std::string(25, ' '));
  EXPECT_EQ(platform.Text(12, 8, 15), "2. terse");
  EXPECT_EQ(platform.AttrAt(8, 12), scheme.attrText);
  // Column 11 has its own colour within the choice, so clearing the mark must restore it
  // separately from the cells around it.
  EXPECT_EQ(platform.AttrAt(11, 12), 0x0B);
  EXPECT_EQ(platform.AttrAt(35, 12), scheme.attrText);
  EXPECT_EQ(platform.Text(7, 4, 26), "   0  right out of    1")
      << "a question asked again is not counted again";
}

// Answers each question wrong (2) the first `misses` times it is shown,
// then right (1); presses a space after a wrong answer and under the
// rating, which it keeps as it showed.
struct Student {
  // The handler set here keeps a pointer to this object, so a Student must stay where it was made;
  // the destructor takes the handler away before the object is gone.
  explicit Student(ScriptedPlatform& platform, std::map<std::string, int> misses)
      : platform_(platform), misses_(std::move(misses)) {
    platform.onKeyRead = [this] { Answer(); };
  }
  ~Student() { platform_.onKeyRead = nullptr; }
  void Answer() {
    if (platform_.KeysLeft() > 0) return;
    // Must come before the check for "Press any key", because the rating shows that line too and
    // would otherwise be passed without being recorded.
    if (platform_.Text(10, 12, 40) == "This score qualifies you as a") {
      // The page is copied before the space is queued, since that key closes the window and the
      // rating can no longer be read from the platform.
      atRating = platform_.Page();
      tonesAtRating = platform_.tones().size();
      messageAtRating = MessageShown(platform_);
      platform_.Type(" ");
      return;
    }
    if (platform_.Text(18, 25, 49) == "Press any key to continue") {
      platform_.Type(" ");
      return;
    }
    std::string question = platform_.Text(9, 3, 4);
    asked.push_back(question);
    // A question not named in the map starts at 0 and is answered right the first time. With a
    // count of 2 it is shown three times in all.
    platform_.Type(misses_[question]-- > 0 ? "2" : "1");
  }
  std::vector<std::string> asked;
  TextPage atRating{};
  std::size_t tonesAtRating = 0;
  std::string messageAtRating;

 private:
  ScriptedPlatform& platform_;
  std::map<std::string, int> misses_;
};

TEST_F(PracticeTest, MissesComeBackUntilRightAndTheFirstAnswersAreRated) {
  Load(QuizOfAnswersOne(3));
  platform.Type("Ann\r");
  // Q1 is right at once, Q2 after two misses and Q3 after one: six questions asked and three wrong
  // answers, but one of three right the first time.
  Student student(platform, {{"Q2", 2}, {"Q3", 1}});
  ASSERT_EQ(Run(), 0);
  // Reads from the page kept at the rating, not from the live screen, where the window is already
  // closed by now.
  auto text = [&](int row, int first, int last) {
    std::string shown;
    for (int c = first; c <= last; ++c)
      shown.push_back(static_cast<char>(student.atRating[CellOffset(c, row)]));
    return shown;
  };
  EXPECT_EQ(text(10, 12, 61), "This score qualifies you as a  SHAMEFUL WORD WIMP!");
  EXPECT_EQ(text(12, 12, 39), "Right the first time: 1 of 3");
  EXPECT_EQ(text(18, 25, 49), "Press any key to continue");
  EXPECT_EQ(text(7, 4, 26), "   1  right out of    3");
  // One right of three is 33.33; the right answers in the later rounds do not improve it.
  EXPECT_EQ(text(7, 60, 65), " 33.33");
  EXPECT_EQ(student.messageAtRating, "") << "no poor-score warning in practice";
  EXPECT_EQ(student.tonesAtRating, 3u * 4u) << "a cue for each wrong answer, none for the rating";
  EXPECT_EQ(platform.tones().size(), 3u * 4u);
  EXPECT_EQ(platform.CharAt(1, 5), ' ') << "the window is closed";
  EXPECT_EQ(p.folder.Read("QUILL.SCR"), "") << "no score record";

  ASSERT_EQ(student.asked.size(), 3u + 2u + 1u);
  std::vector<std::string> first(student.asked.begin(), student.asked.begin() + 3);
  // The order within a round is shuffled, so the rounds are sorted before they are compared.
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  std::vector<std::string> again(student.asked.begin() + 3, student.asked.begin() + 5);
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, (std::vector<std::string>{"Q2", "Q3"}));
  EXPECT_EQ(student.asked.back(), "Q2");
}

TEST_F(PracticeTest, ItsFirstAnswersGoToTheAnswersLogAsAPractice) {
  // The log has to be there beforehand, as a run does not create it.
  p.folder.Write("QUILL.ANS", "");
  Load(QuizOfAnswersOne(3));
  platform.Type("Ann\r");
  Student student(platform, {{"Q2", 2}, {"Q3", 1}});
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(p.folder.Read("QUILL.SCR"), "");
  const std::string log = p.folder.Read("QUILL.ANS");
  ASSERT_EQ(log.size(), AnswersRecord::kSize);
  EXPECT_EQ(log[AnswersRecord::kKindOffset], 1) << "practice";
  EXPECT_EQ(log.substr(AnswersRecord::kNameOffset, 4), std::string("\x28"
                                                                   "Ann"));
  EXPECT_EQ(log[AnswersRecord::kAskedOffset], 3) << "each question once, as first asked";
  EXPECT_EQ(log[AnswersRecord::kRightOffset], 1) << "right the first time";
  // The first round in the order asked, each with its first key.
  for (int k = 0; k < 3; ++k) {
    const std::string question = student.asked[static_cast<std::size_t>(k)];
    // Each pair begins with the entry number. The questions are named Q1 to Q3, so the digit of
    // the name gives it.
    EXPECT_EQ(log[AnswersRecord::kAnswersOffset + 2 * k], question[1] - '0') << k;
    // The first key is kept even though Q2 and Q3 were answered right later, so their pairs hold
    // 2.
    EXPECT_EQ(log[AnswersRecord::kAnswersOffset + 2 * k + 1], question == "Q1" ? '1' : '2') << k;
  }
  // Three pairs take six bytes, and the next byte would be the entry number of a fourth; zero
  // there means the record stops at the first round.
  EXPECT_EQ(log[AnswersRecord::kAnswersOffset + 6], 0) << "the questions asked again are not in it";

  std::ostringstream out, err;
  const std::vector<std::string> logs = {p.folder.path()};
  ASSERT_EQ(tool::History(logs, {}, {}, out, err), tool::kExitOk) << err.str();
  EXPECT_NE(out.str().find("practice"), std::string::npos) << out.str();
}

TEST_F(PracticeTest, NeedsNoScoreLog) {
  // Takes away the score log that the fixture wrote. A practice must run without it, give no
  // message and not create it.
  std::remove(p.folder.PathOf("QUILL.SCR").c_str());
  Load(QuizOfAnswersOne(1));
  platform.Type("Ann\r");
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(MessageShown(platform), "");
  EXPECT_EQ(platform.Text(9, 3, 4), "Q1") << "the question is asked";
  EXPECT_FALSE(p.folder.Exists("QUILL.SCR"));
  EXPECT_FALSE(p.folder.Exists("QUILL.ANS"));
}

TEST_F(PracticeTest, EscLeavesAtAQuestionAndAfterAWrongAnswer) {
  // The first case leaves at the question itself, the second while the mark for a wrong answer is
  // up and waiting for a key.
  for (const char* keys : {"\x1b", "2\x1b"}) {
    SCOPED_TRACE(keys);
    // Both cases use the same program, so the second also shows that a practice can be started
    // again after one was left.
    Load(QuizOfAnswersOne(2));
    platform.Type("Ann\r");
    platform.Type(keys);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(platform.KeysLeft(), 0u);
    EXPECT_EQ(platform.CharAt(1, 5), ' ') << "the window is closed";
  }
  EXPECT_EQ(p.folder.Read("QUILL.SCR"), "");
}

TEST_F(PracticeTest, AQuestionWithoutARightChoiceIsNotAskedAgain) {
  // The empty last argument leaves the question without a right choice, so whatever key is pressed
  // counts as wrong.
  Load(EntryBytes("Odd?", {"a", "b", "c", "d"}, ""));
  std::string verdict;
  platform.onKeyRead = [&] {
    // One key left means that the space is about to be read: the verdict is on the screen and that
    // space will put it away.
    if (platform.KeysLeft() == 1) verdict = platform.Text(17, 25, 53);
  };
  platform.Type("Ann\r2 ");
  // The question is not repeated, so the space leads straight to the rating, where the program
  // waits for a key that is not there.
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(verdict, "   WRONG!" + std::string(20, ' ')) << "no right answer to show";
  EXPECT_EQ(platform.Text(12, 12, 39), "Right the first time: 0 of 1");
  // The handler refers to a local string, while the platform belongs to the fixture and lives
  // longer than this function.
  platform.onKeyRead = nullptr;
}

TEST(PracticeOnATerminal, AWholePracticeFromTheCommandLine) {
  using namespace std::chrono_literals;
  testing::TempFolder folder;
  folder.Write("QUIZ.TST", EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1"));
  folder.Write("QUILL.SCR", "");
  testing::PtyProcess::Options options;
  options.folder = folder.path();
  // The practice is asked for on the command line, which the scripted tests pass over by handing
  // the run kind to the program directly.
  options.arguments = {"--practice"};
  testing::PtyProcess process(options);
  auto shows = [&](std::string_view text) { return process.WaitForText(text, 20s); };
  ASSERT_TRUE(testing::BeginQuiz(process, "quiz", "ann lee"));
  ASSERT_TRUE(shows("PRACTICE")) << process.screen().Dump();
  process.Send("3");
  // Waiting for the mark before the space is sent shows that the program stopped for a key by
  // itself.
  ASSERT_TRUE(shows("Right answer: 1")) << process.screen().Dump();
  process.Send(" ");
  // The question comes back after the miss and is now answered right, yet the rating counts the
  // first answer and says 0 of 1.
  process.Send("1");
  ASSERT_TRUE(shows("Right the first time: 0 of 1")) << process.screen().Dump();
  process.Send(" ");
  process.Send("ee");
  std::optional<int> status = process.WaitExit(20s);
  ASSERT_TRUE(status && WIFEXITED(*status)) << process.screen().Dump();
  // A normal end is not enough: the exit code must be 0 as well, after a practice with a wrong
  // answer in it.
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(folder.Read("QUILL.SCR"), "");
}

}  // namespace
}  // namespace quill
