/*
 * Loads test files by way of the Open command, with its messages and keys, and by the loader alone
 * on a real folder. Both ways check one rule: a load that succeeds replaces the entries, their
 * count and the base name together, and one that fails leaves all three as they were. Files are
 * built in memory as whole entries, with stray bytes added where a partial last entry is wanted.
 * Keys are queued before each drive, so a message that has no Esc waiting for it stops the drive
 * with that message still on the screen.
 */
#include "quiz/file/quiz_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/posix_files.h"
#include "support/joined.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::EntryBytes;
using testing::MessageShown;
using testing::QuizOfAnswersOne;
using testing::ScriptedProgram;
using testing::TempFolder;

constexpr std::string_view kEsc = "\x1b";
const std::string kNotFound = "File name as typed in not found on disk";
// The second message after a missing file, shown once Esc has left the first.
const std::string kOpenAgain = "Use Open /Open again; type name in correctly";

// Runs Open with `typed` as the name in fresh programs whose folders
// `prepare` fills, with one more Esc each time, until Open returns: the
// messages it showed in turn, each read at its Esc wait. `done` is the
// program that ran Open to its end.
std::vector<std::string> MessagesOfOpen(const std::function<void(ScriptedProgram&)>& prepare,
                                        std::string_view typed, std::unique_ptr<ScriptedProgram>& done) {
  std::vector<std::string> shown;
  // With n Escs the run gets past n messages and stops at the next. A missing file gives the first
  // message with none, the second with one, and returns with two. Five tries allow for four
  // messages at most; past that, `done` stays null and the caller's assertion fails.
  for (int escapes = 0; escapes < 5; ++escapes) {
    // A new program for each try, so that the state handed back comes from a single run of Open.
    auto p = std::make_unique<ScriptedProgram>();
    p->StartUp();
    prepare(*p);
    p->platform.Type(typed);
    p->platform.Type("\r");
    for (int i = 0; i < escapes; ++i) p->platform.Type(kEsc);
    if (p->Drive([&] { p->program.OpenCommand(); }) == 0) {
      done = std::move(p);
      return shown;
    }
    shown.push_back(MessageShown(p->platform));
  }
  ADD_FAILURE() << "Open never returned";
  return shown;
}

TEST(LoadTest, SizesOfTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> messages;
    bool loaded;
    int entries;
  };
  // An entry takes 181 bytes, so the 50 and 20 extra bytes are partial entries. After fifty whole
  // entries a partial one is a read error, and only a whole fifty-first makes the file too long.
  // An empty file is a loaded test of no entries.
  const Case cases[] = {
      {"three entries", QuizOfAnswersOne(3), {}, true, 3},
      {"three entries and a partial one",
       QuizOfAnswersOne(3) + std::string(50, 'x'),
       {"Read error"},
       false,
       0},
      {"empty", "", {}, true, 0},
      {"fifty entries", QuizOfAnswersOne(50), {}, true, 50},
      {"fifty entries and a partial one",
       QuizOfAnswersOne(50) + std::string(20, 'x'),
       {"Read error"},
       false,
       0},
      {"fifty-one entries", QuizOfAnswersOne(51), {"Test file holds more than 50 entries"}, false, 0},
      {"missing", "", {kNotFound, kOpenAgain}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Told by its two messages, as the bytes are empty for the empty file too.
    bool missing = c.messages.size() == 2;
    std::unique_ptr<ScriptedProgram> p;
    auto shown = MessagesOfOpen(
        [&](ScriptedProgram& q) {
          if (!missing) q.folder.Write("ALGEBRA1.TST", c.bytes);
        },
        "algebra1", p);
    ASSERT_TRUE(p);
    EXPECT_EQ(shown, c.messages);
    const QuizState& s = p->program.quizState();
    EXPECT_EQ(s.testLoaded, c.loaded);
    EXPECT_EQ(s.entryCount, c.entries);
    EXPECT_EQ(s.testBaseName, c.loaded ? "ALGEBRA1" : "");
    if (c.entries > 0) {
      EXPECT_EQ(s.entryTable()[0].question, "Q1");
      // The last entry as well as the first: a wrong entry size would leave the first one right
      // and shift the later ones.
      EXPECT_EQ(s.entryTable()[static_cast<std::size_t>(c.entries - 1)].question,
                testing::Joined({"Q", std::to_string(c.entries)}));
      EXPECT_EQ(s.entryTable()[0].choices[2], "three");
      EXPECT_EQ(s.entryTable()[0].answer, "1");
    }
  }
}

class OpenTest : public ::testing::Test {
 protected:
  OpenTest() { p.StartUp(); }
  // Open with the typed name and Enter, then the keys after.
  int Open(std::string_view typed, std::string_view after = "") {
    p.platform.Type(typed);
    p.platform.Type("\r");
    p.platform.Type(after);
    return p.Drive([&] { p.program.OpenCommand(); });
  }
  ScriptedProgram p;
  // Refers to the program's own state, so it shows the result of each Open without being fetched
  // again. It must come after `p`, which it is bound to.
  const QuizState& state = p.program.quizState();
};

TEST_F(OpenTest, AFailedOpenLeavesTheEarlierTestWhole) {
  p.folder.Write("WORDS.TST", EntryBytes("first", {"a", "b", "c", "d"}, "2") +
                                  EntryBytes("second", {"e", "f", "g", "h"}, "3"));
  ASSERT_EQ(Open("words"), 0);
  ASSERT_TRUE(state.testLoaded);

  p.folder.Write("LONG.TST", QuizOfAnswersOne(51));
  p.folder.Write("PART.TST", QuizOfAnswersOne(3) + "xyz");
  // Each name with one Esc for every message it brings: one for a file that is too long or
  // partial, two for one that is absent. A message more would leave the drive waiting, and a
  // message less would leave a key over, which the check of KeysLeft catches.
  const std::pair<std::string_view, std::string_view> failures[] = {
      {"long", "\x1b"}, {"part", "\x1b"}, {"absent", "\x1b\x1b"}};
  for (auto [name, escapes] : failures) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(name, escapes), 0);
    EXPECT_EQ(p.platform.KeysLeft(), 0u);
    EXPECT_TRUE(state.testLoaded);
    // Two entries, a number that none of the failing files would give: 51, 3 or none.
    EXPECT_EQ(state.entryCount, 2);
    EXPECT_EQ(state.entryTable()[0].question, "first");
    EXPECT_EQ(state.entryTable()[1].question, "second");
    EXPECT_EQ(state.entryTable()[1].answer, "3");
    EXPECT_EQ(state.testBaseName, "WORDS");
  }
  // Leaving the picker without a name keeps it too.
  for (std::string_view keys : {"\r", "ab\x1b"}) {
    // Enter on an empty field, and Esc after two letters; neither may bring a message, as no key
    // is queued to leave one.
    p.platform.Type(keys);
    EXPECT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    EXPECT_EQ(p.platform.KeysLeft(), 0u);
    EXPECT_TRUE(state.testLoaded);
    EXPECT_EQ(state.testBaseName, "WORDS");
  }
}

// Each load reads into the table the loaded test is not in: loads one after
// another, with failures between them, always leave the last good one.
TEST_F(OpenTest, LoadsOneAfterAnotherKeepTheirOwnEntries) {
  p.folder.Write("ONE.TST", EntryBytes("one", {"a", "b", "c", "d"}, "1"));
  p.folder.Write("TWO.TST", EntryBytes("two a", {"a", "b", "c", "d"}, "2") +
                                EntryBytes("two b", {"e", "f", "g", "h"}, "3"));
  // One whole entry before the stray bytes, so that there is something of this file that could
  // wrongly turn up in the loaded test.
  p.folder.Write("PART.TST", EntryBytes("part", {"a", "b", "c", "d"}, "4") + "xyz");
  // The failing file comes once after TWO and once after ONE, so that the loaded test is in either
  // table when a load fails. After each failure the base, the count and the questions must be
  // those of the step before it, and the next good load must not be disturbed by what the failure
  // left behind.
  const struct {
    std::string_view name, escapes;
    std::string_view base;
    std::vector<std::string_view> questions;
  } steps[] = {{"one", "", "ONE", {"one"}},
               {"two", "", "TWO", {"two a", "two b"}},
               {"part", "\x1b", "TWO", {"two a", "two b"}},
               {"one", "", "ONE", {"one"}},
               {"part", "\x1b", "ONE", {"one"}},
               {"two", "", "TWO", {"two a", "two b"}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Open(step.name, step.escapes), 0);
    EXPECT_EQ(state.testBaseName, step.base);
    ASSERT_EQ(state.entryCount, static_cast<std::int16_t>(step.questions.size()));
    for (std::size_t i = 0; i < step.questions.size(); ++i)
      EXPECT_EQ(state.entryTable()[i].question, step.questions[i]);
  }
}

TEST_F(OpenTest, NamesMatchWithoutRegardToCase) {
  // Stored in small letters and typed in mixed ones; the base name is kept in capitals whichever
  // way the file is spelt.
  p.folder.Write("algebra1.tst", QuizOfAnswersOne(2));
  EXPECT_EQ(Open("Algebra1"), 0);
  EXPECT_TRUE(state.testLoaded);
  EXPECT_EQ(state.entryCount, 2);
  EXPECT_EQ(state.testBaseName, "ALGEBRA1");
}

TEST_F(OpenTest, ADamagedLengthByteIsTakenAsTheFieldsCapacity) {
  std::string bytes = EntryBytes(std::string(74, 'q'), {"a", "b", "c", "d"}, "1");
  // Each field starts with its length byte. The three are set past their capacities: 200 for a
  // question of 74, 255 for a choice of 25, and 9 for an answer of 1.
  bytes[0] = static_cast<char>(200);
  bytes[QuizEntry::kChoiceOffset] = static_cast<char>(255);
  bytes[QuizEntry::kAnswerOffset] = 9;
  p.folder.Write("BAD.TST", bytes);
  ASSERT_EQ(Open("bad"), 0);
  ASSERT_TRUE(state.testLoaded);
  const QuizEntry e = state.entryTable()[0];
  EXPECT_EQ(e.question, std::string(74, 'q'));
  // The true length of 1 is lost with its byte, so the choice reads as a full 25 characters. Only
  // the first is known to be the one written, and at() counts from 1.
  ASSERT_EQ(e.choices[0].length(), 25u);
  EXPECT_EQ(e.choices[0].at(1), 'a');
  // The neighbouring choice is intact: the bad length does not move where the next field is read
  // from.
  EXPECT_EQ(e.choices[1], "b");
  EXPECT_EQ(e.answer, "1");

  // The run draws nothing past the fields: the frame and the gap after
  // the first choice stay.
  p.folder.Write("QUILL.SCR", "");
  p.platform.Type("Ann\r");
  EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), ScriptedProgram::kStillWaiting);
  // The 74 characters fill columns 3 to 76 exactly; an overlong draw would show in the blank at 77
  // or the frame at 78.
  EXPECT_EQ(p.platform.Text(9, 3, 76), std::string(74, 'q'));
  EXPECT_EQ(p.platform.CharAt(77, 9), ' ');
  EXPECT_EQ(p.platform.CharAt(78, 9), 186);
  EXPECT_EQ(p.platform.CharAt(11, 11), 'a');
  // The first choice starts at column 11, so its 25 cells end at column 35, and column 36 must
  // keep the other attribute.
  EXPECT_EQ(p.platform.AttrAt(35, 11), 0x0B);
  EXPECT_EQ(p.platform.AttrAt(36, 11), 0x0F);
}

// A test is only read, so a student who may only read it can take it.
TEST(LoadTest, AReadOnlyFileLoads) {
  TempFolder folder;
  folder.Write("LOCKED.TST", QuizOfAnswersOne(3));
  // The folder must be open to other users, or the unprivileged run could fail on the folder and
  // not on the file's own mode.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.PathOf("LOCKED.TST").c_str(), 0444), 0);
  // The number tells which check failed: 1 when Open did not return, 2 when a message was shown, 3
  // when the test was not loaded with its three entries.
  int result = testing::RunUnprivileged([&] {
    testing::ProgramInFolder q(folder.path());
    q.platform.Type("locked\r");
    if (q.Drive([&] { q.program.OpenCommand(); }) != 0) return 1;
    if (!MessageShown(q.platform).empty()) return 2;
    if (!q.program.quizState().testLoaded || q.program.quizState().entryCount != 3) return 3;
    return 0;
  });
  EXPECT_EQ(result, 0);
}

// The loader on the files layer alone, with no screen or keyboard to show
// anything on: each failure comes back as its value, where it happened
// and what the file operation gave, and leaves the loaded test as it was.
TEST(QuizLoader, EachFailureIsAValueOfItsOwn) {
  struct Case {
    const char* what;
    std::string bytes;  // the file's content; no file when "missing"
    Error expected;
  };
  // A file that is too long carries kOk, because no file operation failed: the loader itself
  // refuses it. The other two carry the code of the operation that failed.
  const Case cases[] = {
      {"missing", "", {ErrorSite::kQuizOpen, io::kFileNotFound}},
      {"a partial last entry",
       QuizOfAnswersOne(2) + std::string(50, 'x'),
       {ErrorSite::kQuizRead, io::kShortRead}},
      {"51 entries", QuizOfAnswersOne(51), {ErrorSite::kQuizTooLong, io::kOk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    // Three entries are loaded first, one more than the whole entries of the partial file, so a
    // count taken from a failed load would show.
    folder.Write("FIRST.TST", EntryBytes("first 1", {"a", "b", "c", "d"}, "2") +
                                  EntryBytes("first 2", {"e", "f", "g", "h"}, "3") +
                                  EntryBytes("first 3", {"i", "j", "k", "l"}, "4"));
    if (std::string_view(c.what) != "missing") folder.Write("QUIZ.TST", c.bytes);
    PosixFiles files(folder.path());
    // Declared before the state, which is given its address, and so destroyed after it.
    EntryTables tables;
    QuizState state(&tables);
    QuizLoader loader(files, state);
    loader.BindQuizFile(CountedString<8>(std::string_view("FIRST")));
    // An Error without a failure converts to false. This load has to succeed, or there would be no
    // earlier test to find unchanged.
    ASSERT_FALSE(loader.LoadTest());

    loader.BindQuizFile(CountedString<8>(std::string_view("QUIZ")));
    const Error error = loader.LoadTest();
    EXPECT_EQ(error.site, c.expected.site);
    EXPECT_EQ(error.io, c.expected.io);
    EXPECT_EQ(state.entryCount, 3);
    // QUIZ is the bound name by now, yet the state still says FIRST: binding alone does not change
    // the name of the loaded test.
    EXPECT_EQ(state.testBaseName, "FIRST");
    for (std::size_t i = 0; i < 3; ++i) {
      const QuizEntry entry = state.entryTable()[i];
      EXPECT_EQ(entry.question, testing::Joined({"first ", std::to_string(i + 1)}));
      // The fourth choices are 'd', 'h' and 'l', four letters apart, and the answers run from 2 to
      // 4, so each entry is told from the others.
      EXPECT_EQ(entry.choices[3], std::string(1, static_cast<char>('d' + 4 * i)));
      EXPECT_EQ(entry.answer, std::to_string(i + 2));
    }
  }
}

// The answer byte read by the program, the tool and the log readers alike:
// only one digit 1 to 4 names a choice.
TEST(QuizEntryAnswer, OnlyOneDigitFromOneToFourNamesAChoice) {
  // Both ends of the range, the digits just outside it, a letter, and an empty answer, which has
  // no character to look at. 0 stands for no choice.
  const std::pair<std::string_view, int> cases[] = {{"1", 1}, {"4", 4}, {"0", 0},
                                                    {"5", 0}, {"A", 0}, {"", 0}};
  for (auto [answer, choice] : cases) {
    QuizEntry entry;
    entry.answer.Assign(answer);
    EXPECT_EQ(entry.RightChoice(), choice) << answer;
  }
  QuizEntry entry;
  for (int choice = 1; choice <= 4; ++choice) {
    // The same entry is set four times: a length that stays 1 shows that the digit is replaced and
    // not added to. ChoiceOfKey must give the same choice from the bare character.
    entry.SetRightChoice(choice);
    EXPECT_EQ(entry.answer.length(), 1u);
    EXPECT_EQ(entry.RightChoice(), choice);
    EXPECT_EQ(ChoiceOfKey(entry.answer[0]), choice);
  }
}

}  // namespace
}  // namespace quill
