// A class on one server: the built program installed set-group-ID to a
// group of its own, a class folder laid out by quilltool class-setup, and a
// student who can use the tests and the score log through the program
// alone.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pty_process.h"
#include "support/scratch_accounts.h"
#include "support/test_data.h"
#include "tool/class_setup.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;
using testing::ScratchAccounts;

// The time limit given to each wait for a screen text or for the program's exit.
constexpr auto kStep = 20s;
// The status line as it stands when no message covers it, so seeing it again also shows that a
// message is gone.
constexpr std::string_view kReady = "Quillmark Editor -- no errors detected.";

// A folder where set-ID bits take effect: the temporary folder, or beside
// the built program when that one is mounted nosuid.
std::string SuidCapableRoot() {
  for (std::string root : {std::filesystem::temp_directory_path().string(),
                           std::filesystem::path(QUILL_EXECUTABLE).parent_path().string()}) {
    // The kernel ignores set-group-ID bits on a nosuid mount, and the program would then never
    // gain the class group. A folder that statvfs cannot examine is passed over as well.
    struct statvfs fs;
    if (statvfs(root.c_str(), &fs) == 0 && (fs.f_flag & ST_NOSUID) == 0) return root;
  }
  // An empty result makes SetUp skip the test.
  return {};
}

// Gives 0 for a missing or unreadable path too, so 0 does not tell an empty file from an absent
// one.
std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// The "Gid:" line of a process: real, effective, saved and file-system group.
std::vector<gid_t> GroupsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Gid:")) continue;
    // Drops the four characters of "Gid:"; the tabs between the numbers are skipped by the stream.
    std::istringstream fields(line.substr(4));
    std::vector<gid_t> gids;
    for (gid_t gid; fields >> gid;) gids.push_back(gid);
    return gids;
  }
  // Reached when the process is gone or has no such line, so callers must check the size or use
  // at().
  return {};
}

// Builds a small installation under one scratch folder: bin holds the program, class the tests and
// logs, home what the student owns. SetUp needs root, because it creates accounts and changes
// owners, and skips the test otherwise. The program is then started as the student, so whatever it
// can do beyond the student's own rights comes from the set-group-ID bit.
class ClassInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: makes a group and users and installs set-group-ID";
    std::string root = SuidCapableRoot();
    if (root.empty()) GTEST_SKIP() << "no folder here honours set-ID bits (all mounted nosuid)";
    // Two users: index 0 serves as the teacher, index 1 as the student. The accessors below
    // dereference accounts_, so they may be used only after this line.
    accounts_.emplace(2);
    ASSERT_TRUE(accounts_->ok()) << accounts_->error();

    std::string pattern = root + "/quillmark-class-XXXXXX";
    // mkdtemp replaces the X's in place, which is why the pattern is a writable string, and makes
    // the folder with mode 0700. The chmod to 0755 below lets the student pass through it.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    ASSERT_EQ(chmod(base_.c_str(), 0755), 0);

    // The install: root's program, the class group's, set-group-ID.
    ASSERT_EQ(mkdir(Path("bin").c_str(), 0755), 0);
    std::filesystem::copy_file(QUILL_EXECUTABLE, program());
    // The chown has to come before the chmod: Linux clears the set-ID bits of an executable when
    // its owner or group changes, so the other order would install a program without its group.
    ASSERT_EQ(chown(program().c_str(), 0, accounts_->gid()), 0);
    ASSERT_EQ(chmod(program().c_str(), 02755), 0);

    // The teacher's class folder, laid out by the tool.
    ASSERT_EQ(mkdir(classFolder().c_str(), 0755), 0);
    // One question whose right answer is 1; the tests below type 2 to answer wrongly. The file is
    // written before ClassSetup runs, so that the tool finds it and sets its access.
    Write(ClassFile("WEEK1.TST"), testing::EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1"));
    std::ostringstream out, err;
    ASSERT_EQ(tool::ClassSetup({classFolder(), accounts_->group(), teacher().name}, out, err), 0)
        << err.str();

    // The student's own folder.
    ASSERT_EQ(mkdir(Path("home").c_str(), 0700), 0);
    // The student can write here without the class group. A WAV file missing from this folder
    // therefore cannot be put down to lacking rights.
    ASSERT_EQ(chown(Path("home").c_str(), student().uid, student().gid), 0);
  }

  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp was skipped or failed, when base_ may still be
    // empty and there is nothing to remove.
    if (!base_.empty()) std::filesystem::remove_all(base_);
  }

  std::string Path(std::string_view name) const { return base_ + "/" + std::string(name); }
  std::string program() const { return Path("bin/quillmark"); }
  std::string classFolder() const { return Path("class"); }
  std::string ClassFile(std::string_view name) const { return classFolder() + "/" + std::string(name); }
  const ScratchAccounts::User& teacher() const { return accounts_->user(0); }
  const ScratchAccounts::User& student() const { return accounts_->user(1); }

  static void Write(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The installed program, run by the student in the class folder.
  PtyProcess::Options AsStudent() const {
    PtyProcess::Options options;
    options.executable = program();
    options.folder = classFolder();
    // Gives the process the student's own user and group; the class group is left for the
    // executable's mode to add.
    options.user = std::make_pair(student().uid, student().gid);
    return options;
  }

  std::optional<ScratchAccounts> accounts_;
  std::string base_;
};

TEST_F(ClassInstall, OutsideTheProgramAStudentCanNeitherReadNorWrite) {
  // Each attempt is made as the student: 0 when the system refuses it.
  struct Attempt {
    std::string_view what;
    // A plain function pointer, so the attempts must be lambdas without captures; the folder
    // reaches them as the argument.
    int (*refused)(const std::string& folder);
  };
  const Attempt attempts[] = {
      {"read a test",
       [](const std::string& f) {
         // Checking for EACCES tells a refusal from other failures. A missing file would give
         // ENOENT and count as 1, so the files named here must exist after ClassSetup.
         return open((f + "/WEEK1.TST").c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1;
       }},
      {"read the score log",
       [](const std::string& f) {
         return open((f + "/QUILL.SCR").c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1;
       }},
      {"write the score log",
       [](const std::string& f) {
         return open((f + "/QUILL.SCR").c_str(), O_WRONLY | O_APPEND) < 0 && errno == EACCES ? 0 : 1;
       }},
      {"truncate the score log",
       [](const std::string& f) {
         return truncate((f + "/QUILL.SCR").c_str(), 0) != 0 && errno == EACCES ? 0 : 1;
       }},
      {"create a file",
       [](const std::string& f) {
         return open((f + "/MINE.TST").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644) < 0 && errno == EACCES ? 0
                                                                                                          : 1;
       }},
      {"remove a test",
       [](const std::string& f) {
         return unlink((f + "/WEEK1.TST").c_str()) != 0 && errno == EACCES ? 0 : 1;
       }},
      {"list the folder", [](const std::string& f) { return opendir(f.c_str()) == nullptr ? 0 : 1; }},
  };
  for (const Attempt& attempt : attempts)
    EXPECT_EQ(testing::RunAs(student(), attempt.refused, classFolder()), 0)
        << "the student could " << attempt.what;
  // But the folder can be entered, to run the program there.
  EXPECT_EQ(testing::RunAs(
                student(), [](const std::string& f) { return chdir(f.c_str()); }, classFolder()),
            0);
}

// Practice would show a graded test's key: the installed program gives it
// only of the tests that QUILL.PRA lists, which class-setup keeps as a
// test.
TEST_F(ClassInstall, PracticeIsGivenOnlyOfTheListedTests) {
  // The unlisted case must come first: both passes share one class folder, and QUILL.PRA stays
  // there once written.
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "listed" : "not listed");
    if (listed) {
      Write(ClassFile("QUILL.PRA"), "week1\n");
      // Run a second time because root has just created QUILL.PRA with default access; the tool
      // has to give it the class group and mode 0640.
      std::ostringstream out, err;
      ASSERT_EQ(tool::ClassSetup({classFolder(), accounts_->group(), teacher().name}, out, err), 0)
          << err.str();
      struct stat st;
      ASSERT_EQ(stat(ClassFile("QUILL.PRA").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(st.st_gid, accounts_->gid());
    }
    PtyProcess::Options options = AsStudent();
    options.arguments = {"--practice"};
    PtyProcess process(options);
    auto shows = [&](std::string_view text) { return process.WaitForText(text, kStep); };
    ASSERT_TRUE(shows(kReady)) << process.screen().Dump();
    // The first Enter opens the pull-down, the second chooses Open. The file name is then typed in
    // lower case and without its extension.
    process.Send("\r\r");
    ASSERT_TRUE(shows("WEEK1")) << process.screen().Dump();
    process.Send("week1\r");
    process.Send("tt");
    if (listed) {
      ASSERT_TRUE(shows("Type in your full name:")) << process.screen().Dump();
      process.Send("ann\r");
      ASSERT_TRUE(shows("PRACTICE")) << process.screen().Dump();
      EXPECT_TRUE(shows("Brief?")) << process.screen().Dump();
      process.Send("\x1b");
    } else {
      ASSERT_TRUE(shows("This test may not be practised here; ask your teacher")) << process.screen().Dump();
      // Looked at only once the refusal is on the screen, so neither the question nor the name
      // prompt may have come up before it.
      EXPECT_EQ(process.screen().Dump().find("Brief?"), std::string::npos);
      EXPECT_EQ(process.screen().Dump().find("Type in your full name"), std::string::npos);
      process.Send("\x1b");
    }
    // Waits for the menu to return and for the practice line or the refusal to go, so that the
    // keys for Exit are not sent to a screen that is still closing.
    ASSERT_TRUE(process.WaitFor(
        [&] {
          return process.screen().Dump().find("Open  Test  Exit") != std::string::npos &&
                 process.screen().Dump().find("PRACTICE") == std::string::npos &&
                 process.screen().Dump().find("practised") == std::string::npos;
        },
        kStep))
        << process.screen().Dump();
    process.Send("ee");
    std::optional<int> status = process.WaitExit(kStep);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << process.screen().Dump();
  }
}

TEST_F(ClassInstall, TheProgramLoadsTheTestAndAppendsOneRecordHoldingTheGroupOnlyToOpen) {
  const std::string wav = Path("home/run.wav");
  PtyProcess::Options options = AsStudent();
  // Names a file the student could create, so its absence at the end shows that the variable was
  // ignored.
  options.environment.push_back("QUILLMARK_SPEAKER_WAV=" + wav);
  PtyProcess process(options);
  auto shows = [&](std::string_view text) { return process.WaitForText(text, kStep); };

  ASSERT_TRUE(shows(kReady)) << process.screen().Dump();
  // Between its opens the program has the student's group alone.
  std::vector<gid_t> gids = GroupsOf(process.pid());
  // The order is real, effective, saved, file-system. Starting a set-group-ID program copies the
  // new effective group into the saved one, and from there the program can take it up again after
  // lowering the effective group.
  ASSERT_EQ(gids.size(), 4u);
  EXPECT_EQ(gids[0], student().gid);
  EXPECT_EQ(gids[1], student().gid) << "effective group while waiting at the menu";
  EXPECT_EQ(gids[2], accounts_->gid()) << "the install's group, kept only to take up again";

  process.Send("\r\r");  // Open
  ASSERT_TRUE(shows("WEEK1")) << "the file picker lists the test\n" << process.screen().Dump();
  process.Send("week1\r");
  process.Send("tt");  // Test
  ASSERT_TRUE(shows("Type in your full name:")) << process.screen().Dump();
  // at() throws if the process has ended and the list is empty, where [] would read past its end.
  EXPECT_EQ(GroupsOf(process.pid()).at(1), student().gid) << "effective group during the run";
  process.Send("ann lee\r");
  ASSERT_TRUE(shows("Correct answer is?")) << process.screen().Dump();
  process.Send("2");  // wrong: the tones would go to the WAV file if it were taken
  ASSERT_TRUE(shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
  // Checked while the score message still waits for Esc, so the record must be written before the
  // message is dismissed.
  EXPECT_EQ(SizeOf(ClassFile("QUILL.SCR")), 62u) << "written at the last answer";
  process.Send("\x1b");
  ASSERT_TRUE(
      process.WaitFor([&] { return process.screen().Dump().find("Poor score") == std::string::npos; }, kStep))
      << process.screen().Dump();
  process.Send("ee");  // Exit
  std::optional<int> status = process.WaitExit(kStep);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << process.screen().Dump();

  std::ifstream in(ClassFile("QUILL.SCR"), std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Still one record of 62 bytes after a normal exit: leaving the program must not append another.
  ASSERT_EQ(log.size(), 62u);
  // The literal is split because "a" is a hex digit and would be read as part of the \x28 escape.
  // 28h is 40, and the next field starts at 1 + 40 = 41, where a 5 precedes the five letters of
  // WEEK1.
  EXPECT_EQ(log.substr(0, 8),
            "\x28"
            "ann lee");
  EXPECT_EQ(log.substr(41, 6), "\x05WEEK1");
  struct stat st;
  ASSERT_EQ(stat(ClassFile("QUILL.SCR").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, teacher().uid) << "the log keeps its owner";
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_FALSE(std::filesystem::exists(wav))
      << "a privileged program takes no file name from the environment";
}

TEST_F(ClassInstall, AHangUpAfterTheLastAnswerStillAppendsBeforeItNothing) {
  // The log is shared by both passes, so the one that must leave it at 0 bytes runs first; a
  // record from the other would spoil that check.
  for (bool afterTheLastAnswer : {false, true}) {
    PtyProcess process(AsStudent());
    auto shows = [&](std::string_view text) { return process.WaitForText(text, kStep); };
    ASSERT_TRUE(shows(kReady)) << process.screen().Dump();
    process.Send("\r\rweek1\rtt");
    ASSERT_TRUE(shows("Type in your full name:")) << process.screen().Dump();
    process.Send("ann lee\r");
    ASSERT_TRUE(shows("Correct answer is?")) << process.screen().Dump();
    if (afterTheLastAnswer) {
      process.Send("2");
      ASSERT_TRUE(shows("Poor score indicates you should review Learn section")) << process.screen().Dump();
    }
    process.CloseTerminal();
    std::optional<int> status = process.WaitExit(kStep);
    // The program must end by the signal itself and not by an ordinary exit, whether or not a
    // record was written.
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << afterTheLastAnswer;
    EXPECT_EQ(SizeOf(ClassFile("QUILL.SCR")), afterTheLastAnswer ? 62u : 0u) << afterTheLastAnswer;
  }
}

TEST_F(ClassInstall, ALinkOrAFifoNamedLikeATestIsRefusedWithoutWaiting) {
  // The link leads to a valid test in the same folder, so a refusal can only be due to its being a
  // link.
  ASSERT_EQ(symlink("WEEK1.TST", ClassFile("LINK.TST").c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A program
  // that waited would miss the time limit.
  ASSERT_EQ(mkfifo(ClassFile("PIPE.TST").c_str(), 0660), 0);
  // With the class group as its group, the FIFO is not refused merely for want of access.
  ASSERT_EQ(chown(ClassFile("PIPE.TST").c_str(), teacher().uid, accounts_->gid()), 0);
  PtyProcess process(AsStudent());
  ASSERT_TRUE(process.WaitForText(kReady, kStep)) << process.screen().Dump();
  for (std::string_view name : {"link", "pipe"}) {
    process.Send("\r\r");
    ASSERT_TRUE(process.WaitForText("Name of file to open or create:", kStep)) << process.screen().Dump();
    process.Send(std::string(name) + "\r");
    ASSERT_TRUE(process.WaitForText("press ESC", kStep)) << name << " is not refused\n"
                                                         << process.screen().Dump();
    // Esc on each message, one key at a time, then Test: no test is loaded.
    for (int i = 0; i < 3 && process.screen().Dump().find("press ESC") != std::string::npos; ++i) {
      process.Send("\x1b");
      // Lets the program handle the Esc and redraw before the loop looks for a further message; at
      // most three are dismissed.
      process.Run(300ms);
    }
    ASSERT_TRUE(process.WaitForText(kReady, kStep)) << process.screen().Dump();
    process.Send("t");
    process.Run(100ms);
    process.Send("t");
    // Shows that the refused name left no test loaded, not just that a message appeared.
    ASSERT_TRUE(process.WaitForText("No file opened yet", kStep)) << name << "\n" << process.screen().Dump();
    process.Send("\x1b");
    ASSERT_TRUE(process.WaitForText(kReady, kStep)) << process.screen().Dump();
  }
}

}  // namespace
}  // namespace quill
