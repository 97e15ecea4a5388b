#include "tool/folder_walk.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tool/printable.h"

namespace quill::tool {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string UserName(uid_t uid) {
  if (passwd* pw = getpwuid(uid)) return pw->pw_name;
  return "user " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  if (group* g = getgrgid(gid)) return g->gr_name;
  return std::to_string(gid);
}

std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  return parts;
}

// The folders held open from "/" down, each with the path it was reached by.
class Walk {
 public:
  ~Walk() {
    for (const Step& step : steps_) close(step.fd);
  }

  bool Start() {
    int fd = open("/", kOpenFlags);
    if (fd < 0) return false;
    steps_.push_back({fd, "/"});
    return true;
  }

  const std::string& here() const { return steps_.back().path; }
  int fd() const { return steps_.back().fd; }
  std::string PathOf(const std::string& part) const {
    return here() == "/" ? "/" + part : here() + "/" + part;
  }

  void Up() {
    if (steps_.size() == 1) return;  // "/.." is "/"
    close(steps_.back().fd);
    steps_.pop_back();
  }

  void Down(int fd, std::string path) { steps_.push_back({fd, std::move(path)}); }

  // The open folder, no longer closed with the walk.
  int Release() {
    int fd = steps_.back().fd;
    steps_.pop_back();
    return fd;
  }

  // Why a folder above the last one lets someone other than root and the
  // caller change what the walk found below it; empty when nobody can.
  std::string Unsafe(std::size_t index, uid_t caller) const {
    struct stat st;
    const Step& step = steps_[index];
    if (fstat(step.fd, &st) != 0) return Printable(step.path) + ": " + std::strerror(errno);
    std::string who;
    if (st.st_uid != 0 && st.st_uid != caller) {
      who = "owned by " + UserName(st.st_uid);
    } else if ((st.st_mode & S_ISVTX) == 0 && (st.st_mode & S_IWOTH) != 0) {
      who = "writable by everyone";
    } else if ((st.st_mode & S_ISVTX) == 0 && (st.st_mode & S_IWGRP) != 0) {
      who = "writable by group " + GroupName(st.st_gid);
    }
    if (who.empty()) return {};
    return Printable(step.path) + ": " + who +
           ", who could put a link or another folder in place of the one below it; lay the class out "
           "in a folder that only root can change (for example under /srv)";
  }

  std::string FirstUnsafeAbove(uid_t caller) const {
    for (std::size_t i = 0; i + 1 < steps_.size(); ++i)
      if (std::string why = Unsafe(i, caller); !why.empty()) return why;
    return {};
  }

  std::string UnsafeHere(uid_t caller) const { return Unsafe(steps_.size() - 1, caller); }

 private:
  struct Step {
    int fd;
    std::string path;
  };
  std::vector<Step> steps_;
};

// Why `part` of the folder could not be opened as a folder.
std::string Refusal(int parentFd, const std::string& part, const std::string& path, int error) {
  struct stat st;
  bool seen = fstatat(parentFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  std::string why = std::strerror(error);
  if (seen && S_ISLNK(st.st_mode))
    why = "a symbolic link, which class-setup follows in no part of the path; give the folder's real path";
  else if (seen && !S_ISDIR(st.st_mode))
    why = "not a folder";
  return Printable(path) + ": " + why;
}

// The path from the root: a relative one taken from the current folder.
// False, with the refusal, when the current folder has no name.
bool FromRoot(const std::string& path, std::string& full, WalkedFolder& result) {
  full = path;
  if (path.starts_with('/')) return true;
  // The kernel's name for the current folder, which holds no link.
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size()) == nullptr) {
    result.refusal = "the current folder: " + std::string(std::strerror(errno));
    return false;
  }
  full = std::string(cwd.data()) + "/" + path;
  return true;
}

// Opens `part` below where the walk is and goes down into it, making it
// first when `create` is given and it is not there. False, with the
// refusal, when it cannot.
bool StepDown(Walk& walk, const std::string& part, bool create, uid_t caller, WalkedFolder& result) {
  const std::string shown = walk.PathOf(part);
  int fd = openat(walk.fd(), part.c_str(), kOpenFlags);
  if (fd < 0 && errno == ENOENT && create) {
    // Made only in a folder that no one else can change meanwhile.
    if (std::string why = walk.UnsafeHere(caller); !why.empty()) {
      result.refusal = why;
      return false;
    }
    if (mkdirat(walk.fd(), part.c_str(), 0700) == 0) {
      result.created = true;
      fd = openat(walk.fd(), part.c_str(), kOpenFlags);
    }
  }
  if (fd < 0) {
    result.refusal = Refusal(walk.fd(), part, shown, errno);
    return false;
  }
  walk.Down(fd, shown);
  return true;
}

}  // namespace

WalkedFolder WalkToFolder(const std::string& path, bool create, uid_t caller) {
  WalkedFolder result;
  std::string full;
  if (!FromRoot(path, full, result)) return result;
  Walk walk;
  if (!walk.Start()) {
    result.refusal = "/: " + std::string(std::strerror(errno));
    return result;
  }
  const std::vector<std::string> parts = PartsOf(full);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "..") {
      walk.Up();
      continue;
    }
    // Only the folder itself is made, never one on the way to it.
    if (!StepDown(walk, parts[i], create && i + 1 == parts.size(), caller, result)) return result;
  }
  if (walk.here() == "/") {
    result.refusal = "/: the root folder cannot be a class folder";
    return result;
  }
  if (std::string why = walk.FirstUnsafeAbove(caller); !why.empty()) {
    result.refusal = why;
    return result;
  }
  result.fd = walk.Release();
  return result;
}

}  // namespace quill::tool
