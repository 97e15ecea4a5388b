// quilltool class-setup and the layout warnings of quilltool check.

#include "tool/class_setup.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "support/scratch_accounts.h"
#include "support/temp_folder.h"
#include "tool/class_layout.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

// Looks at a link itself, not at what it points to. If lstat fails, the test is marked as failed
// but goes on with a zeroed struct, which reads as owner 0 and mode 0.
struct stat LstatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(CheckLayout, WarnsAboutWhatOthersCanDoWithTheFolder) {
  struct Case {
    mode_t folderMode;
    std::string_view file;
    mode_t fileMode;
    std::string_view warning;  // empty: none at all
  };
  // Octal modes: 02751 is set-group-ID, everything for the owner, list and enter for the group,
  // enter only for others. Entering is enough to open a file whose name one knows, so 02711 with a
  // file of 0644 still lets everyone read it, while 0700 makes the same file mode harmless.
  const Case cases[] = {
      {02751, "WEEK1.TST", 0640, ""},  // the class layout
      {02751, "QUILL.SCR", 0660, ""},
      {0700, "WEEK1.TST", 0644, ""},  // no one else can enter the folder
      {0777, "WEEK1.TST", 0640, "the folder is writable by everyone"},
      {0770, "WEEK1.TST", 0640, "the folder is writable by group"},
      {0755, "WEEK1.TST", 0640, "the folder can be listed by everyone"},
      {02711, "WEEK1.TST", 0644,
       "WEEK1.TST: readable by everyone who can enter the folder: anyone can read the answers"},
      {0711, "WEEK1.TST", 0602, "WEEK1.TST: writable by everyone: anyone can change the test"},
      {0711, "QUILL.SCR", 0606, "QUILL.SCR: writable by everyone: anyone can forge or wipe the scores"},
      {02711, "quill.scr", 0604,
       "quill.scr: readable by everyone who can enter the folder: anyone can read the scores"},
      {02711, "week1.csv", 0644, "week1.csv: readable by everyone who can enter the folder; keep sources"},
      // Outside a class folder, who can read is told once, for the folder.
      {0711, "WEEK1.TST", 0644,
       "not a class folder (not set-group-ID), and others who can enter it can read"},
  };
  // The files take the caller's own group; where users belong to it, they
  // could read the files of the class layout too, and that is said.
  const bool groupHasMembers = !MembersOf(getegid(), geteuid()).empty();
  for (const Case& c : cases) {
    std::string warning(c.warning);
    // Both files of the 02751 cases have the group's read bit, so real members of the group turn
    // "no warning" into this one. The 0700 case stays silent, since the group cannot enter that
    // folder.
    if (warning.empty() && c.folderMode == 02751 && groupHasMembers)
      warning = std::string(c.file) + ": readable by group";
    TempFolder folder;
    const std::string path = folder.PathOf("c");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    std::string file = path + "/" + std::string(c.file);
    folder.Write("c/" + std::string(c.file), c.file.ends_with("TST") ? quill::testing::GoodEntry() : "");
    // The modes are set with chmod because the umask cuts those given when a file or folder is
    // made: under 022 a wished 0777 would end up as 0755.
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    // Without the spool, Check would report it as missing, and the class layout cases that expect
    // no warning would fail.
    if ((c.folderMode & S_ISGID) != 0) {  // a class folder has its spool
      ASSERT_EQ(mkdir((path + "/QUILL.SPL").c_str(), 0700), 0);
      ASSERT_EQ(chmod((path + "/QUILL.SPL").c_str(), 02770), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.folderMode), 0);
    std::ostringstream out, err;
    std::vector<std::string> paths = {path};
    Check(paths, out, err);
    const std::string report = out.str();
    // A quiet case must not have the word anywhere in the report. The others look for their own
    // warning only, since one mode can well cause several.
    if (warning.empty()) {
      EXPECT_EQ(report.find("warning"), std::string::npos) << report;
    } else {
      EXPECT_NE(report.find(std::string(path) + ": warning: " + warning), std::string::npos)
          << warning << "\n"
          << report;
    }
  }
}

// Runs Check twice over the same four files, each 0644; between the two halves only the
// set-group-ID bit of the folder changes. Without it there is one line for the folder, with it one
// warning for each file.
TEST(CheckLayout, OutsideAClassFolderWhoCanReadIsToldOnceNotOnEachFile) {
  TempFolder folder;
  const std::vector<std::string> names = {"A.TST", "B.TST", "QUILL.SCR", "week1.csv"};
  for (const std::string& name : names) {
    folder.Write(name, name.ends_with("TST") ? quill::testing::GoodEntry() : "");
    ASSERT_EQ(chmod(folder.PathOf(name).c_str(), 0644), 0);
  }
  auto report = [&](const std::string& path) {
    std::ostringstream out, err;
    std::vector<std::string> paths = {path};
    Check(paths, out, err);
    return out.str();
  };
  auto count = [](const std::string& text, std::string_view part) {
    std::size_t n = 0;
    // Starts again one character after each hit, which ends the loop when find returns npos.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  std::string plain = report(folder.path());
  EXPECT_EQ(count(plain, "readable by"), 0u) << plain;
  // All four names stand in a single line, so this counts 1 and not 4.
  EXPECT_EQ(count(plain, "can read 4 files: A.TST, B.TST, QUILL.SCR, week1.csv; for a class"), 1u) << plain;
  EXPECT_EQ(report(folder.PathOf("A.TST")).find("warning"), std::string::npos) << "a file alone: no warning";

  // 02755 differs from 0755 by the set-group-ID bit alone, which is what makes Check treat this as
  // a class folder.
  ASSERT_EQ(chmod(folder.path().c_str(), 02755), 0);
  std::string laidOut = report(folder.path());
  EXPECT_EQ(count(laidOut, "readable by everyone who can enter the folder"), 4u) << laidOut;
  EXPECT_EQ(count(laidOut, "not a class folder"), 0u) << laidOut;
  // The file is the same as in the quiet check above, so the answer for a file named alone also
  // depends on the mode of the folder it lies in.
  EXPECT_NE(report(folder.PathOf("A.TST")).find("A.TST: warning: readable by everyone"), std::string::npos);
}

// Goes through the states of QUILL.SPL in a class folder: absent, a plain file, too open in two
// ways, and right. The last case shows that a folder without set-group-ID is not asked for one.
TEST(CheckLayout, TheSpoolIsThereAndTheProgramsAlone) {
  struct Case {
    mode_t folderMode;
    std::string_view spool;    // "" none, "file", or the folder's mode in octal
    std::string_view warning;  // empty: none about the spool
  };
  const bool groupHasMembers = !MembersOf(getegid(), geteuid()).empty();
  const Case cases[] = {
      {02751, "", "QUILL.SPL: missing, so a run that finds the logs locked is not saved"},
      {02751, "file", "QUILL.SPL: not a folder"},
      {02751, "2777", "QUILL.SPL: writable by everyone: anyone can forge a run"},
      {02751, "2771", "QUILL.SPL: others can enter it: anyone can read the scores"},
      {02751, "2770", ""},
      {0755, "", ""},  // a folder of one's own needs none
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string spool = folder.PathOf("QUILL.SPL");
    if (c.spool == "file") {
      folder.Write("QUILL.SPL", "");
    } else if (!c.spool.empty()) {
      ASSERT_EQ(mkdir(spool.c_str(), 0700), 0);
      // The text is read in base 8, so "2770" becomes the mode 02770. chmod is needed after mkdir,
      // which is subject to the umask and need not honour the set-group-ID bit.
      ASSERT_EQ(chmod(spool.c_str(), std::stoul(std::string(c.spool), nullptr, 8)), 0);
    }
    ASSERT_EQ(chmod(folder.path().c_str(), c.folderMode), 0);
    std::ostringstream out, err;
    std::vector<std::string> paths = {folder.path()};
    Check(paths, out, err);
    if (!c.warning.empty()) {
      EXPECT_NE(out.str().find(std::string(c.warning)), std::string::npos) << c.spool << "\n" << out.str();
    } else if (!(c.spool == "2770" && groupHasMembers)) {
      EXPECT_EQ(out.str().find("QUILL.SPL"), std::string::npos) << c.spool << "\n" << out.str();
    }
  }
}

TEST(CheckLayout, NamesALinkOrAFifoWithoutOpeningIt) {
  TempFolder folder;
  folder.Write("WEEK1.TST", quill::testing::GoodEntry());
  // The link leads to a sound test in the same folder, so what is reported is the link itself and
  // not a bad target.
  ASSERT_EQ(symlink("WEEK1.TST", folder.PathOf("LINK.TST").c_str()), 0);
  ASSERT_EQ(mkfifo(folder.PathOf("PIPE.TST").c_str(), 0644), 0);
  std::ostringstream out, err;
  // The link is met in two ways, once while the folder is gone through and once as a path of its
  // own. Both must name it.
  std::vector<std::string> paths = {folder.path(), folder.PathOf("LINK.TST")};
  Check(paths, out, err);
  const std::string report = out.str();
  EXPECT_NE(report.find("LINK.TST: a symbolic link, which the program does not follow"), std::string::npos)
      << report;
  EXPECT_NE(report.find("PIPE.TST: not a regular file, which the program refuses"), std::string::npos)
      << report;
  EXPECT_NE(report.find("WEEK1.TST: ok (1 entry)"), std::string::npos) << report;
  EXPECT_NE(report.find(folder.PathOf("LINK.TST") + ": warning: a symbolic link"), std::string::npos)
      << report;
}

// The advice depends on whether the program's path stands in a list of installed files: if so,
// dpkg-statoverride is named, otherwise the CMake option. Each case also makes sure that the other
// advice is absent.
TEST(ClassSetup, TheProgramWarningGivesTheWayThatFitsTheInstall) {
  TempFolder folder;
  group* own = getgrgid(getegid());
  ASSERT_NE(own, nullptr);
  // The name is copied because getgrgid may reuse its storage on a later call. Taking the caller's
  // own group lets the test run without root.
  const std::string groupName = own->gr_name;
  const std::string program = folder.PathOf("quillmark");
  folder.Write("quillmark", "");
  folder.Write("listed", "/.\n/usr\n/usr/bin\n" + program + "\n/usr/bin/quilltool\n");
  // Here the program's path is only the beginning of a longer line. That must not count as listed,
  // so a whole line has to match.
  folder.Write("unlisted", "/.\n/usr\n" + program + ".old\n");
  const std::string statOverride = "dpkg-statoverride --update --add root " + groupName + " 2755 " + program;
  const std::string cmakeOption = "install it with -DQUILL_CLASS_GROUP=" + groupName;

  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  struct Case {
    std::string list;
    std::string advice, notAdvice;
  };
  // The file "none" does not exist. A list that cannot be read gives the same advice as one
  // without the program.
  for (const Case& c : {Case{folder.PathOf("listed"), statOverride, cmakeOption},
                        Case{folder.PathOf("unlisted"), cmakeOption, "dpkg-statoverride"},
                        Case{folder.PathOf("none"), cmakeOption, "dpkg-statoverride"}}) {
    std::string warning = InstalledProgramWarning(program, groupName, c.list);
    EXPECT_NE(warning.find(program + ": warning: not installed set-group-ID to group " + groupName),
              std::string::npos)
        << warning;
    EXPECT_NE(warning.find(c.advice), std::string::npos) << c.list << "\n" << warning;
    EXPECT_EQ(warning.find(c.notAdvice), std::string::npos) << c.list << "\n" << warning;
  }

  ASSERT_EQ(chmod(program.c_str(), 02755), 0);
  struct statvfs fs {};
  ASSERT_EQ(statvfs(program.c_str(), &fs), 0);
  std::string installed = InstalledProgramWarning(program, groupName, folder.PathOf("listed"));
  // On a nosuid mount the kernel ignores the set-group-ID bit when it runs a program, so the right
  // mode is not enough there. The temporary folder may lie on such a mount, hence the two
  // outcomes.
  if ((fs.f_flag & ST_NOSUID) != 0)
    EXPECT_NE(installed.find("mounted nosuid"), std::string::npos) << installed;
  else
    EXPECT_EQ(installed, "");
  // Where there is no program at all, nothing is said about how it is installed.
  EXPECT_EQ(InstalledProgramWarning(folder.PathOf("no-program"), groupName, folder.PathOf("listed")), "");
}

TEST(ClassSetup, AMissingGroupIsNamedWithTheCommandThatMakesIt) {
  TempFolder folder;
  std::ostringstream out, err;
  EXPECT_EQ(ClassSetup({folder.path(), "qm-no-such-group", std::nullopt}, out, err), kExitBadData);
  EXPECT_NE(err.str().find("groupadd --system qm-no-such-group"), std::string::npos) << err.str();
}

// Sets up a class folder in which sound files lie beside a symbolic link, a hard link and a FIFO.
// The sound ones must get the layout, the strays must be named, and the file behind the links must
// stay as it was. A second run then shows that setup can be repeated.
TEST(ClassSetup, LaysTheFolderOutAndTurnsNoLinkOntoAFileElsewhere) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: gives files to another user and group";
  quill::testing::ScratchAccounts accounts(1);
  ASSERT_TRUE(accounts.ok()) << accounts.error();
  const auto& teacher = accounts.user(0);
  TempFolder folder;
  const std::string cls = folder.PathOf("class");
  ASSERT_EQ(mkdir(cls.c_str(), 0777), 0);
  auto in = [&](std::string_view name) { return cls + "/" + std::string(name); };
  folder.Write("class/WEEK1.TST", quill::testing::GoodEntry());
  ASSERT_EQ(chmod(in("WEEK1.TST").c_str(), 0666), 0);
  folder.Write("class/quill.scr", "");         // kept under the name it has
  folder.Write("class/QUILL.PRA", "week1\n");  // the tests to practise: kept as a test
  ASSERT_EQ(chmod(in("QUILL.PRA").c_str(), 0666), 0);
  folder.Write("secret", "root's own");
  ASSERT_EQ(chmod(folder.PathOf("secret").c_str(), 0600), 0);
  ASSERT_EQ(symlink(folder.PathOf("secret").c_str(), in("LINK.TST").c_str()), 0);
  // A hard link looks like any regular file to lstat; only its link count of 2 shows that the file
  // has another name. Changing its owner or mode would change "secret" as well.
  ASSERT_EQ(link(folder.PathOf("secret").c_str(), in("HARD.TST").c_str()), 0);
  ASSERT_EQ(mkfifo(in("PIPE.TST").c_str(), 0644), 0);

  std::ostringstream out, err;
  // The strays make the exit code bad data, yet they do not stop the work: the checks further down
  // find the other files laid out.
  EXPECT_EQ(ClassSetup({cls, accounts.group(), teacher.name}, out, err), kExitBadData) << out.str();
  EXPECT_NE(err.str().find("LINK.TST: a symbolic link"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("HARD.TST: has another name"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("PIPE.TST: not a regular file"), std::string::npos) << err.str();

  // Had either link been followed or laid out like a test, the file would now belong to the
  // teacher or have mode 0640.
  struct stat secret = LstatOf(folder.PathOf("secret"));
  EXPECT_EQ(secret.st_uid, 0u);
  EXPECT_EQ(secret.st_mode & 07777, 0600u) << "the file behind the links is untouched";

  struct Expected {
    std::string_view name;
    mode_t mode;
  };
  // The empty name stands for the class folder itself. QUILL.ANS was not written above, so the run
  // has to create it. Logs get 0660, which lets the group write to them, while tests and QUILL.PRA
  // get 0640, which lets it only read.
  for (Expected e : {Expected{"", 02751}, Expected{"WEEK1.TST", 0640}, Expected{"quill.scr", 0660},
                     Expected{"QUILL.ANS", 0660}, Expected{"QUILL.PRA", 0640}}) {
    struct stat st = LstatOf(e.name.empty() ? cls : in(e.name));
    EXPECT_EQ(st.st_mode & 07777, e.mode) << e.name;
    EXPECT_EQ(st.st_uid, teacher.uid) << e.name;
    EXPECT_EQ(st.st_gid, accounts.gid()) << e.name;
  }
  // quill.scr already serves as the score log, so a second one in capitals would split the scores
  // on a file system that tells the case of names apart.
  EXPECT_FALSE(std::filesystem::exists(in("QUILL.SCR"))) << "no second score log";

  // Once the strays are gone, a second run finds nothing to say.
  for (std::string_view stray : {"LINK.TST", "HARD.TST", "PIPE.TST"}) std::filesystem::remove(in(stray));
  std::ostringstream again, againErr;
  // No teacher is named this time. The folder must then keep its owner; falling back on the caller
  // would give it to root.
  EXPECT_EQ(ClassSetup({cls, accounts.group(), std::nullopt}, again, againErr), kExitOk) << againErr.str();
  EXPECT_EQ(again.str().find("warning"), std::string::npos) << again.str();
  EXPECT_EQ(LstatOf(cls).st_uid, teacher.uid) << "the folder's owner stays the teacher";
}

// Each path here has something above the class folder that could lead setup elsewhere: a link, or
// a folder the teacher can change. Setup runs as root, so it must refuse before it makes or
// changes anything, and the checks after the loop look for traces of a change.
TEST(ClassSetup, ALinkOrAFolderAnotherCanChangeAboveTheClassChangesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the teacher's folders must be hers, not root's";
  quill::testing::ScratchAccounts accounts(1);
  ASSERT_TRUE(accounts.ok()) << accounts.error();
  const auto& teacher = accounts.user(0);
  TempFolder folder;
  auto at = [&](std::string_view name) { return folder.PathOf(name); };
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  // Another class, root's alone, and the teacher's home linking to it.
  ASSERT_EQ(mkdir(at("root-only").c_str(), 0700), 0);
  // This is the class that a followed link would reach, since home/classes/class2 resolves to it.
  // Its owner, group and file mode are compared at the end.
  ASSERT_EQ(mkdir(at("root-only/class2").c_str(), 0750), 0);
  folder.Write("root-only/class2/WEEK1.TST", quill::testing::GoodEntry());
  ASSERT_EQ(chmod(at("root-only/class2/WEEK1.TST").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(at("home").c_str(), 0755), 0);
  ASSERT_EQ(chown(at("home").c_str(), teacher.uid, teacher.gid), 0);
  ASSERT_EQ(symlink(at("root-only").c_str(), at("home/classes").c_str()), 0);
  ASSERT_EQ(mkdir(at("home/real").c_str(), 0755), 0);
  ASSERT_EQ(chown(at("home/real").c_str(), teacher.uid, teacher.gid), 0);
  ASSERT_EQ(mkdir(at("shared").c_str(), 0775), 0);
  ASSERT_EQ(chown(at("shared").c_str(), 0, teacher.gid), 0);
  // Under a umask of 022 the mkdir above leaves 0755, without the group write bit that this case
  // is about.
  ASSERT_EQ(chmod(at("shared").c_str(), 0775), 0);

  struct Case {
    std::string path;
    std::string refusal;
  };
  // The first two paths run through the same link, one to a class that exists and one to a folder
  // still to be made. home/real belongs to the teacher, but so does home, so she could swap the
  // folder for another while root works on it. In shared she could do the same through her group.
  const Case cases[] = {
      {at("home/classes/class2"), at("home/classes") + ": a symbolic link"},
      {at("home/classes/new"), at("home/classes") + ": a symbolic link"},
      {at("home/real"), at("home") + ": owned by " + teacher.name},
      {at("shared/class"), at("shared") + ": writable by group " + teacher.name},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(ClassSetup({c.path, accounts.group(), teacher.name}, out, err), kExitBadData) << c.path;
    // The refusal names the part of the path that is at fault, such as home, and not the class
    // folder that was asked for.
    EXPECT_NE(err.str().find(c.refusal), std::string::npos) << c.path << "\n" << err.str();
    EXPECT_NE(err.str().find("nothing was changed"), std::string::npos) << err.str();
  }
  for (std::string_view name : {"root-only/class2", "root-only/class2/WEEK1.TST"}) {
    struct stat st = LstatOf(at(name));
    EXPECT_EQ(st.st_uid, 0u) << name;
    EXPECT_EQ(st.st_gid, 0u) << name;
  }
  EXPECT_EQ(LstatOf(at("root-only/class2/WEEK1.TST")).st_mode & 07777, 0600u);
  EXPECT_EQ(LstatOf(at("home/real")).st_mode & 07777, 0755u);
  // Looks through the link's target: a folder made by way of home/classes/new would turn up here.
  EXPECT_FALSE(std::filesystem::exists(at("root-only/new"))) << "no folder made inside root's";
  EXPECT_FALSE(std::filesystem::exists(at("shared/class")));
}

// Files and folders of a third user are refused, while those of root or the teacher are accepted.
// A foreign file is only skipped and the rest of the class is laid out; a class folder that is
// itself foreign is refused.
TEST(ClassSetup, AnotherUsersFileOrFolderIsNamedAndLeftAsItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the files belong to two other users";
  quill::testing::ScratchAccounts accounts(2);
  ASSERT_TRUE(accounts.ok()) << accounts.error();
  const auto& teacher = accounts.user(0);
  const auto& student = accounts.user(1);
  TempFolder folder;
  const std::string cls = folder.PathOf("class");
  ASSERT_EQ(mkdir(cls.c_str(), 0755), 0);
  folder.Write("class/WEEK1.TST", quill::testing::GoodEntry());
  // The student's essay, moved in by the teacher under a test's name.
  folder.Write("class/ESSAY.TST", quill::testing::GoodEntry());
  ASSERT_EQ(chown((cls + "/ESSAY.TST").c_str(), student.uid, student.gid), 0);
  ASSERT_EQ(chmod((cls + "/ESSAY.TST").c_str(), 0600), 0);

  std::ostringstream out, err;
  EXPECT_EQ(ClassSetup({cls, accounts.group(), teacher.name}, out, err), kExitBadData);
  EXPECT_NE(err.str().find("ESSAY.TST: owned by " + student.name + ", not by the teacher or root"),
            std::string::npos)
      << err.str();
  // Owner, group and mode must all be as before. With 0640 and the class group, members of the
  // class could read the essay.
  struct stat essay = LstatOf(cls + "/ESSAY.TST");
  EXPECT_EQ(essay.st_uid, student.uid);
  EXPECT_EQ(essay.st_gid, student.gid);
  EXPECT_EQ(essay.st_mode & 07777, 0600u);
  // Root made this file, so it passes as "the teacher or root" and is laid out, although the same
  // run ends with bad data because of the essay.
  struct stat week1 = LstatOf(cls + "/WEEK1.TST");
  EXPECT_EQ(week1.st_uid, teacher.uid) << "root's own file is handed over";
  EXPECT_EQ(week1.st_mode & 07777, 0640u);

  // The student's own folder is not given to the teacher either.
  const std::string theirs = folder.PathOf("theirs");
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chown(theirs.c_str(), student.uid, student.gid), 0);
  std::ostringstream out2, err2;
  // The same teacher and group as before, so it is the owner of the folder alone that leads to the
  // refusal.
  EXPECT_EQ(ClassSetup({theirs, accounts.group(), teacher.name}, out2, err2), kExitBadData);
  EXPECT_NE(err2.str().find("owned by " + student.name + ", not by " + teacher.name + " or root"),
            std::string::npos)
      << err2.str();
  EXPECT_EQ(LstatOf(theirs).st_uid, student.uid);
  EXPECT_EQ(LstatOf(theirs).st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace quill::tool
