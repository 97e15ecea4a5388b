/*
 * Builds file records as byte strings, reads a message off a scripted screen, and runs test bodies
 * in forked children. The record builders fill the program's own record types and let them write
 * into a zeroed array, so the bytes follow the program's layout. The children report through their
 * exit code, where 250 stands for a body that threw.
 */
#include "support/test_data.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/joined.h"
#include "support/program_fixture.h"

namespace quill::testing {

std::string EntryBytes(std::string_view question, const std::array<std::string_view, 4>& choices,
                       std::string_view answer) {
  QuizEntry entry;
  entry.question.Assign(question);
  for (std::size_t j = 0; j < 4; ++j) entry.choices[j].Assign(choices[j]);
  entry.answer.Assign(answer);
  std::array<std::uint8_t, QuizEntry::kSize> bytes{};
  entry.Write(bytes);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string ScoreRecordBytes(std::string_view name, std::string_view test, std::string_view score) {
  ScoreRecord record;
  record.name.Assign(name);
  record.testName.Assign(test);
  record.kind.Assign(kTestScoreKind);
  record.score.Assign(score);
  std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
  record.Write(bytes);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string QuizOfAnswersOne(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += EntryBytes(Joined({"Q", std::to_string(i)}), {"one", "two", "three", "four"}, "1");
  return bytes;
}

std::string MessageShown(const ScriptedPlatform& platform) {
  std::string line = platform.Text(1, 1, 76);
  std::size_t suffix = line.find(" - press ESC");
  // The suffix alone is not enough: with attribute 0x1F in its first cell the row counts as
  // holding no message.
  if (suffix == std::string::npos || platform.AttrAt(1, 1) == 0x1F) return {};
  return line.substr(0, suffix);
}

ProgramInFolder::ProgramInFolder(const std::string& folder) : platform(folder), program(platform.platform()) {
  program.StartUp();
}

int ProgramInFolder::Drive(const std::function<void()>& step) { return DriveProgram(step); }

int RunUnprivileged(const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Groups go first and the user last, because a process that has given up root may no longer
    // change its groups.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(kCouldNotDropPrivileges);
    if (geteuid() == 0) _exit(kCouldNotDropPrivileges);
    int result = 250;
    try {
      result = body();
    } catch (...) {
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice. The parent sees just the low eight bits of the result.
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int FailedCopies(int copies, const std::function<int(int copy)>& body) {
  std::vector<pid_t> children;
  int failed = 0;
  for (int copy = 0; copy < copies; ++copy) {
    pid_t child = fork();
    if (child < 0) {
      ++failed;
      continue;
    }
    if (child == 0) {
      int result = 250;
      try {
        result = body(copy);
      } catch (...) {
      }
      _exit(result);
    }
    children.push_back(child);
  }
  // Waiting starts after the last fork, so the copies overlap instead of running one by one.
  for (pid_t child : children) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

}  // namespace quill::testing
