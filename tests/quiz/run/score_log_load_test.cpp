// Many copies of the program appending to one score log at once, through the
// program's own append on the host's files: every record whole and none
// lost, also when copies are killed in the middle of their work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "quiz/run/score_record.h"
#include "support/program_parts.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::TempFolder;

constexpr int kCopies = 16;
constexpr int kAppends = 100;
// A run through the spool flushes five times where an append flushes once.
constexpr int kRuns = 25;

// Each record names its copy and its place in that copy's appends, in the
// name and again in the score, so a record made of two appends shows.
std::string NameOf(int copy, int append) {
  char name[41];
  std::snprintf(name, sizeof name, "copy %02d append %03d%-22s", copy, append, "");
  return name;
}
std::string ScoreOf(int copy, int append) {
  char score[7];
  std::snprintf(score, sizeof score, "%06d", copy * 1000 + append);
  return score;
}

// The program's parts in a child process making `kAppends` appends; its
// exit code is the number of appends that failed. Through the run's logs,
// it keeps each run as a finished test does (by the spool where the folder
// has one), with an answers record beside the score.
pid_t StartCopy(const std::string& folder, int copy, bool asRuns = false) {
  pid_t child = fork();
  if (child != 0) return child;
  int failed = 0;
  try {
    testing::PartsInFolder q(folder);
    if (asRuns) {
      ScoreRecord r;
      r.testName.Assign("LOAD");
      r.kind.Assign(kTestScoreKind);
      AnswersRecord answers;
      answers.testName.Assign("LOAD");
      for (int i = 0; i < kRuns; ++i) {
        r.name.Assign(NameOf(copy, i));
        r.score.Assign(ScoreOf(copy, i));
        answers.name = r.name;
        KeptRun kept = q.parts.runLogs.Keep(&r, answers);
        if (kept.score.append != io::kOk || kept.score.close != io::kOk || kept.answers != io::kOk) ++failed;
      }
      _exit(failed);
    }
    // A copy that finds the log locked waits in real time, as on the host.
    q.platform.onPause = [](int ms) { usleep(static_cast<useconds_t>(ms) * 1000); };
    ScoreLog scoreLog(q.platform.platform().files, q.platform);
    ScoreRecord r;
    r.testName.Assign("LOAD");
    r.kind.Assign(kTestScoreKind);
    for (int i = 0; i < kAppends; ++i) {
      r.name.Assign(NameOf(copy, i));
      r.score.Assign(ScoreOf(copy, i));
      const AppendResult appended = scoreLog.Write(r);
      if (appended.append != io::kOk || appended.close != io::kOk) ++failed;
    }
  } catch (...) {
    failed = kAppends;
  }
  _exit(failed);
}

// What a score log holds after the copies: for each copy, how many of its
// appends are there, in order; and whatever broke the rules.
struct LogContents {
  std::size_t wholeRecords = 0;
  std::size_t tornBytes = 0;
  std::vector<int> appendsOf = std::vector<int>(kCopies, 0);
  std::vector<std::string> faults;
};

LogContents ReadLog(const std::string& bytes) {
  LogContents log;
  log.wholeRecords = bytes.size() / ScoreRecord::kSize;
  log.tornBytes = bytes.size() % ScoreRecord::kSize;
  for (std::size_t k = 0; k < log.wholeRecords; ++k) {
    ScoreRecord r;
    r.Read(std::span<const std::uint8_t, ScoreRecord::kSize>(
        reinterpret_cast<const std::uint8_t*>(bytes.data() + k * ScoreRecord::kSize), ScoreRecord::kSize));
    int copy = -1, append = -1;
    std::string name(r.name.view());
    if (std::sscanf(name.c_str(), "copy %d append %d", &copy, &append) != 2 || copy < 0 || copy >= kCopies ||
        r.name.length() != 40 || name != NameOf(copy, append) || r.score != ScoreOf(copy, append) ||
        r.testName != std::string_view("LOAD") || r.kind != kTestScoreKind) {
      log.faults.push_back("record " + std::to_string(k + 1) + " is not one whole append");
      continue;
    }
    // A copy's appends come in its order, none missing, none twice.
    if (append != log.appendsOf[copy])
      log.faults.push_back("record " + std::to_string(k + 1) + ": copy " + std::to_string(copy) + " append " +
                           std::to_string(append) + " where " + std::to_string(log.appendsOf[copy]) +
                           " was due");
    log.appendsOf[copy] = append + 1;
  }
  return log;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Starts every copy on `folder` at once and waits for each to end well:
// how long they took together.
void RunEveryCopy(const std::string& folder, bool throughSpool, double& seconds) {
  auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int copy = 0; copy < kCopies; ++copy) {
    pid_t child = StartCopy(folder, copy, throughSpool);
    ASSERT_GE(child, 0);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (throughSpool ? "runs" : "appends") << " failed: " << WEXITSTATUS(status);
  }
  seconds = SecondsSince(start);
}

TEST(ScoreLogLoad, SixteenCopiesOfAHundredAppendsLeaveEveryRecordWhole) {
  TempFolder folder;
  folder.Write("QUILL.SCR", "");
  double seconds = 0;
  ASSERT_NO_FATAL_FAILURE(RunEveryCopy(folder.path(), false, seconds));

  LogContents log = ReadLog(folder.Read("QUILL.SCR"));
  EXPECT_EQ(log.wholeRecords, std::size_t{kCopies * kAppends});
  EXPECT_EQ(log.tornBytes, 0u);
  EXPECT_TRUE(log.faults.empty()) << log.faults.front();
  for (int copy = 0; copy < kCopies; ++copy) EXPECT_EQ(log.appendsOf[copy], kAppends) << "copy " << copy;
  std::printf(
      "load: %d copies x %d appends: %zu whole records, %zu torn bytes, %zu faults, %.2f s (%.0f "
      "appends/s)\n",
      kCopies, kAppends, log.wholeRecords, log.tornBytes, log.faults.size(), seconds,
      static_cast<double>(log.wholeRecords) / seconds);
}

// The same sixteen copies keeping runs as a class folder has them, through
// the spool: every run in both logs exactly once, in each copy's order,
// and the spool left empty.
TEST(ScoreLogLoad, SixteenCopiesOfTwentyFiveRunsThroughTheSpoolLeaveBothLogsWhole) {
  TempFolder folder;
  folder.Write("QUILL.SCR", "");
  folder.Write("QUILL.ANS", "");
  ASSERT_EQ(mkdir(folder.PathOf("QUILL.SPL").c_str(), 0770), 0);
  double seconds = 0;
  ASSERT_NO_FATAL_FAILURE(RunEveryCopy(folder.path(), true, seconds));
  LogContents log = ReadLog(folder.Read("QUILL.SCR"));
  EXPECT_EQ(log.wholeRecords, std::size_t{kCopies * kRuns});
  EXPECT_EQ(log.tornBytes, 0u);
  EXPECT_TRUE(log.faults.empty()) << log.faults.front();
  for (int copy = 0; copy < kCopies; ++copy) EXPECT_EQ(log.appendsOf[copy], kRuns) << "copy " << copy;
  EXPECT_EQ(folder.Read("QUILL.ANS").size(), std::size_t{192 * kCopies * kRuns});
  EXPECT_TRUE(std::filesystem::is_empty(folder.PathOf("QUILL.SPL")));
  std::printf(
      "load through the spool: %d copies x %d runs: %zu whole records, %zu faults, %.2f s (%.0f runs/s)\n",
      kCopies, kRuns, log.wholeRecords, log.faults.size(), seconds,
      static_cast<double>(log.wholeRecords) / seconds);
}

TEST(ScoreLogLoad, CopiesKilledAtRandomLeaveWholeRecordsAndTheNextAppendFollowsThem) {
  TempFolder folder;
  // A copy killed earlier left part of a record; the first append covers it.
  folder.Write("QUILL.SCR", std::string(30, 't'));
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::vector<pid_t> children;
  for (int copy = 0; copy < kCopies; ++copy) {
    pid_t child = StartCopy(folder.path(), copy);
    ASSERT_GE(child, 0);
    children.push_back(child);
  }
  // Half the copies are killed, each at a moment of its own.
  std::vector<int> order(kCopies);
  for (int copy = 0; copy < kCopies; ++copy) order[copy] = copy;
  std::shuffle(order.begin(), order.end(), random);
  std::vector<bool> killed(kCopies, false);
  for (int i = 0; i < kCopies / 2; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(children[order[i]], SIGKILL);
    killed[order[i]] = true;
  }
  int endedByKill = 0;
  for (int copy = 0; copy < kCopies; ++copy) {
    int status = 0;
    ASSERT_EQ(waitpid(children[copy], &status, 0), children[copy]);
    if (WIFSIGNALED(status)) {
      ++endedByKill;
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << copy;
  }

  const std::string before = folder.Read("QUILL.SCR");
  LogContents log = ReadLog(before);
  EXPECT_TRUE(log.faults.empty()) << log.faults.front() << " (seed " << seed << ")";
  int lost = 0;
  for (int copy = 0; copy < kCopies; ++copy) {
    if (!killed[copy]) {
      EXPECT_EQ(log.appendsOf[copy], kAppends) << "copy " << copy;
    }
    lost += kAppends - log.appendsOf[copy];
  }

  // The next append starts where the whole records end, over a torn tail.
  testing::PartsInFolder next(folder.path());
  ScoreRecord r;
  r.name.Assign(NameOf(0, log.appendsOf[0]));
  r.testName.Assign("LOAD");
  r.kind.Assign(kTestScoreKind);
  r.score.Assign(ScoreOf(0, log.appendsOf[0]));
  const AppendResult appended = ScoreLog(next.platform.platform().files, next.platform).Write(r);
  EXPECT_EQ(appended.append, io::kOk);
  EXPECT_EQ(appended.close, io::kOk);
  const std::string after = folder.Read("QUILL.SCR");
  const std::size_t wholeBytes = log.wholeRecords * ScoreRecord::kSize;
  ASSERT_EQ(after.size(), wholeBytes + ScoreRecord::kSize);
  EXPECT_EQ(after.substr(0, wholeBytes), before.substr(0, wholeBytes));
  LogContents then = ReadLog(after);
  EXPECT_TRUE(then.faults.empty());
  EXPECT_EQ(then.appendsOf[0], log.appendsOf[0] + 1);

  std::printf(
      "load with kills (seed %u): %d of %d copies killed, %zu whole records, %zu torn bytes, %zu faults, "
      "%d appends never made; the next append made record %zu\n",
      seed, endedByKill, kCopies, log.wholeRecords, log.tornBytes, log.faults.size(), lost,
      then.wholeRecords);
}

}  // namespace
}  // namespace quill
