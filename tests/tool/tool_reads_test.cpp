// What quilltool reads: regular files only, never more than a file of its
// kind can hold, and never waiting on a FIFO or a lock for ever.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "support/lock_holder.h"
#include "support/temp_folder.h"
#include "tool/commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

struct Outcome {
  int code;
  std::string err;
};

// Each command on one path.
using Command = std::function<int(const std::string& path, std::ostream& out, std::ostream& err)>;
const Command kCheck = [](const std::string& path, std::ostream& out, std::ostream& err) {
  std::string paths[] = {path};
  return Check(paths, out, err);
};
const Command kExport = [](const std::string& path, std::ostream& out, std::ostream& err) {
  return Export(path, TextFormat::kCsv, out, err);
};
const Command kScores = [](const std::string& path, std::ostream& out, std::ostream& err) {
  return Scores(path, false, out, err);
};
const Command kImport = [](const std::string& path, std::ostream& out, std::ostream& err) {
  return Import({path, path.substr(0, path.rfind('/')) + "/OUT.TST", TextFormat::kCsv, false}, out, err);
};

Outcome RunOn(const Command& command, const std::string& path) {
  std::ostringstream out, err;
  int code = command(path, out, err);
  return {code, err.str()};
}

// Makes a sparse file of `size` bytes: no disk is used for it.
void Sparse(const std::string& path, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

TEST(ToolReads, OnlyRegularFilesOfAtMostTheirKindsSize) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.PathOf("FIFO.TST").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(folder.PathOf("FIFO.SCR").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(folder.PathOf("DIR.TST").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/zero", folder.PathOf("ZERO.TST").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", folder.PathOf("ZERO.SCR").c_str()), 0);
  Sparse(folder.PathOf("BIG.TST"), 51 * 181);
  Sparse(folder.PathOf("HUGE.TST"), (off_t{4} << 30) + 181);  // past 32 bits
  Sparse(folder.PathOf("BIG.SCR"), (off_t{64} << 20) + 62);
  Sparse(folder.PathOf("big.csv"), (off_t{1} << 20) + 1);

  constexpr std::string_view kNotRegular = "cannot read: not a regular file";
  constexpr std::string_view kTooLarge = "bytes is more than";
  struct Case {
    const char* name;
    const Command* command;
    std::string_view says;
  };
  for (Case c : {Case{"FIFO.TST", &kCheck, kNotRegular}, Case{"FIFO.SCR", &kCheck, kNotRegular},
                 Case{"FIFO.TST", &kExport, kNotRegular}, Case{"FIFO.SCR", &kScores, kNotRegular},
                 Case{"FIFO.TST", &kImport, kNotRegular}, Case{"DIR.TST", &kCheck, kNotRegular},
                 Case{"DIR.TST", &kExport, kNotRegular}, Case{"ZERO.TST", &kCheck, kNotRegular},
                 Case{"ZERO.TST", &kExport, kNotRegular}, Case{"ZERO.SCR", &kScores, kNotRegular},
                 Case{"ZERO.SCR", &kImport, kNotRegular}, Case{"BIG.TST", &kCheck, kTooLarge},
                 Case{"HUGE.TST", &kExport, kTooLarge}, Case{"BIG.SCR", &kScores, kTooLarge},
                 Case{"BIG.SCR", &kCheck, kTooLarge}, Case{"big.csv", &kImport, kTooLarge}}) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunOn(*c.command, folder.PathOf(c.name));
    EXPECT_EQ(outcome.code, kExitBadData);
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
  }
  EXPECT_NE(RunOn(kExport, folder.PathOf("HUGE.TST")).err.find("size 4294967477 bytes"), std::string::npos);
  EXPECT_FALSE(folder.Exists("OUT.TST"));
}

// A program that holds the log's write lock and never lets go: the tool
// waits a few seconds, says so and ends.
TEST(ToolReads, ALogLockedForEverIsReportedAfterAWhile) {
  TempFolder folder;
  folder.Write("QUILL.SCR", testing::ScoreBytes("ann", "QUIZ", "100.00"));
  quill::testing::LockHolder holder(folder.PathOf("QUILL.SCR"));
  ASSERT_TRUE(holder.held);
  Outcome outcome = RunOn(kScores, folder.PathOf("QUILL.SCR"));
  EXPECT_EQ(outcome.code, kExitBadData);
  EXPECT_NE(outcome.err.find("another program holds it locked"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace quill::tool
