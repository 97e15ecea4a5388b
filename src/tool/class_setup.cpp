#include "tool/class_setup.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "common/ascii_case.h"
#include "tool/class_layout.h"
#include "tool/files.h"
#include "tool/folder_walk.h"
#include "tool/printable.h"
#include "tool/teacher_commands.h"

namespace quill::tool {
namespace {

constexpr const char* kLogNames[] = {kScoreLogName, kAnswersLogName};

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string UserName(uid_t uid) {
  if (passwd* pw = getpwuid(uid)) return pw->pw_name;
  return std::to_string(uid);
}

class Setup {
 public:
  Setup(int folderFd, uid_t teacher, gid_t group, std::ostream& out, std::ostream& err)
      : folderFd_(folderFd), teacher_(teacher), group_(group), out_(out), err_(err) {}

  bool ok() const { return ok_; }

  void Folder(const std::string& path) {
    if (fchown(folderFd_, teacher_, group_) != 0 || fchmod(folderFd_, kClassFolderMode) != 0)
      return Fail(path, std::string("cannot set its owner, group and mode: ") + ErrorText(errno));
    out_ << Printable(path) << ": folder " << Octal(kClassFolderMode) << ", owner " << UserName(teacher_)
         << ", group " << (getgrgid(group_) != nullptr ? getgrgid(group_)->gr_name : std::to_string(group_))
         << "\n";
  }

  void MakeMissingLogs(const std::vector<std::string>& names) {
    for (const char* log : kLogNames) {
      bool present = std::any_of(names.begin(), names.end(),
                                 [&](const std::string& n) { return AsciiUppered(n) == log; });
      if (present) continue;
      int fd = openat(folderFd_, log, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        Fail(log, std::string("cannot create: ") + ErrorText(errno));
        continue;
      }
      close(fd);
      out_ << log << ": created empty\n";
    }
  }

  void File(const std::string& name, mode_t mode) {
    struct stat st;
    if (fstatat(folderFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(name, ErrorText(errno));
    if (S_ISLNK(st.st_mode))
      return Fail(name, "a symbolic link, which the program does not follow: put a copy of the file here");
    if (!S_ISREG(st.st_mode)) return Fail(name, "not a regular file, which the program refuses: remove it");
    // Non-blocking, so that a FIFO put here meanwhile cannot hold the open.
    int fd = openat(folderFd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(name, ErrorText(errno));
    struct stat opened;
    bool same = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_ino == st.st_ino &&
                opened.st_dev == st.st_dev;
    if (!same) {
      close(fd);
      return Fail(name, "changed while being set up; run again");
    }
    // A second name may be a file anywhere on the disk.
    if (opened.st_nlink > 1) {
      close(fd);
      return Fail(name, "has another name (a hard link); put a copy of the file here instead");
    }
    // Another user's file, moved in by the teacher (through a folder where
    // that user drops files, say), stays that user's.
    if (opened.st_uid != teacher_ && opened.st_uid != 0) {
      close(fd);
      return Fail(name, "owned by " + UserName(opened.st_uid) +
                            ", not by the teacher or root; left as it is (only its owner may hand it over)");
    }
    bool set = fchown(fd, teacher_, group_) == 0 && fchmod(fd, mode) == 0;
    int error = errno;
    close(fd);
    if (!set) return Fail(name, std::string("cannot set its owner, group and mode: ") + ErrorText(error));
    out_ << Printable(name) << ": " << Octal(mode) << "\n";
  }

  // The spool, where the program leaves a finished run that the logs
  // cannot take at once: the group (the program) writes it, nobody else
  // may even enter it. Made when missing; a link or a file of its name, or
  // another user's folder, is reported and left alone.
  void SpoolFolder() {
    const char* name = kSpoolFolderName;
    if (mkdirat(folderFd_, name, 0700) == 0) {
      out_ << name << ": created\n";
    } else if (errno != EEXIST) {
      return Fail(name, std::string("cannot create: ") + ErrorText(errno));
    }
    int fd = openat(folderFd_, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail(name, "not a folder (a link or a file of that name?): remove it and run again");
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_uid != teacher_ && st.st_uid != 0)) {
      close(fd);
      return Fail(name, "owned by " + UserName(st.st_uid) + ", not by the teacher or root; left as it is");
    }
    bool set = fchown(fd, teacher_, group_) == 0 && fchmod(fd, kClassSpoolMode) == 0;
    int error = errno;
    close(fd);
    if (!set) return Fail(name, std::string("cannot set its owner, group and mode: ") + ErrorText(error));
    out_ << name << ": folder " << Octal(kClassSpoolMode) << "\n";
  }

 private:
  void Fail(const std::string& name, const std::string& why) {
    err_ << Printable(name) << ": " << why << "\n";
    ok_ = false;
  }

  int folderFd_;
  uid_t teacher_;
  gid_t group_;
  std::ostream& out_;
  std::ostream& err_;
  bool ok_ = true;
};

}  // namespace

std::string InstalledProgramWarning(const std::string& program, const std::string& groupName,
                                    const std::string& packageList) {
  struct stat st;
  if (stat(program.c_str(), &st) != 0) return {};
  group* g = getgrnam(groupName.c_str());
  const std::string shown = Printable(program);
  if ((st.st_mode & S_ISGID) != 0 && g != nullptr && st.st_gid == g->gr_gid) {
    struct statvfs fs;
    if (statvfs(program.c_str(), &fs) == 0 && (fs.f_flag & ST_NOSUID) != 0)
      return shown +
             ": warning: on a file system mounted nosuid, where its set-group-ID bit has no effect: "
             "students will get \"File access denied\"";
    return {};
  }
  std::string warning = shown + ": warning: not installed set-group-ID to group " + Printable(groupName) +
                        ": students will get \"File access denied\"; ";
  // The package's own list of its files, one path a line: a program the
  // package put there is given the group the Debian way, which lasts
  // through upgrades.
  std::ifstream list(packageList);
  for (std::string line; std::getline(list, line);)
    if (line == program)
      return warning + "give it the group with\n  dpkg-statoverride --update --add root " +
             Printable(groupName) + " 2755 " + shown;
  return warning + "install it with -DQUILL_CLASS_GROUP=" + Printable(groupName);
}

void CheckInstalledProgram(const std::string& groupName, std::ostream& out) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  std::string program = FolderOf(std::string_view(self, static_cast<std::size_t>(n))) + "/quillmark";
  std::string warning = InstalledProgramWarning(program, groupName, kPackageFileList);
  if (!warning.empty()) out << warning << "\n";
}

namespace {

// The group and, when one is named, the teacher that a class folder is
// given to; none, with why told, when either does not exist.
struct ClassOwners {
  gid_t group;
  std::optional<uid_t> teacher;
};
std::optional<ClassOwners> OwnersNamed(const ClassSetupRequest& request, std::ostream& err) {
  group* g = getgrnam(request.group.c_str());
  if (g == nullptr) {
    err << "quilltool class-setup: there is no group " << Printable(request.group)
        << "; create it first with\n"
        << "  groupadd --system " << Printable(request.group) << "\n"
        << "and install quillmark set-group-ID to it (see quilltool(1))\n";
    return std::nullopt;
  }
  ClassOwners owners{g->gr_gid, std::nullopt};
  if (request.teacher) {
    passwd* pw = getpwnam(request.teacher->c_str());
    if (pw == nullptr) {
      err << "quilltool class-setup: there is no user " << Printable(*request.teacher) << "\n";
      return std::nullopt;
    }
    owners.teacher = pw->pw_uid;
  }
  return owners;
}

// The class folder, opened (made when missing), and its teacher: the one
// named, or the folder's owner. None, with why told, when it cannot be
// reached or is another user's: theirs to hand over, not root's.
struct ClassFolder {
  int fd;
  uid_t teacher;
};
std::optional<ClassFolder> OpenClassFolder(const std::string& path, std::optional<uid_t> teacher,
                                           std::ostream& err) {
  WalkedFolder folder = WalkToFolder(path, true, geteuid());
  if (!folder.ok()) {
    err << "quilltool class-setup: " << folder.refusal << "; nothing was changed\n";
    return std::nullopt;
  }
  struct stat st;
  if (fstat(folder.fd, &st) != 0) {
    err << Printable(path) << ": " << ErrorText(errno) << "\n";
    close(folder.fd);
    return std::nullopt;
  }
  if (!teacher) teacher = st.st_uid;
  if (st.st_uid != *teacher && st.st_uid != 0 && !folder.created) {
    err << "quilltool class-setup: " << Printable(path) << ": owned by " << UserName(st.st_uid) << ", not by "
        << UserName(*teacher) << " or root; nothing was changed\n";
    close(folder.fd);
    return std::nullopt;
  }
  return ClassFolder{folder.fd, *teacher};
}

// Each test and log of the folder given its mode; the files that are not
// the program's are named and left as they are.
void LayOutFiles(Setup& setup, int folderFd, std::ostream& out) {
  std::vector<std::string> others;
  for (const std::string& name : NamesIn(folderFd)) {
    ClassFileKind kind = KindOfName(name);
    if (name == kSpoolFolderName) continue;  // laid out on its own
    if (kind == ClassFileKind::kOther) {
      others.push_back(name);
      continue;
    }
    setup.File(name, kind == ClassFileKind::kQuiz ? kClassQuizMode : kClassLogMode);
  }
  for (const std::string& name : others) out << Printable(name) << ": not the program's; left as it is\n";
}

}  // namespace

int ClassSetup(const ClassSetupRequest& request, std::ostream& out, std::ostream& err) {
  std::optional<ClassOwners> owners = OwnersNamed(request, err);
  if (!owners) return kExitBadData;
  std::optional<ClassFolder> folder = OpenClassFolder(request.folder, owners->teacher, err);
  if (!folder) return kExitBadData;

  Setup setup(folder->fd, folder->teacher, owners->group, out, err);
  setup.Folder(request.folder);
  int listError = 0;
  std::vector<std::string> names = NamesIn(folder->fd, &listError);
  if (listError != 0) {
    err << Printable(request.folder) << ": cannot list the folder: " << ErrorText(listError) << "\n";
    close(folder->fd);
    return kExitBadData;
  }
  setup.MakeMissingLogs(names);
  setup.SpoolFolder();
  LayOutFiles(setup, folder->fd, out);
  for (const std::string& warning : FolderWarningsAt(folder->fd))
    out << "warning: " << Printable(warning) << "\n";
  close(folder->fd);
  CheckInstalledProgram(request.group, out);
  return setup.ok() ? kExitOk : kExitBadData;
}

}  // namespace quill::tool
