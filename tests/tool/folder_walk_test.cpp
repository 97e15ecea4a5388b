// The walk that opens a class folder for root's changes: no link in any
// part of the path, no folder above it that someone else may change.

#include "tool/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

// Uses lstat, so a link would give its own inode and not that of the folder it points to.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

TEST(FolderWalk, OpensOnlyARealFolderBelowFoldersNoOneElseCanChange) {
  TempFolder folder;
  auto at = [&](std::string_view name) { return folder.PathOf(name); };
  ASSERT_EQ(mkdir(at("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(at("a/class").c_str(), 0755), 0);
  ASSERT_EQ(symlink(at("a").c_str(), at("link").c_str()), 0);
  folder.Write("file", "");
  ASSERT_EQ(mkdir(at("open").c_str(), 0777), 0);
  // The umask may take write bits from the mode given to mkdir, so chmod sets them for certain.
  ASSERT_EQ(chmod(at("open").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(at("open/class").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(at("sticky").c_str(), 0755), 0);
  // The sticky bit keeps users from renaming or deleting entries that others own, so a folder
  // everyone may write to is still accepted above the class folder.
  ASSERT_EQ(chmod(at("sticky").c_str(), 01777), 0);
  ASSERT_EQ(mkdir(at("sticky/class").c_str(), 0755), 0);

  struct Case {
    std::string path;
    std::string opens;    // the folder it must open; empty: refused
    std::string refusal;  // the start of the refusal
  };
  // The walk judges each part as it comes to it, before a later .. can take it back. That is why
  // link/../a/class is refused at link, though the path as a whole ends in a real folder. A
  // refusal starts with the part at fault, not with the full path asked for.
  const Case cases[] = {
      {at("a/class"), at("a/class"), ""},
      {at("a/./class/"), at("a/class"), ""},
      {at("a/class/../../a/class"), at("a/class"), ""},
      {at("sticky/class"), at("sticky/class"), ""},  // as /tmp is
      {at("link/class"), "", at("link") + ": a symbolic link"},
      {at("link/../a/class"), "", at("link") + ": a symbolic link"},  // no part is passed over
      {at("file/class"), "", at("file") + ": not a folder"},
      {at("none/class"), "", at("none") + ": No such file or directory"},
      {at("open/class"), "", at("open") + ": writable by everyone, who could put a link"},
      {"/", "", "/: the root folder cannot be a class folder"},
  };
  for (const Case& c : cases) {
    // False means that a missing folder is not made; the user running the test stands in for root
    // as the one who may own the folders.
    WalkedFolder walked = WalkToFolder(c.path, false, geteuid());
    if (c.opens.empty()) {
      EXPECT_FALSE(walked.ok()) << c.path;
      EXPECT_TRUE(walked.refusal.starts_with(c.refusal)) << c.path << "\n" << walked.refusal;
      continue;
    }
    ASSERT_TRUE(walked.ok()) << c.path << ": " << walked.refusal;
    struct stat st {};
    // Asks the open descriptor, not the path, so the comparison shows which folder was really
    // opened, whatever spelling led there.
    ASSERT_EQ(fstat(walked.fd, &st), 0);
    EXPECT_EQ(st.st_ino, InodeOf(c.opens)) << c.path;
    // The descriptor of a successful walk belongs to the caller, who has to close it.
    close(walked.fd);
  }
}

TEST(FolderWalk, MakesAMissingLastPartOnlyWhereItMayBeMadeSafely) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.PathOf("open").c_str(), 0777), 0);
  ASSERT_EQ(chmod(folder.PathOf("open").c_str(), 0777), 0);
  ASSERT_EQ(symlink(folder.path().c_str(), folder.PathOf("link").c_str()), 0);

  WalkedFolder made = WalkToFolder(folder.PathOf("class"), true, geteuid());
  ASSERT_TRUE(made.ok()) << made.refusal;
  EXPECT_TRUE(made.created);
  struct stat st {};
  ASSERT_EQ(fstat(made.fd, &st), 0);
  // The mask 07777 takes in the setuid, setgid and sticky bits, so the new folder must have
  // exactly the owner's three rights and nothing more.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  close(made.fd);

  // One case for each reason to make nothing: a parent that everyone may write to, a link on the
  // way, and a missing part that is not the last.
  for (std::string refused :
       {folder.PathOf("open/class"), folder.PathOf("link/new"), folder.PathOf("none/class")}) {
    WalkedFolder walked = WalkToFolder(refused, true, geteuid());
    EXPECT_FALSE(walked.ok()) << refused;
  }
  EXPECT_FALSE(folder.Exists("open/class")) << "nothing made in a folder others may change";
  // The link points back to the temporary folder, so a folder made through it would show up here
  // as new.
  EXPECT_FALSE(folder.Exists("new")) << "nothing made behind a link";
  EXPECT_FALSE(folder.Exists("none"));
}

TEST(FolderWalk, ARelativePathStartsAtTheCurrentFoldersRealPath) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.PathOf("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder.PathOf("a/class").c_str(), 0755), 0);
  ASSERT_EQ(symlink(folder.PathOf("a").c_str(), folder.PathOf("link").c_str()), 0);
  // The current folder belongs to the whole process, so it is kept here and restored for the tests
  // that run later.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // Entered through the link: the walk goes by the real path, not the link.
  ASSERT_EQ(chdir(folder.PathOf("link").c_str()), 0);
  WalkedFolder walked = WalkToFolder("class", false, geteuid());
  // From the real path, .. leads out of a to the temporary folder, and the next part is the link,
  // which is refused like any other.
  WalkedFolder up = WalkToFolder("../link/class", false, geteuid());
  // Goes back before the results are asserted, since a failed ASSERT returns at once and would
  // leave the process in the temporary folder.
  ASSERT_EQ(chdir(before), 0);
  ASSERT_TRUE(walked.ok()) << walked.refusal;
  struct stat st {};
  ASSERT_EQ(fstat(walked.fd, &st), 0);
  EXPECT_EQ(st.st_ino, InodeOf(folder.PathOf("a/class")));
  close(walked.fd);
  EXPECT_FALSE(up.ok());
  EXPECT_NE(up.refusal.find("link: a symbolic link"), std::string::npos) << up.refusal;
}

}  // namespace
}  // namespace quill::tool
