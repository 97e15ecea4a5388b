// The answers log as the program writes it: the record byte for byte and
// as the teacher's tool reads it back, beside an unchanged score record.

#include "quiz/run/answers_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "common/crc32.h"
#include "support/lock_holder.h"
#include "support/program_fixture.h"
#include "support/test_data.h"
#include "tool/log_commands.h"
#include "tool/logged_runs.h"
#include "tool/teacher_commands.h"

namespace quill {
namespace {

using testing::EntryBytes;
using testing::MessageShown;
using testing::ScriptedProgram;
using testing::TempFolder;

// The three texts differ, so the key for a question can be chosen from the screen whatever order
// the shuffle gives. The last argument is the right choice: with kKeys, first and third are right
// and second is wrong, two of three.
const std::string kTest = EntryBytes("first", {"a", "b", "c", "d"}, "1") +
                          EntryBytes("second", {"a", "b", "c", "d"}, "2") +
                          EntryBytes("third", {"a", "b", "c", "d"}, "3");
// The key pressed for each question, by its text: second is answered wrong.
const std::map<std::string, char> kKeys = {{"first", '1'}, {"second", '4'}, {"third", '3'}};

// Opens T.TST and takes the test as "ann lee", answering by kKeys and
// putting the warning away; gives the entry numbers in the order asked.
std::string TakeQuiz(ScriptedProgram& p) {
  // The clock is set before the program starts, since the expected time in the record is counted
  // from it and the order of the questions follows it.
  p.platform.SetDate({2026, 3, 14});
  p.platform.SetTime({9, 26, 50, 0});
  p.StartUp();
  p.platform.Type("t\r");
  EXPECT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
  std::string order;
  // Runs as the program reads a key, and decides from what is on the screen at that moment: a
  // message is put away with Esc, a known question gets its key.
  p.platform.onKeyRead = [&] {
    // Keys still queued, such as the rest of the name, must be read first; a key added now would
    // land behind them and be taken for something else.
    if (p.platform.KeysLeft() > 0) return;
    if (!MessageShown(p.platform).empty()) return p.platform.Type("\x1b");
    std::string question = p.platform.Text(9, 3, 8);
    for (const auto& [text, key] : kKeys)
      if (question.starts_with(text)) {
        // The entry number is kept as a raw byte, not a digit, because the record stores it so and
        // the tests append it to the expected bytes as it is.
        order.push_back(static_cast<char>(text == "first" ? 1 : text == "second" ? 2 : 3));
        p.platform.Key(static_cast<std::uint8_t>(key));
      }
  };
  p.platform.Type("ann lee\r");
  EXPECT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
  // The handler holds references to this function's locals, so it must be gone before they are.
  p.platform.onKeyRead = nullptr;
  return order;
}

TEST(AnswersLog, TheProgramWritesTheRecordThatTheToolReadsBack) {
  ScriptedProgram p;
  p.folder.Write("T.TST", kTest);
  p.folder.Write("QUILL.SCR", "");
  p.folder.Write("QUILL.ANS", "");
  const std::string order = TakeQuiz(p);
  ASSERT_EQ(order.size(), 3u);

  // The checksum covers the whole test file as written, which ties a record to the exact questions
  // that were asked.
  const std::uint32_t crc = Crc32({reinterpret_cast<const std::uint8_t*>(kTest.data()), kTest.size()});
  std::string expected = "QANS";
  expected += '\x01';                                                  // version
  // Appended as a single char: a string literal holding just a zero byte would count as empty and
  // add nothing.
  expected += '\x00';                                                  // a test, not practice
  // 0x28 is 40, the padded length: 7 letters and 33 spaces. The length byte therefore counts the
  // padding too.
  expected += '\x28' + std::string("ann lee") + std::string(33, ' ');  // as in the score record
  // Unlike the name, the test's name has its true length, 1, in front and is filled with zeros to
  // eight bytes.
  expected += '\x01' + std::string("T") + std::string(7, '\0');
  // The title's 1.5 s and two verdicts of 0.5 s after 09:26:50: the run ends
  // as its last answer is judged.
  expected += "2026-03-14T09:26:52Z";
  // The checksum is stored with its lowest byte first, whatever the byte order of the host.
  for (int i = 0; i < 4; ++i) expected += static_cast<char>(crc >> (8 * i));
  expected += '\x03';  // asked
  expected += '\x02';  // right
  // One pair of bytes for each question in the order asked: the entry number, then the key pressed
  // as a character.
  for (char entry : order) {
    expected += entry;
    expected += kKeys.at(entry == 1 ? "first" : entry == 2 ? "second" : "third");
  }
  // The fields so far take 82 bytes and the three pairs 6, so 104 zero bytes fill the record up to
  // its fixed 192.
  expected.resize(192, '\0');
  const std::string log = p.folder.Read("QUILL.ANS");
  EXPECT_EQ(log, expected);

  tool::AnswersLog read = tool::DecodeAnswersLog(log, "QUILL.ANS", p.folder.path());
  ASSERT_EQ(read.runs.size(), 1u);
  const tool::LoggedRun& run = read.runs[0];
  EXPECT_EQ(run.name, "ann lee");
  EXPECT_EQ(run.test, "T");
  EXPECT_EQ(run.finished, "2026-03-14T09:26:52Z");
  // The tool works out its own checksum from the file on disk; equal values let it match a run to
  // the test it was taken from.
  EXPECT_EQ(run.testCrc, tool::QuizCrcOf(p.folder.Read("T.TST")));
  EXPECT_EQ(run.right, 2);
  EXPECT_EQ(run.answers.size(), 3u);

  std::ostringstream out, err;
  std::vector<std::string> logs = {p.folder.path()};
  ASSERT_EQ(tool::History(logs, {}, {.utc = true}, out, err), tool::kExitOk) << err.str();
  EXPECT_EQ(out.str(),
            "Finished (UTC)       Name     Test  Kind  Right   Score\n"
            "2026-03-14 09:26:52  ann lee  T     test    2/3   66.67\n");
}

TEST(AnswersLog, TheScoreRecordAndTheScreensAreTheSameWithOrWithoutIt) {
  // Both programs live past the loop, because their folders and tones are compared after the two
  // runs are over.
  ScriptedProgram with, without;
  std::string orders[2];
  std::vector<std::string> pages[2];
  for (int k = 0; k < 2; ++k) {
    ScriptedProgram& p = k == 0 ? with : without;
    p.folder.Write("T.TST", kTest);
    p.folder.Write("QUILL.SCR", "");
    if (k == 0) p.folder.Write("QUILL.ANS", "");
    // The page at every pause, from the title to the rating.
    p.platform.onPause = [&, k](int) {
      std::string page;
      // All 25 rows are joined into one string, so a difference anywhere on the screen at any
      // pause makes the two page lists unequal.
      for (int row = 1; row <= 25; ++row) page += p.platform.Text(row);
      pages[k].push_back(page);
    };
    orders[k] = TakeQuiz(p);
  }
  // This has to hold before the pages are compared: with a different order of questions they would
  // differ for a reason that has nothing to do with the log.
  ASSERT_EQ(orders[0], orders[1]) << "the same clock gives the same order";
  EXPECT_EQ(with.folder.Read("QUILL.SCR").size(), 62u);
  EXPECT_EQ(with.folder.Read("QUILL.SCR"), without.folder.Read("QUILL.SCR"));
  EXPECT_EQ(pages[0], pages[1]);
  EXPECT_EQ(with.platform.tones().size(), without.platform.tones().size());
  EXPECT_EQ(with.folder.Read("QUILL.ANS").size(), 192u);
  // The log is not created when it is absent. Both spellings are looked for, since a host may tell
  // upper from lower case in file names.
  EXPECT_FALSE(without.folder.Exists("QUILL.ANS"));
  EXPECT_FALSE(without.folder.Exists("quill.ans"));
}

TEST(AnswersLog, AFailureHasItsOwnMessageAndTheScoreIsKept) {
  enum class Fault { kFolder, kLink, kLocked };
  struct Case {
    const char* what;
    Fault fault;
  };
  for (Case c : {Case{"a folder named like the log", Fault::kFolder},
                 Case{"a symbolic link named like the log", Fault::kLink},
                 Case{"the log locked by another program for ever", Fault::kLocked}}) {
    SCOPED_TRACE(c.what);
    ScriptedProgram p;
    p.folder.Write("T.TST", kTest);
    p.folder.Write("QUILL.SCR", "");
    // As long as one whole record, so the size alone would not give away an overwrite; the content
    // is compared below.
    const std::string kept(192, 'k');
    // Declared outside the switch so that the lock is held through the whole run and let go at the
    // end of this case.
    std::unique_ptr<testing::LockHolder> holder;
    switch (c.fault) {
      case Fault::kFolder: ASSERT_EQ(mkdir(p.folder.PathOf("QUILL.ANS").c_str(), 0755), 0); break;
      // The program must not write through the link: the file it points to is checked for its old
      // bytes at the end.
      case Fault::kLink:
        p.folder.Write("other.ans", kept);
        ASSERT_EQ(symlink("other.ans", p.folder.PathOf("QUILL.ANS").c_str()), 0);
        break;
      case Fault::kLocked:
        p.folder.Write("QUILL.ANS", kept);
        holder = std::make_unique<testing::LockHolder>(p.folder.PathOf("QUILL.ANS"));
        ASSERT_TRUE(holder->held);
        break;
    }
    p.StartUp();
    p.platform.Type("t\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    std::vector<std::string> messages;
    // Answers 1 to each question, which is right for one of the three. The low score brings up its
    // own warning first, so two messages are expected and their order is part of the test.
    p.platform.onKeyRead = [&] {
      if (p.platform.KeysLeft() > 0) return;
      std::string message = MessageShown(p.platform);
      if (message.empty()) return p.platform.Type("1");
      messages.push_back(message);
      // The score is on disk before the answers are tried.
      if (message == "Answers could not be saved") {
        // Read while the message is still up: a score written only after the answers log had
        // failed would not be there yet.
        EXPECT_EQ(p.folder.Read("QUILL.SCR").size(), 62u);
      }
      p.platform.Type("\x1b");
    };
    p.platform.Type("ann lee\r");
    // The run also has to end when the lock is never released, so the wait for it must be bounded.
    ASSERT_EQ(p.Drive([&] { p.program.RunTest(); }), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Poor score indicates you should review Learn section",
                                                  "Answers could not be saved"}));
    EXPECT_EQ(p.folder.Read("QUILL.SCR").size(), 62u);
    if (c.fault == Fault::kLink) {
      EXPECT_EQ(p.folder.Read("other.ans"), kept);
    }
    if (c.fault == Fault::kLocked) {
      EXPECT_EQ(p.folder.Read("QUILL.ANS"), kept);
    }
  }
}

// A test left during a question leaves the score log untouched and, in
// the answers log, a record of kind 2 (version 2) with the answers given
// so far and the time it was left; the tool reads it as abandoned. A
// practice left so leaves nothing.
TEST(AnswersLog, ATestLeftDuringAQuestionLeavesAnAbandonedRecordAndNoScore) {
  // The right answer is 1 to all the questions used here, so the answers "12" make two asked and
  // one right.
  struct Case {
    const char* what;
    RunKind kind;
    std::string_view answers;  // then Esc, or the terminal hangs up
    bool hangUp;
    int asked;  // in the abandoned record, -1 for none
    int right;
  };
  const Case cases[] = {
      {"Esc on the third question", RunKind::kTest, "12", false, 2, 1},
      {"Esc on the first question", RunKind::kTest, "", false, 0, 0},
      {"a hang-up on the second question", RunKind::kTest, "1", true, 1, 1},
      {"Esc in practice", RunKind::kPractice, "1", false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedProgram p(c.kind);
    p.folder.Write("T.TST", testing::QuizOfAnswersOne(3));
    p.folder.Write("QUILL.SCR", "");
    // Fills the place of one earlier record, so the test can see that the new one is added behind
    // it and leaves it alone.
    const std::string earlier(192, 'k');
    p.folder.Write("QUILL.ANS", earlier);
    p.platform.SetDate({2026, 3, 14});
    p.platform.SetTime({9, 26, 50, 0});
    p.StartUp();
    p.platform.Type("t\r");
    ASSERT_EQ(p.Drive([&] { p.program.OpenCommand(); }), 0);
    p.platform.Type("ann lee\r");
    // The answers are queued ahead, so the Esc or hang-up that follows meets the question after
    // the last one answered.
    p.platform.Type(c.answers);
    if (c.hangUp) {
      p.platform.HangUp();
    } else {
      p.platform.Type("\x1b");
    }
    const int ended = p.Drive([&] { p.program.RunTest(); });
    EXPECT_EQ(ended, c.hangUp ? ScriptedPlatform::kHangUpExitCode : 0);
    EXPECT_EQ(p.folder.Read("QUILL.SCR"), "");
    const std::string log = p.folder.Read("QUILL.ANS");
    ASSERT_EQ(log.substr(0, 192), earlier);
    if (c.asked < 0) {
      EXPECT_EQ(log.size(), 192u);
      continue;
    }
    ASSERT_EQ(log.size(), 384u);
    const std::string record = log.substr(192);
    // The length is passed so that exactly six bytes are compared: the mark, then the version and
    // the kind, both 2 here.
    EXPECT_EQ(record.substr(0, 6), std::string("QANS\x02\x02", 6));
    EXPECT_EQ(record.substr(6, 8),
              "\x28"
              "ann lee");
    // The title's 1.5 s and each verdict's 0.5 s after 09:26:50.
    EXPECT_EQ(record.substr(56, 20),
              "2026-03-14T09:26:5" + std::string(1, c.answers.empty() ? '1' : '2') + "Z");
    EXPECT_EQ(record[80], c.asked);
    EXPECT_EQ(record[81], c.right);
    // Just the keys are compared, at the odd places of the pairs. The entry numbers beside them
    // depend on the shuffle.
    for (int i = 0; i < c.asked; ++i)
      EXPECT_EQ(record[82 + 2 * i + 1], c.answers[static_cast<std::size_t>(i)]);
    // The pairs start at byte 82, which leaves 110 bytes of the 192. What the answers do not use
    // must be zero: 106 bytes after two answers, all 110 after none.
    EXPECT_EQ(record.substr(82 + 2 * static_cast<std::size_t>(c.asked)),
              std::string(110 - 2 * c.asked, '\0'));

    // Starts at the second record, as the filler in front of it is not a record the tool could
    // read.
    tool::AnswersLog read = tool::DecodeAnswersLog(log.substr(192), "QUILL.ANS", p.folder.path());
    ASSERT_EQ(read.runs.size(), 1u);
    EXPECT_EQ(read.runs[0].kind, RunKind::kAbandoned);
    EXPECT_FALSE(read.runs[0].IsTest()) << "not counted as a test";
    EXPECT_EQ(read.runs[0].answers.size(), static_cast<std::size_t>(c.asked));
  }
}

TEST(AnswersLog, CopiesFinishingAtOnceLeaveWholeRecordsInBothLogs) {
  constexpr int kCopies = 8;
  constexpr int kRuns = 12;
  TempFolder folder;
  folder.Write("T.TST", testing::QuizOfAnswersOne(3));
  folder.Write("QUILL.SCR", "");
  folder.Write("QUILL.ANS", "");
  // The copies share one folder and so compete for the same two logs. A copy's result tells the
  // step that failed: 1 for opening the test, 2 for a run.
  const int failed = testing::FailedCopies(kCopies, [&](int copy) {
    testing::ProgramInFolder q(folder.path());
    // Waiting for another copy's lock takes real time, as on a host.
    q.platform.onPause = [](int ms) {
      // The scripted pauses otherwise take no time. Sleeping just for the lock's retry gives the
      // holder a real chance to finish, while the title and the verdicts stay instant.
      if (ms == kLockRetryMs) usleep(static_cast<useconds_t>(ms) * 1000);
    };
    q.platform.Type("t\r");
    if (q.Drive([&] { q.program.OpenCommand(); }) != 0) return 1;
    for (int i = 0; i < kRuns; ++i) {
      // The copy and run numbers make each of the 96 names unique, which lets the sets below find
      // a lost or doubled record. Three right answers keep the poor-score warning from coming up
      // and eating keys.
      q.platform.Type("copy " + std::to_string(copy) + " run " + std::to_string(i) + "\r111");
      if (q.Drive([&] { q.program.RunTest(); }) != 0) return 2;
    }
    return 0;
  });
  EXPECT_EQ(failed, 0);

  const std::string scores = folder.Read("QUILL.SCR");
  const std::string answers = folder.Read("QUILL.ANS");
  // 96 runs must give 5952 bytes here and 18432 in the answers log. A record overwritten by
  // another copy, or a torn one, would change these sizes.
  ASSERT_EQ(scores.size(), 62u * kCopies * kRuns);
  ASSERT_EQ(answers.size(), 192u * kCopies * kRuns);
  tool::AnswersLog read = tool::DecodeAnswersLog(answers, "QUILL.ANS", folder.path());
  EXPECT_TRUE(read.foreignRecords.empty());
  std::set<std::string> inScores, inAnswers;
  for (const tool::LoggedRun& run : read.runs) {
    EXPECT_EQ(run.right, 3);
    inAnswers.insert(run.name);
  }
  // Steps by whole records; a single torn one would shift the names of all that follow it.
  for (std::size_t at = 0; at < scores.size(); at += 62) {
    std::string name = scores.substr(at + 1, 40);
    // The padding is cut off because the tool gives names without it, and the two sets are
    // compared as they stand.
    inScores.insert(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  // 96 different names in 96 records means that none was written twice in place of another.
  EXPECT_EQ(inScores.size(), static_cast<std::size_t>(kCopies * kRuns));
  EXPECT_EQ(inAnswers, inScores);
}

}  // namespace
}  // namespace quill
