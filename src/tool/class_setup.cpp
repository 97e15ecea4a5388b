#include "tool/class_setup.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "tool/class_layout.h"
#include "tool/commands.h"
#include "tool/files.h"

namespace quill::tool {
namespace {

constexpr const char* kLogNames[] = {"QUILL.SCR", "QUILL.ANS"};

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The folder, opened without following a link; made when missing.
int OpenFolder(const std::string& path, std::ostream& err) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && mkdir(path.c_str(), 0700) == 0)
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    err << path << ": "
        << (error == ELOOP || error == ENOTDIR ? "not a folder (a link to one is not followed)"
                                               : ErrorText(error))
        << "\n";
  }
  return fd;
}

class Setup {
 public:
  Setup(int folderFd, uid_t teacher, gid_t group, std::ostream& out, std::ostream& err)
      : folderFd_(folderFd), teacher_(teacher), group_(group), out_(out), err_(err) {}

  bool ok() const { return ok_; }

  void Folder(const std::string& path) {
    if (fchown(folderFd_, teacher_, group_) != 0 || fchmod(folderFd_, kClassFolderMode) != 0)
      return Fail(path, std::string("cannot set its owner, group and mode: ") + ErrorText(errno));
    std::string owner = std::to_string(teacher_);
    if (passwd* pw = getpwuid(teacher_)) owner = pw->pw_name;
    out_ << path << ": folder " << Octal(kClassFolderMode) << ", owner " << owner << ", group "
         << (getgrgid(group_) != nullptr ? getgrgid(group_)->gr_name : std::to_string(group_)) << "\n";
  }

  void MakeMissingLogs(const std::vector<std::string>& names) {
    for (const char* log : kLogNames) {
      bool present =
          std::any_of(names.begin(), names.end(), [&](const std::string& n) { return Upper(n) == log; });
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
    bool set = fchown(fd, teacher_, group_) == 0 && fchmod(fd, mode) == 0;
    int error = errno;
    close(fd);
    if (!set) return Fail(name, std::string("cannot set its owner, group and mode: ") + ErrorText(error));
    out_ << name << ": " << Octal(mode) << "\n";
  }

 private:
  void Fail(const std::string& name, const std::string& why) {
    err_ << name << ": " << why << "\n";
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

void CheckInstalledProgram(const std::string& groupName, std::ostream& out) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  std::string program = FolderOf(std::string_view(self, static_cast<std::size_t>(n))) + "/quillmark";
  struct stat st;
  if (stat(program.c_str(), &st) != 0) return;
  group* g = getgrnam(groupName.c_str());
  if ((st.st_mode & S_ISGID) == 0 || g == nullptr || st.st_gid != g->gr_gid)
    out << program << ": warning: not installed set-group-ID to group " << groupName
        << ": students will get \"File access denied\"; install it with -DQUILL_CLASS_GROUP=" << groupName
        << "\n";
}

int ClassSetup(const ClassSetupRequest& request, std::ostream& out, std::ostream& err) {
  group* g = getgrnam(request.group.c_str());
  if (g == nullptr) {
    err << "quilltool class-setup: there is no group " << request.group << "; create it first with\n"
        << "  groupadd --system " << request.group << "\n"
        << "and install quillmark set-group-ID to it (see quilltool(1))\n";
    return kExitBadData;
  }
  const gid_t gid = g->gr_gid;
  std::optional<uid_t> teacher;
  if (request.teacher) {
    passwd* pw = getpwnam(request.teacher->c_str());
    if (pw == nullptr) {
      err << "quilltool class-setup: there is no user " << *request.teacher << "\n";
      return kExitBadData;
    }
    teacher = pw->pw_uid;
  }
  int folderFd = OpenFolder(request.folder, err);
  if (folderFd < 0) return kExitBadData;
  struct stat st;
  if (!teacher && fstat(folderFd, &st) == 0) teacher = st.st_uid;

  Setup setup(folderFd, teacher.value_or(geteuid()), gid, out, err);
  setup.Folder(request.folder);
  setup.MakeMissingLogs(NamesIn(folderFd));
  std::vector<std::string> others;
  for (const std::string& name : NamesIn(folderFd)) {
    ClassFileKind kind = KindOfName(name);
    if (kind == ClassFileKind::kOther) {
      others.push_back(name);
      continue;
    }
    setup.File(name, kind == ClassFileKind::kTest ? kClassTestMode : kClassLogMode);
  }
  close(folderFd);
  for (const std::string& name : others) out << name << ": not the program's; left as it is\n";

  for (const std::string& warning : FolderWarnings(request.folder)) out << "warning: " << warning << "\n";
  CheckInstalledProgram(request.group, out);
  return setup.ok() ? kExitOk : kExitBadData;
}

}  // namespace quill::tool
