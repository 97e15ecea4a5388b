// What a teacher sees when the database is not what collect expects: a
// newer schema, an older one, a server that refuses or is not there, one
// that dies mid-collect, a disk that fills; and a password never shown.

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "db_fixture.h"
#include "district.h"
#include "tool/db/schema.h"

namespace quill::testing {
namespace {

using tool::db::Engine;

// Runs one statement on a connection of its own and gives the first column of its first row as
// text. The result is empty when the statement fails or gives no row, so an UPDATE can be run
// through it too, with its result ignored.
std::string SqliteValue(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  // The column's text belongs to the statement and has been copied by now. The statement must be
  // finalized before the close, which SQLite refuses while one is still open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Works through three databases in turn: one marked newer than the tool, one built at version 1,
// and one taken back to version 3. The older two must end up equal to a database freshly collected
// from the same logs.
TEST(DatabaseSchema, ANewerSchemaIsRefusedInOneLineAndAnOlderOneBroughtUp) {
  TempFolder root;
  District district(root);
  std::string newer = root.PathOf("newer.db");
  std::ostringstream out, err;
  ASSERT_EQ(tool::Collect(district.folders, newer, out, err), 0);
  // Only the version is changed, so it alone can cause the refusal. The 7 has to stay above
  // kSchemaVersion.
  SqliteValue(newer, "UPDATE meta SET value = '7' WHERE key = 'schema_version'");
  std::ostringstream out2, err2;
  EXPECT_EQ(tool::Collect(district.folders, newer, out2, err2), 1);
  EXPECT_EQ(err2.str(), "quilltool collect: " + newer +
                            ": its schema is version 7, newer than this quilltool's " +
                            std::to_string(tool::db::kSchemaVersion) + "; use a newer quilltool\n");
  EXPECT_EQ(out2.str(), "");

  // A database of version 1, as the first tool made it, gains what
  // version 2 adds at the next collect, and keeps what it held.
  std::string older = root.PathOf("older.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
  std::string v1 = "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);";
  // The meta table is created by hand above, and the schema's statements come without their
  // semicolons, which are added here so that one sqlite3_exec runs them all.
  for (const std::string& statement : tool::db::SchemaStep(Engine::kSqlite, 1)) v1 += statement + ";";
  v1 += "INSERT INTO meta VALUES ('schema_version', '1');";
  ASSERT_EQ(sqlite3_exec(db, v1.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::ostringstream out3, err3;
  EXPECT_EQ(tool::Collect(district.folders, older, out3, err3), 0) << err3.str();
  EXPECT_EQ(SqliteValue(older, "SELECT value FROM meta WHERE key = 'schema_version'"),
            std::to_string(tool::db::kSchemaVersion));
  // sqlite_master keeps the text of the CREATE statement, so this holds the index to its exact
  // columns and their order.
  EXPECT_EQ(SqliteValue(older, "SELECT sql FROM sqlite_master WHERE name = 'runs_by_test'"),
            "CREATE INDEX runs_by_test ON runs (test_crc, merge_time, source_id, record, record_bytes)");
  EXPECT_EQ(
      SqliteValue(older, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'runs_by_%'"),
      "4");
  std::string fresh = root.PathOf("fresh.db");
  std::ostringstream out4, err4;
  ASSERT_EQ(tool::Collect(district.folders, fresh, out4, err4), 0);
  EXPECT_EQ(DatabaseText(older), DatabaseText(fresh));

  // A database of version 3 that holds runs, one of them after its lab's
  // clock was put back, gains each run's place in the logs' merge.
  std::ofstream(district.LabPath(2) + "/QUILL.ANS", std::ios::binary | std::ios::app)
      << District::RunBytes(1, 0, "Ann Lee");  // finished the day before lab2's first run
  // Both databases are collected after the append, so they hold the same logs; one of them is then
  // taken back to version 3 and the other stays as the reference.
  std::string three = root.PathOf("three.db"), fresh2 = root.PathOf("fresh2.db");
  std::ostringstream out5, err5;
  ASSERT_EQ(tool::Collect(district.folders, three, out5, err5), 0);
  ASSERT_EQ(tool::Collect(district.folders, fresh2, out5, err5), 0);
  // The indexes go first, as SQLite does not drop a column that an index still uses. Steps 2 and 3
  // are then run again to put back what those versions add.
  std::string v3 =
      "DROP INDEX runs_by_merge_time; DROP INDEX runs_by_name; DROP INDEX runs_by_test; DROP INDEX "
      "runs_by_test_name; ALTER TABLE runs DROP COLUMN merge_time;";
  for (int step : {2, 3})
    for (const std::string& statement : tool::db::SchemaStep(Engine::kSqlite, step)) v3 += statement + ";";
  v3 += "UPDATE meta SET value = '3' WHERE key = 'schema_version';";
  ASSERT_EQ(sqlite3_open(three.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, v3.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  // The logs have not changed since the last collect, so whatever differs in the database now
  // comes from the schema upgrade.
  ASSERT_EQ(tool::Collect(district.folders, three, out5, err5), 0) << err5.str();
  EXPECT_EQ(DatabaseText(three), DatabaseText(fresh2));
  // The appended run finished on March 1 at 08:00, but stands in lab2's log after the SPANISH run
  // of March 2 at 12:00. Its merge time, in brackets, is that later time, so it keeps its place in
  // the log.
  EXPECT_NE(DatabaseText(three).find("Ann Lee ENGLISH 2026-03-01T08:00:00Z (2026-03-02T12:00:00Z)"),
            std::string::npos);
}

TEST(DatabaseSchema, NotADatabaseOrNoneThereIsOneLine) {
  TempFolder root;
  District district(root);
  root.Write("notes.db", "These are my notes, not a database at all, and longer than a header.\n");
  std::ostringstream out, err;
  EXPECT_EQ(tool::Collect(district.folders, root.PathOf("notes.db"), out, err), 1);
  // SQLite's own wording is left open; only the single line and the path in it are checked.
  EXPECT_EQ(Lines(err.str()), 1) << err.str();
  EXPECT_NE(err.str().find(root.PathOf("notes.db") + ": "), std::string::npos);
  EXPECT_EQ(out.str(), "");
}

TEST(DatabaseSchema, AFullDiskLosesNothingAndDoublesNothing) {
  TempFolder root;
  District district(root);
  std::string reference = root.PathOf("reference.db");
  std::string target = root.PathOf("school.db");
  std::ostringstream ignored;
  ASSERT_EQ(tool::Collect(district.folders, reference, ignored, ignored), 0);
  // The first folder goes in before the disk fills, so there are rows that could be lost and a
  // file size to set the limit from.
  ASSERT_EQ(tool::Collect({district.folders.begin(), district.folders.begin() + 1}, target, ignored, ignored),
            0);
  // The disk "fills" for a child: no file may grow past a few pages more.
  pid_t pid = fork();
  // The limit is set in a child because a lowered hard limit cannot be raised again by an ordinary
  // process, and the parent still has to collect without it.
  if (pid == 0) {
    // By default this signal ends the process. Ignored, it lets the write past the limit fail with
    // an error that collect can report.
    signal(SIGXFSZ, SIG_IGN);
    struct stat st {};
    stat(target.c_str(), &st);
    rlim_t most = static_cast<rlim_t>(st.st_size + 16384);
    rlimit limit{most, most};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream out, err;
    int code = tool::Collect(district.folders, target, out, err);
    bool told =
        code == 1 && err.str().find("not collected; the database is as before it") != std::string::npos;
    if (!told) fprintf(stderr, "%d %s", code, err.str().c_str());
    // The exit code carries the verdict to the parent. _exit runs no destructors, so the child
    // does not clean up objects such as root that the parent still uses.
    _exit(told ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ostringstream out, err;
  // With no limit the parent collects what is left, and the comparison shows that the failed
  // attempt left neither gaps nor doubles.
  EXPECT_EQ(tool::Collect(district.folders, target, out, err), 0) << err.str();
  EXPECT_EQ(DatabaseText(target), DatabaseText(reference));
}

// A suite of its own, so that it can be run on PostgreSQL alone. Its tests may use server_
// directly, because SetUp has created it or skipped the test.
class PostgresFaults : public DatabaseTest {};

TEST_P(PostgresFaults, ARefusingOrAbsentServerIsOneLineWithNoPassword) {
  District district(root_);
  std::string good = NewTarget();
  // libpq takes a host that is a path as the folder of the server's socket, and no server listens
  // in this one.
  std::string socketless =
      "postgresql://teacher:" + std::string(PgServer::kPassword) + "@/school?host=" + root_.path();
  struct Case {
    std::string target;
    std::string says;
  };
  // The second target keeps everything up to and including @/ and everything from the question
  // mark on, and changes only the database name between them.
  for (const Case& c :
       {Case{server_->WrongPassword("school"), "password authentication failed for user \"teacher\""},
        Case{good.substr(0, good.find("@/") + 2) + "nosuchdb" + good.substr(good.find('?')),
             "database \"nosuchdb\" does not exist"},
        Case{socketless, "No such file or directory"}}) {
    Outcome outcome = Collect(district.folders, c.target);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(Lines(outcome.err), 1) << outcome.err;
    // The user name stays readable and the password becomes four stars, whether it was the right
    // one or not.
    EXPECT_EQ(outcome.err.rfind("quilltool collect: postgresql://teacher:****@/", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(": cannot connect: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find(PgServer::kPassword), std::string::npos);
    EXPECT_EQ(outcome.err.find("not-the-password"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_P(PostgresFaults, AServerKilledMidCollectLosesNothingAndDoublesNothing) {
  District district(root_);
  std::string reference = NewTarget("reference");
  std::string target = NewTarget();
  ASSERT_EQ(Collect(district.folders, reference).code, 0);
  tool::CollectHooks hooks{[&](std::string_view, std::size_t source) {
    // Sources are counted across folders, two logs each with QUILL.ANS first: 0 and 1 are lab1's,
    // 2 and 3 lab2's, so 4 is lab3's QUILL.ANS, the log named in the error below.
    if (source == 4) server_->Kill();
  }};
  Outcome killed = Collect(district.folders, target, hooks);
  // The server is started again before the checks, since the second collect and both database
  // texts need it.
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(killed.code, 1);
  EXPECT_EQ(Lines(killed.err), 2) << killed.err;
  EXPECT_NE(killed.err.find(district.LabPath(3) + "/QUILL.ANS not collected; the database is as before it\n"),
            std::string::npos)
      << killed.err;
  EXPECT_EQ(killed.err.find(PgServer::kPassword), std::string::npos);
  Outcome again = Collect(district.folders, target);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(DatabaseText(target), DatabaseText(reference));
}

// A server's database of version 4 gains the blocks of the runs it holds,
// and one test's stats from them, at its first use by this tool.
TEST_P(PostgresFaults, AVersion4DatabaseGainsTheBlocksOfItsRuns) {
  District district(root_);
  std::string reference = NewTarget("reference");
  std::string target = NewTarget();
  ASSERT_EQ(Collect(district.folders, reference).code, 0);
  ASSERT_EQ(Collect(district.folders, target).code, 0);
  {
    tool::db::Opened opened = tool::db::Open(tool::db::ParseTarget(target), false);
    ASSERT_TRUE(opened.store) << opened.status.error;
    // Dropping the table and setting the version back makes a version 4 database that still holds
    // its runs. The store is closed at the end of this block, before the database is opened again.
    ASSERT_TRUE(opened.store->Exec("DROP TABLE run_blocks").ok());
    ASSERT_TRUE(opened.store->Exec("UPDATE meta SET value = '4' WHERE key = 'schema_version'").ok());
  }
  std::string error;
  // No collect runs here: the opening inside DatabaseText brings the schema up to date. Its
  // reading in any order then checks the new blocks against the runs.
  EXPECT_EQ(DatabaseText(target, &error), DatabaseText(reference)) << error;
  tool::db::Opened opened = tool::db::Open(tool::db::ParseTarget(target), false);
  ASSERT_TRUE(opened.store);
  std::optional<std::string> version, blocks;
  ASSERT_TRUE(opened.store->QueryValue("SELECT value FROM meta WHERE key = 'schema_version'", version).ok());
  EXPECT_EQ(version, std::to_string(tool::db::kSchemaVersion));
  ASSERT_TRUE(opened.store->QueryValue("SELECT count(*) FROM run_blocks", blocks).ok());
  // The table must have been filled from the runs already there, not just created.
  EXPECT_NE(blocks, "0");
}

INSTANTIATE_TEST_SUITE_P(Server, PostgresFaults, ::testing::Values(Engine::kPostgres), EngineName);

}  // namespace
}  // namespace quill::testing
