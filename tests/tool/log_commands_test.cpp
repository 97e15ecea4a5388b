// The teacher's commands on the answers log: history, review, retry and
// stats, and the logs they read and merge.

#include "tool/log_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "answers_fixture.h"
#include "support/temp_folder.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::AnswersBytes;
using quill::testing::ClassFixture;
using quill::testing::CrcOf;
using quill::testing::ScoreBytes;
using quill::testing::TempFolder;

// Starts each test with a folder that holds the test ENGLISH.TST and a log, QUILL.ANS, of five
// runs of it. Tests that need more runs read the log, append records and write it back.
class LogCommandsTest : public ::testing::Test {
 protected:
  // Members are built before the constructor body runs, so the folder exists here although it is
  // declared further down.
  LogCommandsTest() { ClassFixture::WriteTo(folder); }
  // Gives the folder, not the file, so the commands have to find the log in it themselves.
  std::vector<std::string> Logs() const { return {folder.path()}; }
  // The streams collect the output of successive commands. Call this between two commands whose
  // output is compared, or the second text will still begin with the first.
  void Clear() {
    out.str("");
    err.str("");
  }
  TempFolder folder;
  std::ostringstream out, err;
};

TEST_F(LogCommandsTest, HistoryListsEveryRunWithItsTime) {
  // The added run has the name in small letters, to show that runs of both spellings are found and
  // that each is listed as stored. Its answers 1421 differ from the key 1431 at question 3 only,
  // hence 3/4 and 75.00.
  folder.Write("QUILL.ANS",
               folder.Read("QUILL.ANS") + AnswersBytes("ann lee", "ENGLISH", "2026-03-03T08:00:00Z",
                                                       CrcOf(ClassFixture::Test()), "1421",
                                                       ClassFixture::kAnswers, RunKind::kPractice));
  ASSERT_EQ(History(Logs(), {std::string("ANN LEE"), std::nullopt}, {.utc = true}, out, err), kExitOk)
      << err.str();
  EXPECT_EQ(out.str(),
            "Finished (UTC)       Name     Test     Kind      Right   Score\n"
            "2026-03-02 09:10:00  Ann Lee  ENGLISH  test        3/4   75.00\n"
            "2026-03-03 08:00:00  ann lee  ENGLISH  practice    3/4   75.00\n");
  Clear();
  // A name matches by any part of it: "e" finds Lee, Dee and Eve but not the other two students.
  // The test may be given in small letters and with its extension, though the log stores ENGLISH.
  ASSERT_EQ(History(Logs(), {std::string("e"), std::string("english.tst")}, {true, true}, out, err), kExitOk);
  // The byte order mark is a literal of its own because a hex escape takes in as many hex digits
  // as follow, and the f of "finished" is one.
  EXPECT_EQ(out.str(),
            "\xEF\xBB\xBF"
            "finished,name,test,kind,right,asked,score\n"
            "2026-03-02T09:10:00Z,Ann Lee,ENGLISH,test,3,4,75.00\n"
            "2026-03-02T09:13:00Z,Dee Eng,ENGLISH,test,2,4,50.00\n"
            "2026-03-02T09:14:00Z,Eve Fox,ENGLISH,test,1,4,25.00\n"
            "2026-03-03T08:00:00Z,ann lee,ENGLISH,practice,3,4,75.00\n");
}

TEST_F(LogCommandsTest, SeveralLogsMergeInTimeOrderWithTheirSource) {
  TempFolder lab2;
  // The file name is in small letters and must still be found through its folder. The time lies
  // half a minute after the first run of the other log, so a merge that only put one log after the
  // other would fail.
  lab2.Write("quill.ans", AnswersBytes("=cmd|' /C calc'!A0", "ENGLISH", "2026-03-02T09:10:30Z", 7, "1111"));
  lab2.Write("QUILL.SCR", ScoreBytes("@SUM(1+1)", "ENGLISH", " 25.00"));
  folder.Write("QUILL.SCR", ScoreBytes("Ann Lee", "ENGLISH", " 75.00"));
  // One log is named as a file and the other by its folder; both forms may be mixed in one call.
  std::vector<std::string> logs = {folder.PathOf("QUILL.ANS"), lab2.path()};
  ASSERT_EQ(History(logs, {}, {true}, out, err), kExitOk) << err.str();
  std::istringstream lines(out.str());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // The header, the five runs of the fixture and the one from the second folder.
  ASSERT_EQ(rows.size(), 7u);
  // The source column appears when several logs are read; the CSV of a single log in the test
  // above has none.
  EXPECT_EQ(rows[0], "source,finished,name,test,kind,right,asked,score");
  EXPECT_EQ(rows[1], folder.PathOf("QUILL.ANS") + ",2026-03-02T09:10:00Z,Ann Lee,ENGLISH,test,3,4,75.00");
  // The source is the path as spelled on disk. A name that begins with = gets an apostrophe in
  // front, so that a spreadsheet takes it as text and not as a formula.
  EXPECT_EQ(rows[2],
            lab2.PathOf("quill.ans") + ",2026-03-02T09:10:30Z,'=cmd|' /C calc'!A0,ENGLISH,test,0,4,0.00");

  Clear();
  std::vector<std::string> scoreLogs = {folder.path(), lab2.PathOf("QUILL.SCR")};
  ASSERT_EQ(Scores(scoreLogs, {true, true}, out, err), kExitOk) << err.str();
  // Score rows carry no time and stay in the order in which the logs were given. The padded "
  // 25.00" loses its blank, and a name that begins with @ gets the apostrophe too.
  EXPECT_EQ(out.str(),
            "\xEF\xBB\xBF"
            "source,name,test,score\n" +
                folder.PathOf("QUILL.SCR") + ",Ann Lee,ENGLISH,75.00\n" + lab2.PathOf("QUILL.SCR") +
                ",'@SUM(1+1),ENGLISH,25.00\n");
}

TEST_F(LogCommandsTest, ATornOrForeignRecordIsReportedAndTheRestListed) {
  // 192 bytes are one whole record, so the x's are read as record 6 and the four letters after it
  // as the start of a record that was never finished.
  folder.Write("QUILL.ANS", folder.Read("QUILL.ANS") + std::string(192, 'x') + "torn");
  // The exit code tells of the damage even though the sound runs are listed.
  EXPECT_EQ(History(Logs(), {}, {true}, out, err), kExitBadData);
  const std::string listed = out.str();
  // The header and five runs.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 6);
  // A refused record keeps its place in the count, so the numbers can be used to find it in the
  // file.
  EXPECT_EQ(err.str(), folder.PathOf("QUILL.ANS") + ": record 6 is not an answers record; it is left out\n" +
                           folder.PathOf("QUILL.ANS") +
                           ": the last record is torn (4 bytes after record 6); it is left out\n");
}

TEST_F(LogCommandsTest, ReviewShowsEachQuestionWithTheChoiceAndTheKey) {
  // "dee" is only part of a name but fits a single student, which is enough. No run number is
  // given, so the latest run is shown.
  ASSERT_EQ(Review(Logs(), {{std::string("dee"), std::nullopt}, std::nullopt}, out, err), kExitOk)
      << err.str();
  const std::string review = out.str();
  // UTC was not asked for, so the text holds only when the local zone of the process is UTC.
  EXPECT_TRUE(
      review.starts_with("Dee Eng, ENGLISH, finished 2026-03-02 09:13:00 UTC\n"
                         "test, run 1 of 1\n"
                         "2 of 4 right, score 50.00\n"))
      << review;
  // The star marks the key and the arrow the student's choice. When both fall on the same line, as
  // in question 4, the arrow stands alone with "your choice, right".
  EXPECT_NE(review.find("\nQuestion 1 of 4: WRONG\n"
                        "  What does 'terse' mean?\n"
                        "  * 1. Brief                       (right answer)\n"
                        "  > 2. Long                        (your choice)\n"
                        "    3. Kind\n"
                        "    4. Wet\n"),
            std::string::npos)
      << review;
  EXPECT_NE(review.find("\nQuestion 4 of 4: right\n"
                        "  What does 'big' mean?\n"
                        "  > 1. Large                       (your choice, right)\n"),
            std::string::npos)
      << review;

  struct Case {
    RunChoice choice;
    int code;
    std::string_view says;
  };
  // No match is a data error. A name that fits several students, or a run number past the last
  // run, is a usage error: history can list many students, but a review needs exactly one run.
  const Case cases[] = {
      {{{std::string("nobody"), std::nullopt}, std::nullopt}, kExitBadData, "no run matches --name 'nobody'"},
      {{{std::string("e"), std::nullopt}, std::nullopt},
       kExitBadUsage,
       "matches 3 students: 'Ann Lee' 'Dee Eng' 'Eve Fox'"},
      {{{std::string("Ann Lee"), std::nullopt}, 2}, kExitBadUsage, "--run 2 is beyond the 1 run of"},
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(Review(Logs(), c.choice, out, err), c.code);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }

  // The test changed since: the run is shown by entry numbers.
  Clear();
  // Another key for one entry changes the checksum of the test, so the logged runs no longer
  // belong to the file in the folder.
  folder.Write("ENGLISH.TST", ClassFixture::Test('2'));
  // This is still a success: without the question texts the review falls back to the numbers in
  // the log.
  ASSERT_EQ(Review(Logs(), {{std::string("Dee Eng"), std::string("ENGLISH")}, 1}, out, err), kExitOk);
  EXPECT_NE(out.str().find("is not in " + folder.path() + " any more"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Question 1 of 4: entry 1, choice 2\n"), std::string::npos) << out.str();
}

TEST_F(LogCommandsTest, StatsFlagTheWrongKeyAndLeaveOtherVersionsOut) {
  // Two runs that must not count, for different reasons: the first has the checksum of another
  // version, the second has the right checksum but was practice. Its four wrong answers would
  // lower the mean if it were counted.
  folder.Write("QUILL.ANS", folder.Read("QUILL.ANS") +
                                AnswersBytes("Old Run", "ENGLISH", "2026-02-01T10:00:00Z", 1234, "1111") +
                                AnswersBytes("Ann Lee", "ENGLISH", "2026-03-05T10:00:00Z",
                                             CrcOf(ClassFixture::Test()), "4444", "", RunKind::kPractice));
  // With no logs given, the log that lies beside the test file is used.
  ASSERT_EQ(Stats(folder.PathOf("ENGLISH.TST"), {}, {}, out, err), kExitOk) << err.str();
  const std::string table = out.str();
  EXPECT_NE(table.find("ENGLISH.TST (CRC-32 "), std::string::npos);
  // The five runs have 11 right answers in all: 11 / 5 = 2.20, which is 55.0 % of 4. Only the run
  // of another version is reported as left out; the practice run is dropped without a word.
  EXPECT_NE(table.find("4 questions, 5 test runs\n1 run of another version of ENGLISH left out\n"
                       "Mean 2.20 of 4 right (55.0 %), standard deviation 0.75, KR-20 -0.76\n"),
            std::string::npos)
      << table;
  // The four counts say how often each choice was picked, and the star marks the key: choice 3 was
  // picked twice, choice 2 three times.
  EXPECT_NE(table.find("    3  What does 'candid' mean?    2/5      0.40   -0.91  0   3   2*  0   neg, key? "
                       "2\n"),
            std::string::npos)
      << table;
  EXPECT_NE(
      table.find(
          "  entry 3: negative discrimination: weaker students did better on it; the best students chose 2 "
          "over the key: is the key right?\n"),
      std::string::npos);

  Clear();
  ASSERT_EQ(Stats(folder.PathOf("ENGLISH.TST"), Logs(), {true}, out, err), kExitOk);
  // The flags hold a comma, so the CSV field has to be quoted.
  EXPECT_NE(out.str().find("\n3,What does 'candid' mean?,5,2,0.40,-0.91,0,3,2,0,3,\"neg, key? 2\"\n"),
            std::string::npos)
      << out.str();
}

TEST_F(LogCommandsTest, RetryMakesATestOfTheMissedQuestions) {
  // The false refuses to replace a file that is there, which the second call below depends on.
  ASSERT_EQ(Retry(Logs(), {{std::string("eve fox"), std::string("ENGLISH")}, std::nullopt},
                  folder.PathOf("EVE1.TST"), false, out, err),
            kExitOk)
      << err.str();
  EXPECT_EQ(out.str(), folder.PathOf("EVE1.TST") +
                           ": 3 questions missed in Eve Fox, ENGLISH, finished 2026-03-02 09:14:00 UTC\n");
  const std::string test = ClassFixture::Test();
  // The missed entries 1, 2 and 4 are copied byte for byte, 181 bytes each, in the order of the
  // original test.
  EXPECT_EQ(folder.Read("EVE1.TST"), test.substr(0, 181) + test.substr(181, 181) + test.substr(3 * 181, 181));

  Clear();
  EXPECT_EQ(Retry(Logs(), {{std::string("eve fox"), std::string("ENGLISH")}, std::nullopt},
                  folder.PathOf("EVE1.TST"), false, out, err),
            kExitBadData);
  EXPECT_NE(err.str().find("already exists"), std::string::npos);
  // The hyphen is not allowed in a test name, and that is reported as wrong usage, not as bad
  // data.
  EXPECT_EQ(Retry(Logs(), {{std::string("eve fox"), std::string("ENGLISH")}, std::nullopt},
                  folder.PathOf("EVE-1.TST"), false, out, err),
            kExitBadUsage);
}

// Times in the zone of TZ, named, summer time included; --utc as stored.
TEST_F(LogCommandsTest, TimesAreLocalAndNamedOrInUtc) {
  // A run in July, so that the listing crosses from winter to summer time.
  folder.Write("QUILL.ANS", folder.Read("QUILL.ANS") +
                                AnswersBytes("Ann Lee", "ENGLISH", "2026-07-01T12:00:00Z",
                                             CrcOf(ClassFixture::Test()), "1431", ClassFixture::kAnswers));
  const char* before = std::getenv("TZ");
  // Copied before setenv, which may change the text that getenv points to. Afterwards the pointer
  // serves only to tell whether TZ was set.
  std::string saved = before ? before : "";
  // A full rule instead of a zone name, so no zone files are needed. The sign counts the hours
  // behind UTC, so -1 is one hour ahead: 09:10 becomes 10:10 CET, and in July 12:00 becomes 14:00
  // CEST.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ASSERT_EQ(History(Logs(), {std::string("ann lee"), std::nullopt}, {}, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(),
            "Finished                  Name     Test     Kind  Right   Score\n"
            "2026-03-02 10:10:00 CET   Ann Lee  ENGLISH  test    3/4   75.00\n"
            "2026-07-01 14:00:00 CEST  Ann Lee  ENGLISH  test    4/4  100.00\n");
  Clear();
  ASSERT_EQ(Review(Logs(), {{std::string("Dee Eng"), std::nullopt}, std::nullopt}, out, err), kExitOk);
  EXPECT_TRUE(out.str().starts_with("Dee Eng, ENGLISH, finished 2026-03-02 10:13:00 CET\n")) << out.str();
  Clear();
  // The last true asks for UTC, and the same run moves back from 10:13 to 09:13.
  ASSERT_EQ(Review(Logs(), {{std::string("Dee Eng"), std::nullopt}, std::nullopt, true}, out, err), kExitOk);
  EXPECT_TRUE(out.str().starts_with("Dee Eng, ENGLISH, finished 2026-03-02 09:13:00 UTC\n")) << out.str();
  Clear();
  ASSERT_EQ(History(Logs(), {std::string("ann lee"), std::nullopt}, {.csv = true}, out, err), kExitOk);
  EXPECT_NE(out.str().find("\n2026-07-01T12:00:00Z,Ann Lee,"), std::string::npos)
      << "CSV keeps the stored time";
  // The environment belongs to the whole process, so later tests would see the changed zone. A TZ
  // that was not set is removed, because an empty one is not the same as none.
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
}

// A test left during a question: listed per student with its answers so
// far and no score, never counted in the item analysis.
TEST_F(LogCommandsTest, AnAbandonedAttemptIsShownButNotCounted) {
  const std::string crc = std::to_string(CrcOf(ClassFixture::Test()));
  ASSERT_EQ(Stats(folder.PathOf("ENGLISH.TST"), {}, {}, out, err), kExitOk) << err.str();
  // The table before the extra record, kept to compare with the one after it.
  const std::string before = out.str();
  // Carries the checksum of the current test, so only its kind can keep it out of the figures.
  folder.Write("QUILL.ANS",
               folder.Read("QUILL.ANS") + AnswersBytes("Eve Fox", "ENGLISH", "2026-03-02T09:20:00Z",
                                                       CrcOf(ClassFixture::Test()), "14",
                                                       ClassFixture::kAnswers, RunKind::kAbandoned));
  Clear();
  ASSERT_EQ(Stats(folder.PathOf("ENGLISH.TST"), {}, {}, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), before);
  Clear();
  ASSERT_EQ(History(Logs(), {std::string("eve"), std::nullopt}, {.utc = true}, out, err), kExitOk);
  // Right answers are counted against the two that were given, not the four of the test, and a
  // dash stands for the missing score.
  EXPECT_EQ(out.str(),
            "Finished (UTC)       Name     Test     Kind       Right   Score\n"
            "2026-03-02 09:14:00  Eve Fox  ENGLISH  test         1/4   25.00\n"
            "2026-03-02 09:20:00  Eve Fox  ENGLISH  abandoned    2/2       -\n");
  Clear();
  ASSERT_EQ(History(Logs(), {std::string("eve"), std::nullopt}, {.csv = true}, out, err), kExitOk);
  // In CSV the missing score is an empty last field, not a dash.
  EXPECT_NE(out.str().find(",Eve Fox,ENGLISH,abandoned,2,2,\n"), std::string::npos) << out.str();
  Clear();
  // The abandoned attempt is the later of her two runs and is therefore the one picked. Its
  // heading says "left" where a complete run says "finished".
  ASSERT_EQ(Review(Logs(), {{std::string("eve"), std::nullopt}, std::nullopt, true}, out, err), kExitOk);
  EXPECT_TRUE(
      out.str().starts_with("Eve Fox, ENGLISH, left 2026-03-02 09:20:00 UTC\n"
                            "abandoned, run 2 of 2\n"
                            "left after 2 answered, 2 of them right; no score\n"))
      << out.str();
}

// Every --name matches in any case, accented letters too, in the code
// page's letters as stored.
TEST_F(LogCommandsTest, NamesMatchInAnyCaseWithAccents) {
  // The names are stored as code page 437 bytes: A3 is ú, A4 is ñ, 80 is Ç and 9A is Ü. The
  // literals are split because the e or B that follows would be read as part of the hex escape.
  folder.Write("QUILL.ANS", folder.Read("QUILL.ANS") +
                                AnswersBytes("N\xA3\xA4"
                                             "ez \x80"
                                             "elik",
                                             "ENGLISH", "2026-03-03T08:00:00Z", CrcOf(ClassFixture::Test()),
                                             "1431", ClassFixture::kAnswers) +
                                AnswersBytes("\x9A"
                                             "BER",
                                             "ENGLISH", "2026-03-03T08:01:00Z", CrcOf(ClassFixture::Test()),
                                             "1431", ClassFixture::kAnswers));
  // These are UTF-8, as typed on a command line, and have to be brought to the stored letters
  // before they can match.
  for (std::string name : {"NÚÑEZ", "núñez çelik", "ÇELİK", "ÜBER", "über"}) {
    SCOPED_TRACE(name);
    Clear();
    int code = History(Logs(), {name, std::nullopt}, {.csv = true}, out, err);
    const std::string listed = out.str();
    // A dotted capital I is no letter of the code page: no name holds it.
    const long rows = name == "ÇELİK" ? 0 : 1;
    // A name that matches nothing is no error for the history; it prints the header alone. The
    // review refuses such a name.
    ASSERT_EQ(code, kExitOk) << err.str();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1 + rows) << listed;
  }
  Clear();
  ASSERT_EQ(Review(Logs(), {{std::string("NÚÑEZ ÇELIK"), std::nullopt}, std::nullopt}, out, err), kExitOk)
      << err.str();
  // The name is shown with the capitals it was stored with, not those of the request.
  EXPECT_TRUE(out.str().starts_with("Núñez Çelik, ENGLISH")) << out.str();
}

// A record that contradicts itself or the test it names is refused with
// the log and the record: these runs each answer half of a 12-question
// test, which once gave a KR-20 of 12/11 = 1.09.
TEST(StatsRefuse, RecordsThatContradictThemselves) {
  TempFolder folder;
  std::string test;
  for (int i = 1; i <= 12; ++i)
    test += quill::testing::EntryBytes(std::string("Q").append(std::to_string(i)), {"a", "b", "c", "d"}, "1");
  folder.Write("HALF.TST", test);
  const std::uint32_t crc = CrcOf(test);
  const std::string keys(12, '1');
  std::string log;
  // Adds records 1 to 6. The last argument names the entry asked at each question as one character
  // counted from '0', so : ; < after 9 are entries 10, 11 and 12. Each record asks only six of the
  // twelve entries.
  for (int i = 0; i < 3; ++i) {
    log += AnswersBytes("Top " + std::to_string(i), "HALF", "2026-03-02T09:00:00Z", crc, "111111", keys,
                        RunKind::kTest, "123456");
    log += AnswersBytes("Low " + std::to_string(i), "HALF", "2026-03-02T09:01:00Z", crc, "222222", keys,
                        RunKind::kTest, "789:;<");
  }
  std::string twice = AnswersBytes("Twice", "HALF", "2026-03-02T09:02:00Z", crc, "111111111111", keys,
                                   RunKind::kTest, "12345678:;<=");
  // An answer takes two bytes, the entry number first, so question 12 begins 2 * 11 = 22 bytes
  // into the answers.
  twice[AnswersRecord::kAnswersOffset + 2 * 11] = 1;  // question 12 is entry 1 again
  std::string lying = AnswersBytes("Lying", "HALF", "2026-03-02T09:03:00Z", crc, "111111111111", keys,
                                   RunKind::kTest, "123456789:;<");
  // The answers all match the key, which gives 12, but the record now claims 3.
  lying[AnswersRecord::kRightOffset] = 3;
  std::string sound = AnswersBytes("Sound", "HALF", "2026-03-02T09:04:00Z", crc, "111111111111", keys,
                                   RunKind::kTest, "123456789:;<");
  // The order fixes the numbers in the messages: six records from the loop, then 7, 8 and the
  // sound one as 9.
  folder.Write("QUILL.ANS", log + twice + lying + sound);
  std::ostringstream out, err;
  // The contradictions set the exit code, yet the analysis still runs on the one sound record.
  EXPECT_EQ(Stats(folder.PathOf("HALF.TST"), {}, {}, out, err), kExitBadData);
  const std::string path = folder.PathOf("QUILL.ANS");
  EXPECT_NE(err.str().find(path + ": record 1 contradicts itself (asks 6 questions of a test of 12); it is "
                                  "left out of the analysis\n"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find(path + ": record 7 contradicts itself (question 12 asks entry 1 again)"),
            std::string::npos);
  EXPECT_NE(err.str().find(path + ": record 8 contradicts itself (says 3 right where its answers give 12)"),
            std::string::npos);
  EXPECT_NE(out.str().find("12 questions, 1 test run\n"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("KR-20 1.09"), std::string::npos);

  std::string paths[] = {path};
  // Only the output stream is emptied, since the check reports the same contradiction there and
  // the error text is not looked at again.
  out.str("");
  Check(paths, out, err);
  EXPECT_NE(out.str().find(path + ": record 7: question 12 asks entry 1 again\n"), std::string::npos)
      << out.str();
}

TEST(NewAnswersLog, MadeBesideAScoreLogAndNeverReplaced) {
  TempFolder folder;
  std::ostringstream out, err;
  // With true the call makes the answers log as well as the score log.
  ASSERT_EQ(NewLog(folder.path(), true, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), folder.PathOf("QUILL.SCR") + ": empty score log created\n" +
                           folder.PathOf("QUILL.ANS") + ": empty answers log created\n");
  EXPECT_EQ(folder.Read("QUILL.ANS"), "");

  TempFolder other;
  other.Write("QUILL.SCR", ScoreBytes("Ada", "ENGLISH", "100.00"));
  out.str("");
  ASSERT_EQ(NewLog(other.path(), true, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), other.PathOf("QUILL.ANS") + ": empty answers log created\n");
  // The score log that was there keeps its single record of 62 bytes; only the answers log is new.
  EXPECT_EQ(other.Read("QUILL.SCR").size(), 62u);

  other.Write("QUILL.ANS", "kept");
  // Takes the capital spelling away, so that the log below, in mixed case, is the only one in the
  // folder.
  std::remove(other.PathOf("QUILL.ANS").c_str());
  other.Write("Quill.Ans", "kept");
  err.str("");
  EXPECT_EQ(NewLog(other.path(), true, out, err), kExitBadData);
  EXPECT_EQ(err.str(), other.PathOf("Quill.Ans") + ": an answers log is there already; it is kept\n");
  EXPECT_EQ(other.Read("Quill.Ans"), "kept");
  // The existing log counts under any case, so no second one is made beside it. This check needs a
  // file system that tells case apart.
  EXPECT_FALSE(other.Exists("QUILL.ANS"));
}

}  // namespace
}  // namespace quill::tool
