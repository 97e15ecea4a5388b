/*
 * Creates score logs with NewLog and lists them with Scores, checking exit codes, output and
 * messages to the letter. The NewLog tests show that an existing log is kept whatever the case of
 * its name. The ScoresTest fixture writes a log from ScoreBytes records, then lists it through
 * List as an aligned table or as CSV. List empties the shared streams first, so each check sees
 * the latest listing only.
 */
#include "tool/scores.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "support/temp_folder.h"
#include "tool/log_commands.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::ScoreBytes;
using quill::testing::TempFolder;

TEST(NewLog, CreatesAnEmptyLogAndNeverReplacesOne) {
  TempFolder folder;
  std::ostringstream out, err;
  ASSERT_EQ(NewLog(folder.path(), out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), folder.PathOf("QUILL.SCR") + ": empty score log created\n");
  ASSERT_TRUE(folder.Exists("QUILL.SCR"));
  EXPECT_EQ(folder.Read("QUILL.SCR"), "");

  folder.Write("QUILL.SCR", ScoreBytes("Ada", "ENGLISH", "100.00"));
  EXPECT_EQ(NewLog(folder.path(), out, err), kExitBadData);
  EXPECT_NE(err.str().find("a score log is there already; it is kept"), std::string::npos);
  // One record is 62 bytes: four length bytes and fields of 40, 8, 4 and 6. A log that had been
  // emptied would give 0.
  EXPECT_EQ(folder.Read("QUILL.SCR").size(), 62u);
}

TEST(NewLog, RefusesWhenTheNameIsTakenInAnyCase) {
  TempFolder folder;
  folder.Write("quill.Scr", "x");
  std::ostringstream out, err;
  EXPECT_EQ(NewLog(folder.path(), out, err), kExitBadData);
  // The message names the file as it is spelled in the folder, not as QUILL.SCR. This compares all
  // of err, so it must come before the calls below, which write to the same stream.
  EXPECT_EQ(err.str(), folder.PathOf("quill.Scr") + ": a score log is there already; it is kept\n");
  EXPECT_FALSE(folder.Exists("QUILL.SCR"));
  // A folder that does not exist and a file given as the folder are both bad data.
  EXPECT_EQ(NewLog(folder.PathOf("missing"), out, err), kExitBadData);
  EXPECT_EQ(NewLog(folder.PathOf("quill.Scr"), out, err), kExitBadData);
}

class ScoresTest : public ::testing::Test {
 protected:
  int List(bool csv, std::string_view name = "QUILL.SCR") {
    out.str("");
    err.str("");
    std::vector<std::string> logs = {folder.PathOf(name)};
    return Scores(logs, ReportFormat{csv}, out, err);
  }
  TempFolder folder;
  std::ostringstream out, err;
};

// An empty log is a sound one with no records, so it gives kExitOk and no message. Columns are
// then as wide as their headings, except the score, which keeps six places: hence three blanks
// before Score.
TEST_F(ScoresTest, AnEmptyLogListsOnlyTheHeadings) {
  folder.Write("QUILL.SCR", "");
  EXPECT_EQ(List(false), kExitOk);
  EXPECT_EQ(out.str(), "Name  Test   Score\n");
  EXPECT_EQ(List(true), kExitOk);
  EXPECT_EQ(out.str(), "name,test,score\n");
  EXPECT_EQ(err.str(), "");
}

// Widths count characters, not bytes: the name is 15 characters but 17 bytes in UTF-8, and Test
// starts at column 17 counting from 0. In CSV the comma in the name calls for quotes, and the
// score loses its leading blank.
TEST_F(ScoresTest, OneRecordWithoutItsPadding) {
  folder.Write("QUILL.SCR", ScoreBytes("Jos\x82 P\x82rez, Jr.", "SPANISH", " 90.00"));
  EXPECT_EQ(List(false), kExitOk);
  EXPECT_EQ(out.str(),
            "Name             Test      Score\n"
            "José Pérez, Jr.  SPANISH   90.00\n");
  EXPECT_EQ(List(true), kExitOk);
  EXPECT_EQ(out.str(), "name,test,score\n\"José Pérez, Jr.\",SPANISH,90.00\n");
}

// 'Student 10' is one character longer than the other names, so it sets the width of the name
// column for rows listed before it. Scores line up on the right: 3.13 gets two blanks more than
// 100.00.
TEST_F(ScoresTest, TenRecordsInOrderAndAligned) {
  std::string log;
  for (int i = 1; i <= 10; ++i)
    log += ScoreBytes("Student " + std::to_string(i), i % 2 ? "ENGLISH" : "FULL50",
                      i == 10 ? "100.00" : "  3.13");
  folder.Write("QUILL.SCR", log);
  EXPECT_EQ(List(false), kExitOk);
  std::istringstream lines(out.str());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // The heading and ten records; rows[10] below relies on this count.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0], "Name        Test      Score");
  EXPECT_EQ(rows[1], "Student 1   ENGLISH    3.13");
  EXPECT_EQ(rows[2], "Student 2   FULL50     3.13");
  EXPECT_EQ(rows[10], "Student 10  FULL50   100.00");
  EXPECT_EQ(List(true), kExitOk);
  EXPECT_NE(out.str().find("\nStudent 10,FULL50,100.00\n"), std::string::npos);
}

// The log is 2 * 62 + 30 = 154 bytes, which leaves 30 after two whole records. Those two are still
// listed, but the exit code is kExitBadData, so a script that reads only the rows can tell that
// the log is damaged.
TEST_F(ScoresTest, ATornTailIsReportedAfterTheWholeRecords) {
  folder.Write("QUILL.SCR", ScoreBytes("Ada", "ENGLISH", " 75.00") + ScoreBytes("Bo", "ENGLISH", " 50.00") +
                                std::string(30, 'x'));
  EXPECT_EQ(List(true), kExitBadData);
  EXPECT_EQ(out.str(), "name,test,score\nAda,ENGLISH,75.00\nBo,ENGLISH,50.00\n");
  EXPECT_EQ(err.str(), folder.PathOf("QUILL.SCR") +
                           ": the last record is torn (30 bytes after record 2); it is not listed\n");
}

// Unlike an empty log, a missing one is an error, and the message ends with the system's own text
// for it.
TEST_F(ScoresTest, AMissingLogIsBadData) {
  EXPECT_EQ(List(false, "NONE.SCR"), kExitBadData);
  EXPECT_EQ(err.str(), folder.PathOf("NONE.SCR") + ": cannot read: No such file or directory\n");
}

}  // namespace
}  // namespace quill::tool
