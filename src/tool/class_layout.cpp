#include "tool/class_layout.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/ascii_case.h"
#include "platform/posix_files.h"
#include "tool/files.h"

namespace quill::tool {
namespace {

std::string GroupName(gid_t gid) {
  if (group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Who besides the owner holds the file's group, as a clause: "group G
// (members a, b)", or empty when nobody does.
std::string GroupWithMembers(const struct stat& st) {
  std::vector<std::string> members = MembersOf(st.st_gid, st.st_uid);
  if (members.empty()) return {};
  return "group " + GroupName(st.st_gid) + " (" + Joined(members) + ")";
}

// Who may pass through the folder to its files: others, and the members of
// a file's group (through the folder's group permission when it is the same
// group, as others otherwise).
struct FolderEntry {
  bool others = false;
  bool group = false;
};

FolderEntry EntryTo(const struct stat& folder, const struct stat& file) {
  bool others = (folder.st_mode & S_IXOTH) != 0;
  return {others, folder.st_gid == file.st_gid ? (folder.st_mode & S_IXGRP) != 0 : others};
}

// A class folder is set-group-ID (class-setup makes it so); elsewhere who
// can read a file is told once for the folder, not on each file.
bool IsClassFolder(const struct stat& folder) { return (folder.st_mode & S_ISGID) != 0; }

// Whether someone other than the owner may read the file: others, or the
// members of its group, who can enter the folder.
bool OthersCanRead(const struct stat& st, const struct stat& folder) {
  const FolderEntry entry = EntryTo(folder, st);
  return ((st.st_mode & S_IROTH) != 0 && entry.others) ||
         ((st.st_mode & S_IRGRP) != 0 && entry.group && !GroupWithMembers(st).empty());
}

void AccessWarnings(const struct stat& st, const struct stat& folder, ClassFileKind kind,
                    std::vector<std::string>& out) {
  const bool quiz = kind == ClassFileKind::kQuiz;
  const std::string what = quiz ? "change the test" : "forge or wipe the scores";
  const std::string read = quiz ? "read the answers" : "read the scores";
  const FolderEntry entry = EntryTo(folder, st);
  const bool othersEnter = entry.others;
  std::string group = entry.group ? GroupWithMembers(st) : std::string();
  if ((st.st_mode & S_IWOTH) != 0) out.push_back("writable by everyone: anyone can " + what);
  if ((st.st_mode & S_IWGRP) != 0 && !group.empty())
    out.push_back("writable by " + group + ": they can " + what + " without the program");
  if (!IsClassFolder(folder)) return;
  if ((st.st_mode & S_IROTH) != 0 && othersEnter)
    out.push_back("readable by everyone who can enter the folder: anyone can " + read);
  if ((st.st_mode & S_IRGRP) != 0 && !group.empty())
    out.push_back("readable by " + group + ": they can " + read + " without the program");
}

// Warnings for one name of the program's in an open folder, by lstat: a
// link is named as one, not followed.
std::vector<std::string> EntryWarnings(int folderFd, const std::string& name, ClassFileKind kind) {
  std::vector<std::string> out;
  struct stat st;
  struct stat folder;
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || fstat(folderFd, &folder) != 0)
    return out;
  if (S_ISLNK(st.st_mode)) {
    out.push_back("a symbolic link, which the program does not follow: put a copy of the file here");
  } else if (!S_ISREG(st.st_mode)) {
    out.push_back("not a regular file, which the program refuses: remove it");
  } else {
    AccessWarnings(st, folder, kind, out);
  }
  return out;
}

// The spool, where runs wait for the logs: whoever may write it can forge a
// run that the logs will take; whoever may enter it can read the scores.
void SpoolWarnings(int folderFd, const struct stat& folder, std::vector<std::string>& out) {
  const std::string name = kSpoolFolderName;
  struct stat st;
  if (fstatat(folderFd, kSpoolFolderName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT && IsClassFolder(folder))
      out.push_back(name +
                    ": missing, so a run that finds the logs locked is not saved; run quilltool class-setup "
                    "again");
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    out.push_back(name + ": not a folder, so the program cannot keep a run there; remove it and run " +
                  "quilltool class-setup again");
    return;
  }
  const FolderEntry entry = EntryTo(folder, st);
  const std::string group = entry.group ? GroupWithMembers(st) : std::string();
  if ((st.st_mode & S_IWOTH) != 0 && entry.others)
    out.push_back(name + ": writable by everyone: anyone can forge a run that the logs will take");
  if ((st.st_mode & S_IWGRP) != 0 && !group.empty())
    out.push_back(name + ": writable by " + group + ": they can forge a run without the program");
  if (!IsClassFolder(folder)) return;
  if ((st.st_mode & S_IXOTH) != 0 && entry.others)
    out.push_back(name + ": others can enter it: anyone can read the scores of runs waiting there");
  if ((st.st_mode & S_IXGRP) != 0 && !group.empty())
    out.push_back(name + ": " + group + " can enter it: they can read the scores of runs waiting there");
}

}  // namespace

std::vector<std::string> NamesIn(int folderFd, int* error) {
  std::vector<std::string> names;
  auto failed = [&] {
    if (error != nullptr) *error = errno;
    return std::vector<std::string>();
  };
  if (error != nullptr) *error = 0;
  int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed();
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    std::vector<std::string> none = failed();
    close(fd);
    return none;
  }
  // readdir gives null both at the end and on a fault; errno tells them apart.
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  if (errno != 0) {
    std::vector<std::string> none = failed();
    closedir(dir);
    return none;
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

ClassFileKind KindOfName(const std::string& name) {
  if (IsDosFileName(name, "TST")) return ClassFileKind::kQuiz;
  std::string upper = AsciiUppered(name);
  if (upper == kScoreLogName || upper == kAnswersLogName) return ClassFileKind::kLog;
  // The tests that may be practised: the teacher writes it, the program
  // reads it, as a test.
  if (upper == kPracticeListName) return ClassFileKind::kQuiz;
  return ClassFileKind::kOther;
}

std::vector<std::string> MembersOf(gid_t gid, uid_t except) {
  std::vector<std::string> members;
  std::string exceptName;
  if (passwd* pw = getpwuid(except)) exceptName = pw->pw_name;
  if (group* g = getgrgid(gid))
    for (char** member = g->gr_mem; *member != nullptr; ++member)
      if (*member != exceptName) members.emplace_back(*member);
  setpwent();
  while (passwd* pw = getpwent())
    if (pw->pw_gid == gid && pw->pw_uid != except && pw->pw_uid != 0) members.emplace_back(pw->pw_name);
  endpwent();
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  return members;
}

std::vector<std::string> ProgramFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return files;
  for (const std::string& name : NamesIn(fd)) {
    std::string upper = AsciiUppered(name);
    if (!upper.ends_with(".TST") && !upper.ends_with(".SCR") && !upper.ends_with(".ANS")) continue;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      files.push_back(JoinPath(folder, name));
  }
  close(fd);
  return files;
}

std::vector<std::string> FolderWarningsAt(int folderFd) {
  std::vector<std::string> out;
  struct stat st;
  if (fstat(folderFd, &st) != 0 || !S_ISDIR(st.st_mode)) return out;
  std::string group = GroupWithMembers(st);
  if ((st.st_mode & S_IWOTH) != 0)
    out.push_back("the folder is writable by everyone: anyone can replace the tests and the score log");
  if ((st.st_mode & S_IWGRP) != 0)
    out.push_back("the folder is writable by group " + GroupName(st.st_gid) +
                  ": its members can replace the tests and the score log");
  if ((st.st_mode & S_IROTH) != 0 && (st.st_mode & S_IXOTH) != 0)
    out.push_back(
        "the folder can be listed by everyone: anyone can see the names of the files beside the tests");
  bool othersEnter = (st.st_mode & S_IXOTH) != 0;
  std::vector<std::string> readable;  // outside a class folder, told once
  SpoolWarnings(folderFd, st, out);
  for (const std::string& name : NamesIn(folderFd)) {
    if (name == kSpoolFolderName) continue;  // told above
    ClassFileKind kind = KindOfName(name);
    struct stat file;
    bool regular = fstatat(folderFd, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode);
    if (kind != ClassFileKind::kOther) {
      for (const std::string& w : EntryWarnings(folderFd, name, kind)) out.push_back(name + ": " + w);
      if (regular && !IsClassFolder(st) && OthersCanRead(file, st)) readable.push_back(name);
      continue;
    }
    // A teacher's source text of a test holds the answers as well.
    if (!regular || !othersEnter || (file.st_mode & S_IROTH) == 0) continue;
    if (IsClassFolder(st))
      out.push_back(name +
                    ": readable by everyone who can enter the folder; keep sources of tests elsewhere");
    else
      readable.push_back(name);
  }
  if (!readable.empty()) {
    constexpr std::size_t kNamed = 5;
    std::string names;
    for (std::size_t i = 0; i < std::min(readable.size(), kNamed); ++i)
      names += (i == 0 ? "" : ", ") + readable[i];
    if (readable.size() > kNamed) names += " and " + std::to_string(readable.size() - kNamed) + " more";
    out.push_back("not a class folder (not set-group-ID), and others who can enter it can read " +
                  std::to_string(readable.size()) + (readable.size() == 1 ? " file: " : " files: ") + names +
                  "; for a class, lay it out with quilltool class-setup");
  }
  return out;
}

std::vector<std::string> FolderWarnings(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::string> out = FolderWarningsAt(fd);
  close(fd);
  return out;
}

std::vector<std::string> FileWarnings(const std::string& path) {
  std::string name(NameOf(path));
  ClassFileKind kind = KindOfName(name);
  if (kind == ClassFileKind::kOther)
    kind = AsciiUppered(name).ends_with(".SCR") ? ClassFileKind::kLog : ClassFileKind::kQuiz;
  int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::string> out = EntryWarnings(fd, name, kind);
  close(fd);
  return out;
}

}  // namespace quill::tool
