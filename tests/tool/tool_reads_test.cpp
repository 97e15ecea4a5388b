// What quilltool reads: regular files only, never more than a test or a
// source text can hold, logs of any size in the same small memory, and
// never waiting on a FIFO or on a writer's lock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "answers_fixture.h"
#include "support/lock_holder.h"
#include "support/temp_folder.h"
#include "tool/teacher_commands.h"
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
                 Case{"HUGE.TST", &kExport, kTooLarge}, Case{"big.csv", &kImport, kTooLarge}}) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunOn(*c.command, folder.PathOf(c.name));
    EXPECT_EQ(outcome.code, kExitBadData);
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
  }
  EXPECT_NE(RunOn(kExport, folder.PathOf("HUGE.TST")).err.find("size 4294967477 bytes"), std::string::npos);
  EXPECT_FALSE(folder.Exists("OUT.TST"));
}

// A link to a FIFO or a device, put where a file was (say in a teacher's
// folder that root checks), is refused without opening what it names: an
// open alone may start a device (a watchdog, a tape's rewind). inotify
// sees every open but the path-only one that the refusal needs.
TEST(ToolReads, WhatIsNotARegularFileIsNeverOpened) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.PathOf("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink(folder.PathOf("fifo").c_str(), folder.PathOf("FIFO.TST").c_str()), 0);
  ASSERT_EQ(symlink(folder.PathOf("fifo").c_str(), folder.PathOf("FIFO.SCR").c_str()), 0);
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.PathOf("fifo").c_str(), IN_OPEN), 0);
  for (const Command* command : {&kCheck, &kExport, &kScores, &kImport})
    EXPECT_NE(RunOn(*command, folder.PathOf(command == &kScores ? "FIFO.SCR" : "FIFO.TST"))
                  .err.find("not a regular file"),
              std::string::npos);
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
  close(watch);
}

// A program that holds the log's write lock and never lets go: the tool
// reads the whole records at once. A tail cut short is the record the
// holder is writing, left for the next reading; without a writer it is a
// torn record.
TEST(ToolReads, ALogIsReadAtOnceWhileAWriterHoldsItsLock) {
  TempFolder folder;
  const std::string record = testing::ScoreBytes("ann", "QUIZ", "100.00");
  folder.Write("QUILL.SCR", record + record.substr(0, 20));
  {
    quill::testing::LockHolder holder(folder.PathOf("QUILL.SCR"));
    ASSERT_TRUE(holder.held);
    std::ostringstream out, err;
    EXPECT_EQ(Scores(folder.PathOf("QUILL.SCR"), false, out, err), kExitOk) << err.str();
    EXPECT_NE(out.str().find("ann"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), folder.PathOf("QUILL.SCR") +
                             ": a record is being written after record 1; it is left for the next reading\n");
    out.str("");
    EXPECT_EQ(RunOn(kCheck, folder.PathOf("QUILL.SCR")).code, kExitOk);
  }
  Outcome outcome = RunOn(kScores, folder.PathOf("QUILL.SCR"));
  EXPECT_EQ(outcome.code, kExitBadData);
  EXPECT_NE(outcome.err.find("the last record is torn (20 bytes after record 1)"), std::string::npos)
      << outcome.err;
}

// An answers log past 4 GiB, nearly all of it a hole (zeros, records that
// are not answers records): check counts it, and a record beyond 4 GiB, in
// a few megabytes of memory. The hole is not read, so this is quick.
TEST(ToolReads, ALogPast4GiBIsCheckedInSmallMemory) {
  TempFolder folder;
  const std::string record = testing::AnswersBytes("Ann Lee", "ENGLISH", "2026-03-02T09:10:00Z", 7, "1234");
  const std::string path = folder.PathOf("QUILL.ANS");
  const std::uint64_t records = (std::uint64_t{5} << 30) / record.size();  // 5 GiB
  {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, (record + record).data(), 2 * record.size(), 0),
              2 * static_cast<ssize_t>(record.size()));
    off_t last = static_cast<off_t>((records - 1) * record.size());
    ASSERT_EQ(pwrite(fd, record.data(), record.size(), last), static_cast<ssize_t>(record.size()));
    close(fd);
  }
  std::string command =
      "'" + std::string(QUILL_TOOL) + "' check '" + path + "' >'" + folder.PathOf("out") + "'";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitBadData);
  EXPECT_EQ(folder.Read("out"), path + ": records 3 to " + std::to_string(records - 1) +
                                    ": not an answers record of version 1 or 2\n" + path + ": " +
                                    std::to_string(records) + " records, " + std::to_string(records - 3) +
                                    " of them faulty\n");
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own tables take tens of megabytes
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LE(usage.ru_maxrss, 16 * 1024) << "KiB at the most of any child so far";
#endif
}

}  // namespace
}  // namespace quill::tool
