// The built program from its start to its exit in a pseudo-terminal under
// valgrind's memory checker: a student opens a test, takes it, gets the
// warning and exits. No memory error and no leaked block may be found.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "platform/pty_process.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::PtyProcess;
using testing::TempFolder;

constexpr const char* kValgrind = "/usr/bin/valgrind";
constexpr auto kSlowly = std::chrono::seconds(60);  // the checker runs the program many times slower

// The figure after `label` in valgrind's summary, or -1 when it is absent.
long long Figure(const std::string& log, const std::string& label) {
  std::smatch match;
  if (!std::regex_search(log, match, std::regex(label + ":? +([0-9,]+)"))) return -1;
  std::string digits = match[1];
  std::erase(digits, ',');
  return std::stoll(digits);
}

TEST(Valgrind, AWholeRunOfTheProgramIsClean) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the program is built with the sanitizers here; valgrind checks the plain build";
#endif
  if (access(kValgrind, X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
  TempFolder folder;
  folder.Write("WORDS.TST", testing::QuizOfAnswersOne(4));
  folder.Write("QUILL.SCR", "");
  const std::string report = folder.PathOf("valgrind.log");

  PtyProcess::Options options;
  options.folder = folder.path();
  options.launcher = {kValgrind,
                      "--tool=memcheck",
                      "--leak-check=full",
                      "--show-leak-kinds=definite,indirect,possible",
                      "--errors-for-leak-kinds=definite,indirect",
                      "--track-fds=yes",
                      "--log-file=" + report};
  auto start = std::chrono::steady_clock::now();
  PtyProcess process(options);
  ASSERT_TRUE(process.WaitForText("Quillmark Editor -- no errors detected.", kSlowly));
  process.Send("\r\r");
  ASSERT_TRUE(process.WaitForText("Name of file to open or create:", kSlowly));
  process.Send("WORDS\r");
  process.Send("tt");
  ASSERT_TRUE(process.WaitForText("Type in your full name:", kSlowly));
  process.Send("ann lee\r");
  process.Send("1121");  // three right, one wrong, in whatever order they come
  ASSERT_TRUE(process.WaitForText("Poor score indicates", kSlowly));
  process.Send("\x1b");
  ASSERT_TRUE(process.WaitForText("Quillmark Editor -- no errors detected.", kSlowly));
  process.Send("ee");
  std::optional<int> status = process.WaitExit(kSlowly);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  EXPECT_EQ(folder.Read("QUILL.SCR").size(), 62u);

  const std::string log = folder.Read("valgrind.log");
  const long long errors = Figure(log, "ERROR SUMMARY");
  const long long definitely = Figure(log, "definitely lost");
  const long long indirectly = Figure(log, "indirectly lost");
  const long long possibly = Figure(log, "possibly lost");
  const long long reachable = Figure(log, "still reachable");
  const long long allocations = Figure(log, "total heap usage");
  std::smatch fds;
  std::regex_search(log, fds, std::regex("FILE DESCRIPTORS: ([0-9]+) open"));
  // Blocks only pointed into are allowed in the sound library, which keeps
  // its parsed configuration for the life of the process; none of ours.
  int possiblyOurs = 0;
  for (std::size_t at = log.find("possibly lost in loss record"); at != std::string::npos;
       at = log.find("possibly lost in loss record", at + 1)) {
    std::size_t end = log.find("== \n", at);
    if (log.substr(at, end - at).find("libasound") == std::string::npos) ++possiblyOurs;
  }
  EXPECT_EQ(possiblyOurs, 0) << log;
  EXPECT_EQ(errors, 0) << log;
  // No leak summary at all means every block was freed.
  EXPECT_LE(definitely, 0) << log;
  EXPECT_LE(indirectly, 0) << log;
  std::printf(
      "valgrind: whole run in %.1f s, exit %d; %lld errors; lost definitely %lld, indirectly %lld, possibly "
      "%lld bytes (%d of its records outside the sound library); still reachable %lld bytes; %lld "
      "allocations; "
      "descriptors open at exit: %s (the standard three, the two on the program's folder, the checker's log "
      "and what the test runner passed on)\n",
      seconds, WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, errors, std::max(definitely, 0LL),
      std::max(indirectly, 0LL), std::max(possibly, 0LL), possiblyOurs, std::max(reachable, 0LL), allocations,
      fds.empty() ? "?" : fds[1].str().c_str());
}

}  // namespace
}  // namespace quill
