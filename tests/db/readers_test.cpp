// The reading commands from a database give, byte for byte, what they give
// from the logs that were collected into it: six class folders on SQLite
// and on PostgreSQL, for one student everywhere, one test everywhere, the
// class report and the faults a teacher can meet.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "db_fixture.h"
#include "district.h"
#include "tool/answers_fixture.h"

namespace quill::testing {
namespace {

using tool::db::Engine;

struct ToolRun {
  int code;
  std::string out;
  std::string err;
  bool operator==(const ToolRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ToolRun& run) {
  return os << "exit " << run.code << "\n--- out\n" << run.out << "--- err\n" << run.err;
}

class ReadersTest : public DatabaseTest {
 protected:
  // quilltool with the arguments (as a shell reads them), run in the
  // district's root folder.
  ToolRun Tool(const std::string& arguments) {
    std::string command = "cd '" + root_.path() + "' && '" + QUILL_TOOL + "' " + arguments + " >.out 2>.err";
    int status = std::system(command.c_str());
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, root_.Read(".out"), root_.Read(".err")};
    std::remove(root_.PathOf(".out").c_str());
    std::remove(root_.PathOf(".err").c_str());
    return run;
  }
  std::string Db(const std::string& target) { return "--db '" + target + "'"; }

  static constexpr const char* kLabs = "lab1 lab2 lab3 lab4 lab5 lab6";
};

TEST_P(ReadersTest, EveryReaderGivesFromTheDatabaseWhatItGivesFromTheLogs) {
  District district(root_);
  std::string target = NewTarget();
  ASSERT_EQ(Tool(std::string("collect ") + kLabs + " " + Db(target)).code, 0);
  // Collected again after more runs: two of earlier versions of ENGLISH,
  // of CRCs below and above its own, which stats counts apart, the first
  // after its lab's clock was put back, before the log's first run, where
  // the logs are read in as a merge by time; and two that contradict the
  // test (three questions of four), which stats tells in the order of
  // that merge, lab 5's first.
  std::string english = root_.Read("lab1/ENGLISH.TST");
  std::ofstream(district.LabPath(4) + "/QUILL.ANS", std::ios::binary | std::ios::app)
      << AnswersBytes("Bo Chan", "english", "2026-03-04T07:30:00Z", 1, "1431", ClassFixture::kAnswers)
      << AnswersBytes("Cy Diaz", "ENGLISH", "2026-03-04T13:30:00Z", 0xFFFFFFFE, "1431",
                      ClassFixture::kAnswers);
  std::ofstream(district.LabPath(2) + "/QUILL.ANS", std::ios::binary | std::ios::app)
      << AnswersBytes("Dee Eng", "ENGLISH", "2026-03-09T09:00:00Z", CrcOf(english), "143");
  std::ofstream(district.LabPath(5) + "/QUILL.ANS", std::ios::binary | std::ios::app)
      << AnswersBytes("Eve Fox", "ENGLISH", "2026-03-08T09:00:00Z", CrcOf(english), "143");
  ASSERT_EQ(Tool(std::string("collect ") + kLabs + " " + Db(target)).code, 0);
  ToolRun refusing = Tool("stats lab1/ENGLISH.TST " + Db(target));
  EXPECT_LT(refusing.err.find("lab5"), refusing.err.find("lab2")) << refusing;
  // Each command as "COMMAND {} OPTIONS": {} the logs, or --db.
  for (std::string command : {
           "scores {}",
           "scores {} --csv",
           "history {}",
           "history {} --name 'Ann Lee'",
           "history {} --name ann --test english --csv --bom",
           "history {} --name 'ann lee' --test SPANISH.TST",
           "history {} --name 'gus'",
           "history {} --name nobody",
           "history {} --name 'ZOË ÜNAL'",
           "history {} --name 'ünal' --csv",
           "review {} --name 'Ann Lee'",
           "review {} --name 'Ann Lee' --run 2",
           "review {} --name 'Gus Hale'",
           "review {} --name 'Ann Lee' --run 40",
           "review {} --name ee",
           "review {} --name zed",
           "stats lab1/ENGLISH.TST {}",
           "stats lab2/SPANISH.TST {} --csv",
       }) {
    std::size_t at = command.find("{}");
    ToolRun fromLogs = Tool(std::string(command).replace(at, 2, kLabs));
    ToolRun fromDatabase = Tool(std::string(command).replace(at, 2, Db(target)));
    EXPECT_EQ(fromDatabase, fromLogs) << command;
    EXPECT_FALSE(fromLogs.out.empty() && fromLogs.err.empty()) << command;
  }

  // A name found in any case, accents too, by the database's index.
  EXPECT_NE(Tool("history " + Db(target) + " --name 'zoë ünal'").out.find("Zoë Ünal"), std::string::npos);

  // What writes a file: the same bytes, the same words.
  ToolRun retryLogs =
      Tool(std::string("retry ") + kLabs + " --name 'Ann Lee' --test english --run 2 -o R1.TST");
  ToolRun retryDatabase = Tool("retry " + Db(target) + " --name 'Ann Lee' --test english --run 2 -o R2.TST");
  EXPECT_EQ(retryLogs.code, 0) << retryLogs;
  retryDatabase.out.replace(retryDatabase.out.find("R2"), 2, "R1");
  EXPECT_EQ(retryDatabase, retryLogs);
  EXPECT_EQ(root_.Read("R2.TST"), root_.Read("R1.TST"));
  for (std::string zone : {"", " --utc"}) {
    ToolRun reportLogs = Tool(std::string("report ") + kLabs + " -o a.html" + zone);
    ToolRun reportDatabase = Tool("report " + Db(target) + " -o b.html" + zone);
    EXPECT_EQ(reportLogs.out.rfind("a.html: ", 0), 0u) << reportLogs;
    reportDatabase.out.replace(0, 1, "a");
    EXPECT_EQ(reportDatabase, reportLogs) << zone;
    EXPECT_EQ(root_.Read("b.html"), root_.Read("a.html")) << zone;
  }
}

TEST_P(ReadersTest, OneFolderHasNoSourceColumnAndAReviewOutlivesItsFolder) {
  District district(root_);
  std::string target = NewTarget();
  ASSERT_EQ(Tool("collect lab1 " + Db(target)).code, 0);
  EXPECT_EQ(Tool("history " + Db(target)), Tool("history lab1"));
  ToolRun before = Tool("review lab1 --name 'Ann Lee'");
  std::filesystem::rename(root_.PathOf("lab1"), root_.PathOf("gone"));
  EXPECT_EQ(Tool("review " + Db(target) + " --name 'Ann Lee'"), before);
  EXPECT_NE(before.out.find("Question 3 of 4: right\n  What does 'candid' mean?"), std::string::npos)
      << before;
}

TEST_P(ReadersTest, LogsAndADatabaseTogetherAreBadUsageAndNoDatabaseIsOneLine) {
  District district(root_);
  std::string target = NewTarget();
  EXPECT_EQ(Tool("history lab1 " + Db(target)).code, 2);
  if (GetParam() == Engine::kSqlite) {
    ToolRun none = Tool("history --db nothing.db");
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err,
              "quilltool: nothing.db: no such database; collect into it first (quilltool collect FOLDER --db "
              "nothing.db)\n");
    EXPECT_FALSE(root_.Exists("nothing.db"));
  } else {
    ToolRun refused = Tool("history --db '" + server_->WrongPassword("school") + "'");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(refused.err.find("not-the-password"), std::string::npos) << refused.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadersTest, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         EngineName);

}  // namespace
}  // namespace quill::testing
