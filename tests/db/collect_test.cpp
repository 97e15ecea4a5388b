// Collecting class folders' logs into one database, on SQLite and on a
// real PostgreSQL server: once, again, after appends (while the program
// holds the log's lock), torn and foreign records, a replaced log, a
// collector killed before a commit, and two collectors at once.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db_fixture.h"
#include "district.h"
#include "support/lock_holder.h"

namespace quill::testing {
namespace {

using tool::db::Engine;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void AppendTo(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `child` in a forked process and gives how it ended: its exit code,
// or 128 + the signal that ended it.
template <typename Child>
int Forked(Child child) {
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class CollectTest : public DatabaseTest {};

TEST_P(CollectTest, SixFoldersOnceThenASecondCollectAddsNothing) {
  District district(root_);
  std::string target = NewTarget();
  Outcome first = Collect(district.folders, target);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // Per folder: its tests, then each log's records.
  EXPECT_NE(first.out.find(district.LabPath(1) + ": 1 test added (1 there)\n" + district.LabPath(1) +
                           "/QUILL.ANS: 5 records added (5 in all)\n" + district.LabPath(1) +
                           "/QUILL.SCR: 4 records added (4 in all)\n"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find(district.LabPath(6) + "/QUILL.ANS: 11 records added (11 in all)\n"),
            std::string::npos);
  std::string collected = DatabaseText(target);
  EXPECT_NE(collected.find("count answers 195\n"), std::string::npos) << collected;
  EXPECT_NE(collected.find("/lab5/QUILL.ANS #10 abandoned Gus Hale ENGLISH 2026-03-05T13:00:00Z"),
            std::string::npos);
  EXPECT_NE(collected.find("count tests 2\n"),
            std::string::npos);  // one ENGLISH, one SPANISH: same bytes everywhere
  EXPECT_NE(collected.find("count test_entries 7\n"), std::string::npos);

  Outcome second = Collect(district.folders, target);
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.out.find(" 1 record"), std::string::npos);
  for (std::size_t at = second.out.find("records added"); at != std::string::npos;
       at = second.out.find("records added", at + 1))
    EXPECT_EQ(second.out.substr(at - 3, 3), " 0 ") << second.out;
  EXPECT_EQ(DatabaseText(target), collected);
}

TEST_P(CollectTest, TakesOnlyWhatWasAppendedAndLeavesATornRecordForNextTime) {
  District district(root_);
  std::string target = NewTarget();
  ASSERT_EQ(Collect(district.folders, target).code, 0);
  std::string log = district.LabPath(3) + "/QUILL.ANS";
  std::string third = District::RunBytes(3, 30, "Gus Hale");
  AppendTo(log, District::RunBytes(3, 28, "Gus Hale") + District::RunBytes(3, 29, "Ann Lee") +
                    third.substr(0, 100));

  // The program holds the log's lock while it appends: collect neither
  // waits for it nor takes the record being written.
  Outcome appended;
  {
    LockHolder writer(log);
    ASSERT_TRUE(writer.held);
    appended = Collect({district.LabPath(3)}, target);
  }
  EXPECT_EQ(appended.code, 0) << appended.err;
  EXPECT_NE(
      appended.out.find(log + ": 2 records added (10 in all); a torn last record of 100 bytes is left for "
                              "next time\n"),
      std::string::npos)
      << appended.out;
  AppendTo(log, third.substr(100));
  Outcome completed = Collect({district.LabPath(3)}, target);
  EXPECT_NE(completed.out.find(log + ": 1 record added (11 in all)\n"), std::string::npos) << completed.out;

  // The same as one collect of the logs as they are now.
  std::string fresh = NewTarget("fresh");
  ASSERT_EQ(Collect(district.folders, fresh).code, 0);
  EXPECT_EQ(DatabaseText(target), DatabaseText(fresh));
}

TEST_P(CollectTest, ALogReplacedOrRewrittenIsTakenAsANewLog) {
  District district(root_);
  std::string target = NewTarget();
  ASSERT_EQ(Collect(district.folders, target).code, 0);
  // A new file in the old one's place, and one rewritten in place from the
  // start: the same inode, other first records.
  std::string replaced = district.LabPath(1) + "/QUILL.ANS";
  std::string rewritten = district.LabPath(2) + "/QUILL.ANS";
  std::string newTerm = District::RunBytes(1, 40, "Hal Ito") + District::RunBytes(1, 41, "Hal Ito");
  std::ofstream(replaced + ".new", std::ios::binary) << newTerm;
  std::filesystem::rename(replaced + ".new", replaced);
  std::ofstream(rewritten, std::ios::binary | std::ios::trunc) << newTerm + newTerm + newTerm + newTerm;

  Outcome again = Collect({district.LabPath(1), district.LabPath(2)}, target);
  EXPECT_EQ(again.code, 0) << again.err;
  for (const std::string& log : {replaced, rewritten})
    EXPECT_NE(again.out.find(log + ": not the file collected before (replaced or cut); taken as a new log\n"),
              std::string::npos)
        << again.out;
  EXPECT_NE(again.out.find(replaced + ": 2 records added (2 in all)\n"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find(rewritten + ": 8 records added (8 in all)\n"), std::string::npos) << again.out;
  // The earlier runs stay, under the earlier generation of the source.
  EXPECT_NE(DatabaseText(target).find("run " + replaced + " #5 "), std::string::npos);
}

TEST_P(CollectTest, AForeignOrCorruptLogAddsNothingOfItselfAndIsNeverWritten) {
  District district(root_);
  std::string answers = district.LabPath(2) + "/QUILL.ANS";
  std::string scores = district.LabPath(4) + "/QUILL.SCR";
  std::string bytes = ReadAll(answers);
  bytes.replace(2 * 192, 4, "GIF8");  // record 3 is not an answers record
  std::ofstream(answers, std::ios::binary | std::ios::trunc) << bytes;
  bytes = ReadAll(scores);
  bytes[62 + 50] = 9;  // record 2's kind has a length beyond its field
  std::ofstream(scores, std::ios::binary | std::ios::trunc) << bytes;
  struct stat before {};
  stat(answers.c_str(), &before);
  std::string answersBytes = ReadAll(answers);

  std::string target = NewTarget();
  Outcome outcome = Collect(district.folders, target);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, answers +
                             ": record 3: not an answers record (no magic QANS of a known version); nothing "
                             "of this log collected\n" +
                             scores +
                             ": record 2: kind length 9 (must be 4); nothing of this log collected\n");
  std::string collected = DatabaseText(target);
  EXPECT_EQ(collected.find("source " + answers), std::string::npos) << collected;
  EXPECT_EQ(collected.find("source " + scores), std::string::npos);
  EXPECT_NE(collected.find("source " + district.LabPath(2) + "/QUILL.SCR 5 records"), std::string::npos);
  struct stat after {};
  stat(answers.c_str(), &after);
  EXPECT_EQ(ReadAll(answers), answersBytes);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_P(CollectTest, ACollectorKilledBeforeACommitLeavesEachLogWholeOrAbsent) {
  District district(root_);
  std::string reference = NewTarget("reference");
  ASSERT_EQ(Collect(district.folders, reference).code, 0);

  for (std::size_t killedAt : {0u, 5u, 11u}) {
    std::string target = NewTarget("killed" + std::to_string(killedAt));
    tool::CollectHooks hooks{[&](std::string_view, std::size_t source) {
      if (source == killedAt) raise(SIGKILL);
    }};
    ASSERT_EQ(Forked([&] { return Collect(district.folders, target, hooks).code; }), 128 + SIGKILL);
    // The logs before the one killed are in, whole; it and those after are not.
    std::string partial = DatabaseText(target);
    std::size_t sources = 0;
    for (std::size_t at = partial.find("source "); at != std::string::npos;
         at = partial.find("source ", at + 1))
      ++sources;
    EXPECT_EQ(sources, killedAt) << partial;

    Outcome again = Collect(district.folders, target);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(DatabaseText(target), DatabaseText(reference)) << "killed at " << killedAt;
  }
}

TEST_P(CollectTest, TwoCollectorsAtOnceGiveWhatOneGives) {
  District district(root_);
  std::string reference = NewTarget("reference");
  ASSERT_EQ(Collect(district.folders, reference).code, 0);
  std::string target = NewTarget();
  std::vector<std::string> backwards(district.folders.rbegin(), district.folders.rend());
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    pids[i] = fork();
    if (pids[i] == 0) {
      std::ostringstream out, err;
      int code = tool::Collect(i == 0 ? district.folders : backwards, target, out, err);
      fprintf(stderr, "%s", err.str().c_str());
      _exit(code);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(DatabaseText(target), DatabaseText(reference));
}

INSTANTIATE_TEST_SUITE_P(Engines, CollectTest, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         EngineName);

}  // namespace
}  // namespace quill::testing
