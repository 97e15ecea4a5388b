// Ten thousand students, one after another in one process, each through a
// whole program on the scripted platform from its start to its exit: the
// memory in use and the open descriptors stay where they were after the
// first hundred, and the score log holds one record per student.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "quiz/run/score_record.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::TempFolder;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 1'000;           // each run costs many times as much under the sanitizers
constexpr bool kHeapMeasured = false;  // the sanitizer's allocator is not malloc's
#else
constexpr int kRuns = 10'000;
constexpr bool kHeapMeasured = true;
#endif
constexpr int kWarmUpRuns = 100;

int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.') ++count;
    closedir(fds);
    --count;  // the listing's own
  }
  return count;
}

long ResidentKilobytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Usage {
  std::size_t heapBytes;
  long residentKb;
  int descriptors;
};
Usage Measure() { return {mallinfo2().uordblks, ResidentKilobytes(), OpenDescriptors()}; }

// One student's whole run: the program starts, the test is opened and
// taken with every answer right, and the program exits; its exit code.
int OneRun(const std::string& folder) {
  ScriptedPlatform platform(folder);
  Program program(platform.platform());
  platform.Type("\r\rWORDS\r");  // Open, and the test's name
  platform.Type("ttann lee\r");  // Test, and the student
  platform.Type("1111");
  platform.Type("ee");  // Exit
  try {
    program.Run();
  } catch (const ProcessEnded& ended) {
    return platform.KeysLeft() == 0 ? ended.exitCode : -2;
  } catch (const ScriptExhausted&) {
  }
  return -1;
}

TEST(Soak, TenThousandWholeRunsKeepMemoryAndDescriptorsFlat) {
  TempFolder folder;
  folder.Write("WORDS.TST", testing::QuizOfAnswersOne(4));
  folder.Write("QUILL.SCR", "");

  auto start = std::chrono::steady_clock::now();
  int failed = 0;
  Usage warm{};
  for (int run = 1; run <= kRuns; ++run) {
    if (OneRun(folder.path()) != 0) ++failed;
    if (run == kWarmUpRuns) warm = Measure();
  }
  const Usage end = Measure();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const std::string log = folder.Read("QUILL.SCR");
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(log.size(), std::size_t{kRuns} * ScoreRecord::kSize);
  EXPECT_EQ(end.descriptors, warm.descriptors);
  if (kHeapMeasured) {
    EXPECT_EQ(end.heapBytes, warm.heapBytes);
  }
  std::printf(
      "soak: %d whole runs in %.1f s, %d failed, %zu records; after run %d and run %d: heap in use %zu and "
      "%zu "
      "bytes%s, resident %ld and %ld kB, open descriptors %d and %d\n",
      kRuns, seconds, failed, log.size() / ScoreRecord::kSize, kWarmUpRuns, kRuns, warm.heapBytes,
      end.heapBytes, kHeapMeasured ? "" : " (not measured under the sanitizer)", warm.residentKb,
      end.residentKb, warm.descriptors, end.descriptors);
}

}  // namespace
}  // namespace quill
