/*
 * Plays the test-taking command against a scripted program: keys are typed ahead, the command is
 * driven until it returns or wants a key that is not there, and the text page, tones, pauses and
 * log files are then compared. What is on screen only for a moment is caught by hooks on pauses
 * and key reads, so those must be set before the drive. Time comes from the scripted platform,
 * which makes the sound timings exact and lets the order of the questions be varied by setting the
 * clock. The last tests leave the screen aside and measure the shuffle and the random generator
 * behind it by counting many draws.
 */
#include "quiz/run/quiz_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "quiz/run/scoring.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::EntryBytes;
using testing::MessageShown;
using testing::QuizOfAnswersOne;
using testing::ScriptedProgram;

class QuizRunTest : public ::testing::Test {
 protected:
  QuizRunTest() {
    p.StartUp();
    // The log must exist, even empty: a missing one is reported before the sign-in, and the tests
    // that type a name would stop at that message.
    p.folder.Write("QUILL.SCR", "");
  }
  // Opens the test through the Open command.
  void Load(const std::string& bytes, std::string_view baseName = "WORDS") {
    ASSERT_TRUE(p.OpenTest(baseName, bytes));
  }
  // Gives 0 when the command has returned, and kStillWaiting when it wanted a key after the typed
  // ones were used up. The second result lets a test look at the screen in the middle of a run.
  int Run() {
    return p.Drive([&] { p.program.RunTest(); });
  }
  std::string Log() const { return p.folder.Read("QUILL.SCR"); }

  // Declared before platform, which is a reference into it: members are initialised in the order
  // of their declaration.
  ScriptedProgram p;
  ScriptedPlatform& platform = p.platform;
  const ColourScheme& scheme = kColourScheme;  // the scripted display is a colour one
};

TEST_F(QuizRunTest, BeforeAnyOpenItIsRefusedWithoutAskingTheName) {
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(MessageShown(platform), "No file opened yet. Use Open/Open first");
  // Text takes the row first and then the first and last column, both included, while CharAt and
  // AttrAt take the column first. Here that is row 8, columns 10 to 69, which is 60 cells.
  EXPECT_EQ(platform.Text(8, 10, 69), std::string(60, ' '));
  platform.Type("\x1b");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(Log(), "");
}

TEST_F(QuizRunTest, AnEmptyTestHasNoQuestionsAndNoScore) {
  Load("");
  // Taken after the open, so the comparison after Esc shows that the message puts back what it
  // covered.
  TextPage before = platform.Page();
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(MessageShown(platform), "This test has no questions");
  platform.Type("\x1b");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(platform.Page(), before);
  EXPECT_EQ(Log(), "");
}

TEST_F(QuizRunTest, TheWindowAndTheScoreLineAsTheAnswersCome) {
  Load(QuizOfAnswersOne(2));
  // No answer follows the name, so the run stops at the first question with the counts still at
  // zero.
  platform.Type("Ann Lee\r");
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(platform.CharAt(1, 5), 201);  // window 1,5 to 78,19
  EXPECT_EQ(platform.CharAt(78, 19), 188);
  EXPECT_EQ(platform.Text(6, 4, 30), "Ann, your score thus far is");
  EXPECT_EQ(platform.AttrAt(4, 6), scheme.attrText);
  // The counts are four wide, at columns 4-7 and 23-26, and the score is six wide, at 60-65. With
  // nothing asked yet the score is still shown as 0.00.
  EXPECT_EQ(platform.Text(7, 4, 65), "   0  right out of    0" + std::string(23, ' ') + "% SCORE:    0.00");
  for (int c : {4, 7, 23, 26, 60, 65}) EXPECT_EQ(platform.AttrAt(c, 7), scheme.attrEmphasis) << c;
  for (int c : {10, 21, 50, 57}) EXPECT_EQ(platform.AttrAt(c, 7), scheme.attrText) << c;
  std::string question = platform.Text(9, 3, 4);
  // The shuffle decides which of the two comes first, so either is accepted.
  EXPECT_TRUE(question == "Q1" || question == "Q2");
  EXPECT_EQ(platform.AttrAt(3, 9), 0x0B);
  const char* choices[] = {"one", "two", "three", "four"};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(platform.Text(11 + j, 8, 9), std::to_string(j + 1) + ".");
    EXPECT_EQ(platform.AttrAt(8, 11 + j), scheme.attrText);
    // The last column is included, hence 10 plus the length: "three" takes columns 11 to 15.
    EXPECT_EQ(platform.Text(11 + j, 11, 10 + static_cast<int>(std::strlen(choices[j]))), choices[j]);
    EXPECT_EQ(platform.AttrAt(11, 11 + j), 0x0B);
  }
  EXPECT_EQ(platform.Text(16, 8, 25), "Correct answer is?");
  EXPECT_EQ(platform.AttrAt(8, 16), scheme.attrText);

  struct Case {
    std::string_view first;
    std::string counts;
  };
  // With two questions, one answer leaves the run waiting at the second, the score line brought up
  // to date. A test of one question would have ended instead.
  for (Case c : {Case{"1", "   1  right out of    1"}, Case{"2", "   0  right out of    1"}}) {
    ScriptedProgram q;
    q.StartUp();
    q.folder.Write("WORDS.TST", QuizOfAnswersOne(2));
    q.folder.Write("QUILL.SCR", "");
    q.platform.Type("words\r");
    ASSERT_EQ(q.Drive([&] { q.program.OpenCommand(); }), 0);
    q.platform.Type("Ann\r");
    q.platform.Type(c.first);
    EXPECT_EQ(q.Drive([&] { q.program.RunTest(); }), ScriptedProgram::kStillWaiting);
    EXPECT_EQ(q.platform.Text(7, 4, 26), c.counts);
    EXPECT_EQ(q.platform.Text(7, 60, 65), c.first == "1" ? "100.00" : "  0.00");
    // The verdict's twelve cells are blank again, in the plain text colour, by the time the next
    // question waits.
    EXPECT_EQ(q.platform.Text(17, 25, 36), std::string(12, ' '));
    EXPECT_EQ(q.platform.AttrAt(25, 17), scheme.attrText);
  }
}

TEST_F(QuizRunTest, AFirstNameOfMoreThan25IsCut) {
  Load(QuizOfAnswersOne(1));
  // The first name ends at the space. Its 30 letters are cut to 25, which with the 24 characters
  // after them fill columns 4 to 52.
  platform.Type(std::string(30, 'w') + " x\r");
  EXPECT_EQ(Run(), ScriptedProgram::kStillWaiting);
  EXPECT_EQ(platform.Text(6, 4, 52), std::string(25, 'w') + ", your score thus far is");
}

TEST(QuizRunScoring, ScoreRatingAndWarningByResult) {
  struct Case {
    int right, asked;
    const char* score;
    const char* rating;
    bool warning;
  };
  // The cases stand close to the limits: 75.00 brings the warning and 76.00 does not, though both
  // have the same rating. 1 of 32 is 3.125 and shows as 3.13, so the half is rounded up.
  const Case cases[] = {
      {20, 20, "100.00", " SUPER WORD SCHOLAR.", false}, {19, 20, " 95.00", " SUPER WORD SCHOLAR.", false},
      {9, 10, " 90.00", " WORD SCHOLAR.", false},        {4, 5, " 80.00", " GOOD WORD SCHOLAR.", false},
      {3, 4, " 75.00", " SO-SO WORD SCHOLAR.", true},    {38, 50, " 76.00", " SO-SO WORD SCHOLAR.", false},
      {2, 3, " 66.67", " POOR WORD SCHOLAR.", true},     {1, 32, "  3.13", " SHAMEFUL WORD WIMP!", true},
      {0, 1, "  0.00", " SHAMEFUL WORD WIMP!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + "/" + std::to_string(c.asked));
    ScriptedProgram p;
    p.StartUp();
    p.folder.Write("QUILL.SCR", "");
    p.folder.Write("T.TST", QuizOfAnswersOne(c.asked));
    p.platform.Type("t\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    p.platform.Type("Ann\r");
    // Answer 1 is right in each question, so the order of the shuffle does not matter: 19 of 20 is
    // nineteen 1s and then one 2.
    p.platform.Type(std::string(static_cast<std::size_t>(c.right), '1'));
    p.platform.Type(std::string(static_cast<std::size_t>(c.asked - c.right), '2'));
    p.platform.Type("\x1b");  // for the warning, when there is one

    TextPage atRating{};
    // The rating is on screen during the pause of 2000 ms, so the page is copied then and not
    // after the run has returned.
    p.platform.onPause = [&](int ms) {
      if (ms == 2000) atRating = p.platform.Page();
    };
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
    // Reads the copied page as Text reads the live one. A cell's character is at CellOffset and
    // its attribute in the byte after it.
    auto text = [&](int row, int first, int last) {
      std::string s;
      for (int col = first; col <= last; ++col)
        s.push_back(static_cast<char>(atRating[CellOffset(col, row)]));
      return s;
    };
    std::string rating = c.rating;
    EXPECT_EQ(text(7, 60, 65), c.score);
    EXPECT_EQ(text(7, 4, 7), CountText(c.right).view());
    EXPECT_EQ(text(7, 23, 26), CountText(c.asked).view());
    EXPECT_EQ(text(10, 12, 40), "This score qualifies you as a");
    // The rating begins at column 42 with its own leading space: " WORD SCHOLAR." has 14
    // characters and ends at column 55.
    EXPECT_EQ(text(10, 42, 41 + static_cast<int>(rating.size())), rating);
    EXPECT_EQ(atRating[CellOffset(42, 10) + 1], 0x3E);
    EXPECT_EQ(text(9, 3, 76), std::string(74, ' '));
    EXPECT_EQ(text(16, 8, 25), "Correct answer is?");
    // The warning takes the Esc. Without one the Esc is still unread, so the count of keys left
    // tells whether the warning came.
    EXPECT_EQ(p.platform.KeysLeft(), c.warning ? 0u : 1u);

    std::string log = p.folder.Read("QUILL.SCR");
    // The record is four fields, each with a count byte before it: 1+40, 1+8, 1+4 and 1+6 make 62.
    // The score's text therefore begins at 41+9+5+1 = 56.
    ASSERT_EQ(log.size(), 62u);
    EXPECT_EQ(log.substr(56, 6), c.score);
  }
}

TEST_F(QuizRunTest, AWrongAnswerAndAPoorEndingSoundAtTheirTimes) {
  Load(EntryBytes("word", {"a", "b", "c", "d"}, "1"));
  platform.Type("Ann\r2\x1b");
  std::vector<std::string> verdictAtPause;
  // A star after the text stands for the attribute 0x74, so one comparison covers both the wording
  // and the colour of the verdict.
  platform.onPause = [&](int) {
    verdictAtPause.push_back(platform.Text(17, 25, 36) + (platform.AttrAt(25, 17) == 0x74 ? "*" : ""));
  };
  // Start-up and the open may have paused already, so times and pauses are counted from here.
  std::int64_t t = platform.nowMs();
  std::size_t firstPause = platform.pauses().size();
  ASSERT_EQ(Run(), 0);

  struct Tone {
    int hertz;
    std::int64_t at, length;
  };
  // Each tone also counts as a pause and moves the clock on. Two tones end at 240, two more at
  // 480, and the verdict's 500 ms lead to 980. The warning's tones end at 1220, 75 ms of silence
  // give 1295, and the beep from 1535 to 1660 comes just before the rating's pause.
  const Tone expected[] = {
      {440, 0, 120},    {350, 120, 120},  {440, 240, 120}, {350, 360, 120},  // around the verdict
      {440, 980, 120},  {350, 1100, 120},                                    // the warning
      {440, 1295, 120}, {350, 1415, 120},                                    // 75 ms later
      {440, 1535, 125},                                                      // the message's beep
  };
  ASSERT_EQ(platform.tones().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(platform.tones()[i].hertz, expected[i].hertz) << i;
    EXPECT_EQ(platform.tones()[i].startMs - t, expected[i].at) << i;
    EXPECT_EQ(platform.tones()[i].lengthMs, expected[i].length) << i;
  }
  const std::string wrong = "   WRONG!   *";
  const std::string blank(12, ' ');
  // Must hold before the first five are copied, or the range would run past the end.
  ASSERT_GE(verdictAtPause.size(), 5u);
  // The first two tones sound before the verdict is drawn; the other two and the 500 ms pause come
  // with it on screen.
  EXPECT_EQ(std::vector<std::string>(verdictAtPause.begin(), verdictAtPause.begin() + 5),
            (std::vector<std::string>{blank, blank, wrong, wrong, wrong}));
  std::vector<RecordedPause> pauses(platform.pauses().begin() + static_cast<std::ptrdiff_t>(firstPause),
                                    platform.pauses().end());
  ASSERT_EQ(pauses.size(), 12u);
  EXPECT_EQ(pauses[4].startMs - t, 480);
  EXPECT_EQ(pauses[4].lengthMs, 500);
  EXPECT_EQ(pauses[7].startMs - t, 1220);
  EXPECT_EQ(pauses[7].lengthMs, 75);
  EXPECT_EQ(pauses.back().startMs - t, 1660);
  EXPECT_EQ(pauses.back().lengthMs, 2000);
}

TEST_F(QuizRunTest, ARightAnswerShowsCorrectWithoutASound) {
  Load(EntryBytes("word", {"a", "b", "c", "d"}, "1"));
  platform.Type("Ann\r1");
  std::string verdict;
  platform.onPause = [&](int ms) {
    if (ms == 500) verdict = platform.Text(17, 25, 36);
  };
  // A full score brings no warning, so no Esc is typed and the run still returns by itself.
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(verdict, "  CORRECT!  ");
  EXPECT_TRUE(platform.tones().empty());
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST(QuizRunJudging, AKeyIsRightWhenItIsTheAnswerText) {
  struct Case {
    const char* answer;
    std::string keys;
    bool right;
  };
  // Keys with a zero byte are given their length, since the string would otherwise end there. The
  // literal is split after \x48 because the 1 would be read as another hex digit. An extended
  // key's scan code is matched too: 31h is also the character 1, so it answers as that key does.
  const Case cases[] = {
      {"3", "3", true},
      {"3", "1", false},
      {"3", "4", false},
      {"", "1", false},
      {"", "4", false},
      {"1",
       std::string("x\r 5\0\x48"
                   "1",
                   7),
       true},                                   // other keys, and an extended key's 0, do nothing
      {"1", std::string("\x00\x31", 2), true},  // Alt+N: scan code 31h
      {"2", std::string("\x00\x32", 2), true},  // Alt+M: scan code 32h
      {"1", std::string("\x00\x32", 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " / " + c.keys);
    ScriptedProgram p;
    p.StartUp();
    p.folder.Write("QUILL.SCR", "");
    p.folder.Write("T.TST", EntryBytes("word", {"a", "b", "c", "d"}, c.answer));
    p.platform.Type("t\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    p.platform.Type("Ann\r");
    p.platform.Type(c.keys);
    // A right answer leaves this Esc unread, so the keys left are not checked here.
    p.platform.Type("\x1b");  // the poor-score warning
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
    // With one question the logged score is the judgement itself: 100.00 or 0.00.
    EXPECT_EQ(p.folder.Read("QUILL.SCR").substr(56, 6), c.right ? "100.00" : "  0.00");
  }
}

TEST(QuizRunEntries, EveryQuestionOnceWithNothingOfTheOneBefore) {
  // Each entry has a field shorter than the other's; runs at different
  // times of day give both orders.
  const std::string bytes =
      EntryBytes(std::string(74, 'L'), {"a", "b", "c", "d"}, "1") +
      EntryBytes("Hi",
                 {std::string(25, 'w'), std::string(25, 'x'), std::string(25, 'y'), std::string(25, 'z')},
                 "1");
  std::set<std::string> orders;
  // Stops as soon as both orders have been seen; 50 start times are the most it tries.
  for (int hundredths = 0; hundredths < 50 && orders.size() < 2; ++hundredths) {
    ScriptedProgram p;
    p.StartUp();
    p.folder.Write("QUILL.SCR", "");
    p.folder.Write("T.TST", bytes);
    p.platform.Type("t\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    // Set before the run, since the shuffle takes its order from the clock.
    p.platform.SetTime({11, 0, 0, hundredths});
    p.platform.Type("Ann\r11");
    std::vector<TextPage> shown;
    p.platform.onPause = [&](int ms) {
      if (ms == 500) shown.push_back(p.platform.Page());
    };
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
    ASSERT_EQ(shown.size(), 2u);
    std::string order;
    for (const TextPage& page : shown) {
      auto text = [&](int row, int first, int last) {
        std::string s;
        for (int col = first; col <= last; ++col) s.push_back(static_cast<char>(page[CellOffset(col, row)]));
        return s;
      };
      std::string question = text(9, 3, 76);
      bool longOne = question[0] == 'L';
      order += longOne ? 'L' : 'H';
      // "Hi" and 72 blanks fill the 74 columns, so any L left from a longer question before it
      // would show.
      EXPECT_EQ(question, longOne ? std::string(74, 'L') : "Hi" + std::string(72, ' '));
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(text(11 + j, 11, 35),
                  longOne ? std::string(1, static_cast<char>('a' + j)) + std::string(24, ' ')
                          : std::string(25, static_cast<char>('w' + j)));
      }
      // Column 5 is the first cell after "Hi", so there the colour must be back to plain text; in
      // the long question it is still inside the text.
      EXPECT_EQ(page[CellOffset(5, 9) + 1], longOne ? 0x0B : kColourScheme.attrText);
    }
    ASSERT_TRUE(order == "LH" || order == "HL") << order;
    orders.insert(order);
  }
  // Both orders are needed: each puts a short field over a long one in different places, the
  // question in one and the choices in the other.
  EXPECT_EQ(orders.size(), 2u);
}

TEST_F(QuizRunTest, EscDuringAQuestionLeavesNoRecordAndDoesNotTouchTheLog) {
  Load(QuizOfAnswersOne(2));
  // Filled rather than empty, so that cutting the log short or writing it anew would be seen.
  p.folder.Write("QUILL.SCR", std::string(62, 's'));
  struct stat before {};
  ASSERT_EQ(stat(p.folder.PathOf("QUILL.SCR").c_str(), &before), 0);
  TextPage page = platform.Page();
  platform.Type("Ann\r1\x1b");  // Esc on the last question
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(platform.Page(), page);
  EXPECT_EQ(platform.pauses().back().lengthMs, 500);  // no rating pause
  struct stat after {};
  ASSERT_EQ(stat(p.folder.PathOf("QUILL.SCR").c_str(), &after), 0);
  EXPECT_EQ(after.st_size, 62);
  // The size and the bytes would not show the same contents being written again; the time of the
  // last change does.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(Log(), std::string(62, 's'));
}

TEST_F(QuizRunTest, TheRecordOfAFinishedRun) {
  Load(QuizOfAnswersOne(4), "algebra1");
  platform.Type("ann lee\r1121\x1b");
  ASSERT_EQ(Run(), 0);
  // The name is padded to 40 (28h), 7 letters and 33 blanks, and keeps its case, while the test's
  // name is in capitals. Three right of four give 75.00. The count bytes stand in literals of
  // their own because a letter such as the a of "ann" would be read as a hex digit.
  std::string expected =
      "\x28"
      "ann lee" +
      std::string(33, ' ') +
      "\x08"
      "ALGEBRA1"
      "\x04"
      "TST*"
      "\x06"
      " 75.00";
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(QuizRunTest, BothRecordsAreOnDiskAsTheLastVerdictShows) {
  Load(QuizOfAnswersOne(2));
  // The answers record is kept when this log exists, so an empty one is enough to ask for it.
  p.folder.Write("QUILL.ANS", "");
  std::vector<std::size_t> sizesAtVerdicts;
  platform.onPause = [&](int ms) {
    if (ms == 500) sizesAtVerdicts.push_back(Log().size() + p.folder.Read("QUILL.ANS").size());
  };
  platform.Type("Ann\r12\x1b");  // the Esc for the warning
  ASSERT_EQ(Run(), 0);
  // Nothing is written at the first verdict. At the second both records, 254 bytes together, are
  // there before its pause begins.
  EXPECT_EQ(sizesAtVerdicts, (std::vector<std::size_t>{0, 62 + 192}));
}

TEST_F(QuizRunTest, ALogGoneDuringTheRunIsShownOverTheWindowWhichThenCloses) {
  Load(QuizOfAnswersOne(1));
  TextPage page = platform.Page();
  bool windowUnderMessage = false;
  // The 125 ms pause is the message's beep. The window's corner at column 1, row 5 must still be
  // there under it.
  platform.onPause = [&](int ms) {
    if (ms == 125) windowUnderMessage = platform.CharAt(1, 5) == 201;
  };
  std::string atTheEsc;  // the message the last key answers
  platform.onKeyRead = [&] {
    // Gone once the run has begun, after the check before the sign-in.
    std::filesystem::remove(p.folder.PathOf("QUILL.SCR"));
    // The key about to be read still counts as left, so 1 means the final Esc. The answer was
    // right, so that Esc can only be for the log's message and not for a warning.
    if (platform.KeysLeft() == 1) atTheEsc = MessageShown(platform);
  };
  platform.Type("Ann\r1\x1b");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(windowUnderMessage);
  EXPECT_EQ(atTheEsc, "File name as typed in not found on disk");
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(platform.Page(), page);
  // The failed write must not make a new log.
  EXPECT_FALSE(p.folder.Exists("QUILL.SCR"));
}

TEST_F(QuizRunTest, ALogThatCannotBeWrittenIsReportedBeforeTheSignIn) {
  struct Case {
    std::string_view what;
    std::function<void(const std::string& path)> make;
    std::string_view message;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, "File name as typed in not found on disk"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "File access denied"},
  };
  for (const Case& c : cases) {
    ScriptedProgram q;
    q.StartUp();
    q.folder.Write("WORDS.TST", QuizOfAnswersOne(1));
    q.platform.Type("words\r");
    ASSERT_EQ(q.Drive([&] { q.program.OpenCommand(); }), 0);
    // Done after the open, so what is wrong with the log is met by the run itself.
    c.make(q.folder.PathOf("QUILL.SCR"));
    TextPage page = q.platform.Page();
    EXPECT_EQ(q.Drive([&] { q.program.RunTest(); }), ScriptedProgram::kStillWaiting) << c.what;
    EXPECT_EQ(MessageShown(q.platform), c.message) << c.what;
    q.platform.Type("\x1b");
    EXPECT_EQ(q.Drive([&] { q.program.RunTest(); }), 0) << c.what;
    EXPECT_EQ(q.platform.KeysLeft(), 0u) << c.what << ": no name asked";
    EXPECT_EQ(q.platform.Page(), page) << c.what;
  }
}

TEST_F(QuizRunTest, NoRoomUnderTheFileSizeLimitIsReportedBeforeTheSignIn) {
  struct Case {
    const char* what;
    std::int64_t limit;
    bool answersLog;
    bool refused;
  };
  // The limit is for each file and both logs start empty, so 192 is enough for the two records
  // though they make 254 together. At 100 the score record alone would fit, but the run is refused
  // as a whole.
  const Case cases[] = {
      {"no file may grow", 0, false, true},
      {"one byte short of the score record", 61, false, true},
      {"room for the score record", 62, false, false},
      {"room for the score record, not the answers record", 100, true, true},
      {"room for both", 192, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedProgram q;
    q.StartUp();
    q.folder.Write("WORDS.TST", QuizOfAnswersOne(1));
    q.folder.Write("QUILL.SCR", "");
    if (c.answersLog) q.folder.Write("QUILL.ANS", "");
    q.platform.Type("words\r");
    ASSERT_EQ(q.Drive([&] { q.program.OpenCommand(); }), 0);
    q.platform.SetFileSizeLimit(c.limit);
    // A refusal is answered by Esc alone. If the name were asked for, the drive would run out of
    // keys and not return 0.
    q.platform.Type(c.refused ? "\x1b" : "ann\r1");
    ASSERT_EQ(q.Drive([&] { q.program.RunTest(); }), 0);
    EXPECT_EQ(q.platform.KeysLeft(), 0u);
    EXPECT_EQ(q.folder.Read("QUILL.SCR").size(), c.refused ? 0u : 62u);
  }
}

TEST_F(QuizRunTest, AHangUpAfterTheLastAnswerStillLeavesTheRecordOneBeforeItNone) {
  struct Case {
    int entries;
    std::string_view answers;  // then the terminal hangs up
    std::size_t logSize;
  };
  const Case cases[] = {
      {2, "1", 0},    // before the last answer
      {1, "2", 62},   // during the poor-score warning
      {2, "11", 62},  // after a good score: the next key read, at the menu
  };
  for (const Case& c : cases) {
    ScriptedProgram q;
    q.folder.Write("WORDS.TST", QuizOfAnswersOne(c.entries));
    q.folder.Write("QUILL.SCR", "");
    q.platform.Type("\r\rwords\r");  // Open from the menu
    q.platform.Type("ttAnn\r");      // then Test
    q.platform.Type(c.answers);
    // The typed keys are read first, and the hang-up is met at the next read. The record is
    // written before the last verdict, so the warning and the menu both come too late to lose it.
    q.platform.HangUp();
    EXPECT_EQ(q.Run(), ScriptedPlatform::kHangUpExitCode) << c.answers;
    EXPECT_EQ(q.folder.Read("QUILL.SCR").size(), c.logSize) << c.answers;
  }
}

TEST(QuestionShuffle, EachOrderAsLikelyAsAnother) {
  ScriptedPlatform platform;
  QuestionShuffle shuffle(platform);
  EntryTables tables;
  QuizState state(&tables);
  state.entryCount = 3;
  std::map<std::array<std::int16_t, 3>, int> counts;
  constexpr int kRuns = 6000;
  for (int i = 0; i < kRuns; ++i) {
    // A step of one hundredth for each run: the 6000 runs cover 10:00:00.00 to 10:00:59.99, and no
    // start time comes twice.
    platform.SetTime({10, i / 6000, i / 100 % 60, i % 100});
    shuffle.ShuffleOrder(state);
    counts[{state.questionOrder[0], state.questionOrder[1], state.questionOrder[2]}]++;
  }
  // Three entries have 3! = 6 orders, and each of them must turn up.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    std::set<std::int16_t> entries(order.begin(), order.end());
    EXPECT_EQ(entries, (std::set<std::int16_t>{1, 2, 3}));
    // 6000 runs over 6 orders make 1000 each, and a fifth of that, 200, is allowed either way.
    EXPECT_NEAR(count, kRuns / 6, kRuns / 6 / 5);
  }
}

TEST(RandomGenerator, DrawsEveryValueBelowTheBound) {
  RandomGenerator random;
  // The seed is fixed, so the counts are the same at each run of the test.
  random.Seed(1);
  std::array<int, 50> seen{};
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t r = random.Below(50);
    ASSERT_LT(r, 50u);
    seen[r]++;
  }
  // 20000 draws over 50 values make 400 each, and the counts may lie between 280 and 520.
  for (int count : seen) EXPECT_NEAR(count, 400, 120);
  // The smallest bound leaves 0 as the one possible value.
  EXPECT_EQ(random.Below(1), 0u);
}

}  // namespace
}  // namespace quill
