#include "tool/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/write_all.h"
#include "tool/plain_text.h"

namespace quill::tool {
namespace {

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Makes a rename or a creation in the folder durable.
void SyncFolder(const std::string& folder) {
  int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Renames without replacing; EEXIST when `to` is there.
int RenameKeeping(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  // A file system without the no-replace rename: look, then rename.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A folder that hands its group to new files, as a class folder does.
bool IsGroupFolder(const std::string& folder) {
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID) != 0;
}

// Creates a new file; in a group folder with exactly `groupMode`, whatever
// the umask, so that the group has the access the class needs and others
// none.
int CreateNew(const std::string& path, int flags, mode_t groupMode) {
  bool group = IsGroupFolder(FolderOf(path));
  int fd = OpenRetrying(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, group ? 0600 : 0666);
  if (fd >= 0 && group && fchmod(fd, groupMode) != 0) {
    int error = errno;
    close(fd);
    unlink(path.c_str());
    errno = error;
    return -1;
  }
  return fd;
}

// Gives the new file the owner, group and mode of the one it replaces, so
// that whoever could use the old file can use the new one and no one
// else. EPERM when the owner or group cannot be given.
int TakeOverAccess(int fd, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  struct stat made;
  if (fstat(fd, &made) != 0) return errno;
  if (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) return EPERM;
  // After the owner, since a change of owner clears the set-ID bits.
  return fchmod(fd, existing.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

// Opens the file for reading only if it is a regular file. It is first
// opened as a path alone, which runs no driver's open: a link to a device
// or a FIFO put in a file's place (say in a folder that root reads) opens
// nothing. The regular file is then opened through that very handle, so
// nothing can be swapped in between. -1 with `error` 0 when it is not a
// regular file, with the errno otherwise.
int OpenRegular(const std::string& path, int& error) {
  error = 0;
  int pathFd = OpenRetrying(path.c_str(), O_PATH | O_CLOEXEC);
  if (pathFd < 0) {
    error = errno;
    return -1;
  }
  struct stat st;
  if (fstat(pathFd, &st) != 0) error = errno;
  if (error != 0 || !S_ISREG(st.st_mode)) {
    close(pathFd);
    return -1;
  }
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = OpenRetrying(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), flags);
  // Without /proc, by name; ReadWholeFile refuses what is not regular.
  if (fd < 0 && errno == ENOENT) fd = OpenRetrying(path.c_str(), flags);
  if (fd < 0) error = errno;
  close(pathFd);
  return fd;
}

std::string FileRead::FailureText() const {
  switch (refusal) {
    case Refusal::kNone: break;
    case Refusal::kNotRegularFile: return "not a regular file (a folder, FIFO, device or socket)";
    case Refusal::kTooLarge:
      return "size " + std::to_string(size) + " bytes is more than " + std::string(limit.what) + " can be (" +
             std::to_string(limit.bytes) + " bytes)";
  }
  return ErrorText(error);
}

FileRead ReadWholeFile(const std::string& path, ReadLimit limit) {
  FileRead result;
  result.limit = limit;
  int fd = OpenRegular(path, result.error);
  if (fd < 0) {
    if (result.error == 0) result.refusal = FileRead::Refusal::kNotRegularFile;
    return result;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    result.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    result.refusal = FileRead::Refusal::kNotRegularFile;
  } else if (static_cast<std::uint64_t>(st.st_size) > limit.bytes) {
    result.refusal = FileRead::Refusal::kTooLarge;
    result.size = static_cast<std::uint64_t>(st.st_size);
  }
  if (!result.ok()) {
    close(fd);
    return result;
  }
  // Up to one byte beyond the limit, which tells a file that grew past it
  // while it was read.
  result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[8192];
  while (result.bytes.size() <= limit.bytes) {
    std::size_t want = std::min<std::uint64_t>(sizeof buffer, limit.bytes + 1 - result.bytes.size());
    ssize_t n = read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (result.error == 0 && result.bytes.size() > limit.bytes) {
    result.refusal = FileRead::Refusal::kTooLarge;
    result.size = result.bytes.size();
  }
  if (!result.ok()) result.bytes.clear();
  return result;
}

std::string FolderOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string_view NameOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> NamesIgnoringCase(const std::string& folder, std::string_view name) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir))
    if (SameIgnoringCase(entry->d_name, name)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

int WriteFileWhole(const std::string& path, std::string_view bytes, bool replace) {
  std::string folder = FolderOf(path);
  std::string prefix = (folder == "/" ? "" : folder) + "/." + std::string(NameOf(path)) + ".";
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = prefix + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    fd = CreateNew(temporary, O_WRONLY, 0640);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return errno;
  }
  int error = 0;
  struct stat existing;
  if (replace && lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    error = TakeOverAccess(fd, existing);
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) {
    if (replace) {
      error = rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    } else {
      error = RenameKeeping(temporary, path);
    }
  }
  if (error != 0) {
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(folder);
  return 0;
}

int CreateEmptyFile(const std::string& path) {
  int fd = CreateNew(path, O_WRONLY, 0660);
  if (fd < 0) return errno;
  int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) SyncFolder(FolderOf(path));
  return error;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace quill::tool
