// A test the tool replaces or creates keeps to the access the folder's
// layout gives: the owner, group and mode of the file it replaces, and in a
// class folder no access for others.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "support/temp_folder.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

constexpr std::string_view kCsv = "question,choice1,choice2,choice3,choice4,answer\nq,a,b,c,d,1\n";

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

int ImportForced(const TempFolder& folder, std::string* err = nullptr) {
  std::ostringstream out, errors;
  int code = Import({folder.PathOf("in.csv"), folder.PathOf("OUT.TST"), TextFormat::kCsv, true}, out, errors);
  if (err != nullptr) *err = errors.str();
  return code;
}

TEST(ReplaceAccess, ForceKeepsOwnerGroupAndMode) {
  const bool root = geteuid() == 0;
  struct Case {
    mode_t mode;
    uid_t owner;  // as root only; otherwise the caller's own
    gid_t group;
  };
  const Case cases[] = {
      {0640, 4101, 4201},  // a class test: the teacher's, the class group's
      {0600, 4102, 4202}, {0444, 0, 4203}, {0664, 4104, 0}, {0604, 4105, 4205},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("in.csv", kCsv);
    folder.Write("OUT.TST", "old");
    std::string path = folder.PathOf("OUT.TST");
    if (root) {
      ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    struct stat before = StatOf(path);
    std::string err;
    ASSERT_EQ(ImportForced(folder, &err), kExitOk) << err;
    struct stat after = StatOf(path);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
}

TEST(ReplaceAccess, AGroupTheCallerLacksIsKeptOnlyWhereTheFolderGivesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: a file of a group the caller is not in";
  TempFolder folder;
  folder.Write("in.csv", kCsv);
  folder.Write("OUT.TST", "old");
  constexpr uid_t kTeacher = 4110;
  ASSERT_EQ(chown(folder.path().c_str(), kTeacher, kTeacher), 0);
  ASSERT_EQ(chown(folder.PathOf("OUT.TST").c_str(), kTeacher, 4210), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kTeacher) != 0 || setuid(kTeacher) != 0) _exit(100);
    std::string err;
    int code = ImportForced(folder, &err);
    _exit(code == kExitBadData && err.find("it is kept") != std::string::npos ? 0 : 101);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder.Read("OUT.TST"), "old");
  EXPECT_EQ(StatOf(folder.PathOf("OUT.TST")).st_gid, 4210u);

  // In a class folder, which hands its group to new files, the teacher
  // replaces the test without being in the group.
  ASSERT_EQ(chown(folder.path().c_str(), kTeacher, 4210), 0);
  ASSERT_EQ(chmod(folder.path().c_str(), 02751), 0);
  ASSERT_EQ(chmod(folder.PathOf("OUT.TST").c_str(), 0640), 0);
  child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kTeacher) != 0 || setuid(kTeacher) != 0) _exit(100);
    _exit(ImportForced(folder) == kExitOk ? 0 : 101);
  }
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  struct stat replaced = StatOf(folder.PathOf("OUT.TST"));
  EXPECT_NE(folder.Read("OUT.TST"), "old");
  EXPECT_EQ(replaced.st_uid, kTeacher);
  EXPECT_EQ(replaced.st_gid, 4210u);
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
}

TEST(ReplaceAccess, NewFilesInAClassFolderAreTheGroupsOnly) {
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 02750), 0);
  mode_t umaskBefore = umask(022);  // the usual umask would take the group's write
  folder.Write("in.csv", kCsv);
  std::ostringstream out, err;
  EXPECT_EQ(Import({folder.PathOf("in.csv"), folder.PathOf("NEW.TST"), TextFormat::kCsv, false}, out, err),
            kExitOk)
      << err.str();
  EXPECT_EQ(NewLog(folder.path(), out, err), kExitOk) << err.str();
  umask(umaskBefore);
  EXPECT_EQ(StatOf(folder.PathOf("NEW.TST")).st_mode & 07777, 0640u);
  EXPECT_EQ(StatOf(folder.PathOf("QUILL.SCR")).st_mode & 07777, 0660u);
}

}  // namespace
}  // namespace quill::tool
