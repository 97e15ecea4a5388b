#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quill {

IoResult IoResultFromErrno(int error) {
  switch (error) {
    case 0: return io::kOk;
    case ENOENT: return io::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return io::kPathNotFound;
    case EMFILE:
    case ENFILE: return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return io::kAccessDenied;
    case EBADF: return io::kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return io::kShortWrite;
    default: return io::kDiskError;
  }
}

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Listing order: by name without regard to case, then byte by byte, so that
// names differing only in case still come in a fixed order.
int CompareNames(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = Upper(a[i]);
    char y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// A name that stays inside the folder: no separators, not "." or "..".
bool IsPlainName(std::string_view name) {
  return !name.empty() && name.size() < 256 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool IsRegularFile(int folder, const char* name) {
  struct stat st;
  return fstatat(folder, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Runs `visit` on every entry name of the folder; stops when it returns false.
template <typename Visit>
bool ForEachEntry(int folder, Visit visit) {
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    if (!visit(std::string_view(entry->d_name))) break;
  }
  closedir(dir);
  return true;
}

IoResult OpenIn(int folder, const char* name, FileHandle& handle) {
  int fd;
  do {
    fd = openat(folder, name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoResultFromErrno(errno);
  handle = fd;
  return io::kOk;
}

int OpenFolder(const std::string& folder) { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

bool IsDosFileName(std::string_view name, std::string_view extension) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
  for (std::size_t i = 0; i < dot; ++i)
    if (!IsAlnum(name[i])) return false;
  return EqualNoCase(name.substr(dot + 1), extension);
}

PosixFiles::PosixFiles(const std::string& folder) : folder_(OpenFolder(folder)) {}

PosixFiles::~PosixFiles() {
  if (folder_ >= 0) close(folder_);
}

IoResult PosixFiles::Open(std::string_view name, FileHandle& handle) {
  if (folder_ < 0) return io::kPathNotFound;
  if (!IsPlainName(name)) return io::kFileNotFound;
  char exact[256];
  std::memcpy(exact, name.data(), name.size());
  exact[name.size()] = '\0';
  IoResult result = OpenIn(folder_, exact, handle);
  if (result != io::kFileNotFound) return result;

  // No file of exactly that name: take the first, in listing order, that
  // matches it without regard to case.
  char best[256] = "";
  ForEachEntry(folder_, [&](std::string_view entry) {
    if (EqualNoCase(entry, name) && (best[0] == '\0' || CompareNames(entry, best) < 0)) {
      std::memcpy(best, entry.data(), entry.size());
      best[entry.size()] = '\0';
    }
    return true;
  });
  if (best[0] == '\0') return io::kFileNotFound;
  return OpenIn(folder_, best, handle);
}

IoResult PosixFiles::Read(FileHandle handle, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = read(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return IoResultFromErrno(errno);
    if (n == 0) return io::kShortRead;
    done += static_cast<std::size_t>(n);
  }
  return io::kOk;
}

IoResult PosixFiles::Write(FileHandle handle, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EBADF || errno == EIO ? IoResultFromErrno(errno) : io::kShortWrite;
    if (n == 0) return io::kShortWrite;
    done += static_cast<std::size_t>(n);
  }
  return io::kOk;
}

IoResult PosixFiles::Seek(FileHandle handle, std::int32_t offset) {
  if (lseek(handle, offset, SEEK_SET) < 0) return IoResultFromErrno(errno);
  return io::kOk;
}

IoResult PosixFiles::Position(FileHandle handle, std::int32_t& offset) {
  off_t at = lseek(handle, 0, SEEK_CUR);
  if (at < 0) return IoResultFromErrno(errno);
  offset = static_cast<std::int32_t>(at);
  return io::kOk;
}

IoResult PosixFiles::Size(FileHandle handle, std::int32_t& size) {
  struct stat st;
  if (fstat(handle, &st) != 0) return IoResultFromErrno(errno);
  size = static_cast<std::int32_t>(st.st_size);
  return io::kOk;
}

IoResult PosixFiles::Lock(FileHandle handle) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (fcntl(handle, F_SETLKW, &lock) != 0) {
    if (errno != EINTR) return IoResultFromErrno(errno);
  }
  return io::kOk;
}

IoResult PosixFiles::Flush(FileHandle handle) {
  if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return IoResultFromErrno(errno);
  return io::kOk;
}

IoResult PosixFiles::Close(FileHandle handle) {
  if (close(handle) != 0 && errno != EINTR) return IoResultFromErrno(errno);
  return io::kOk;
}

PosixDirectory::PosixDirectory(const std::string& folder) : folder_(OpenFolder(folder)) {}

PosixDirectory::~PosixDirectory() {
  if (folder_ >= 0) close(folder_);
}

bool PosixDirectory::FindFirst(std::string_view pattern, SearchRecord& record) {
  // Only "*.EXT" patterns are asked for.
  extension_ = {};
  if (pattern.size() < 2 || pattern.substr(0, 2) != "*.") return false;
  std::string_view ext = pattern.substr(2, 3);
  std::memcpy(extension_.data(), ext.data(), ext.size());
  record = {};
  return FindAfter({}, record);
}

bool PosixDirectory::FindNext(SearchRecord& record) {
  char last[13];
  std::memcpy(last, record.name.data(), sizeof last);
  last[12] = '\0';
  if (last[0] == '\0') return false;
  return FindAfter(last, record);
}

bool PosixDirectory::FindAfter(std::string_view after, SearchRecord& record) {
  if (folder_ < 0) return false;
  std::string_view extension(extension_.data());
  char best[13] = "";
  ForEachEntry(folder_, [&](std::string_view entry) {
    if (!IsDosFileName(entry, extension)) return true;
    if (!after.empty() && CompareNames(entry, after) <= 0) return true;
    if (best[0] != '\0' && CompareNames(entry, best) >= 0) return true;
    char name[13];
    std::memcpy(name, entry.data(), entry.size());
    name[entry.size()] = '\0';
    if (!IsRegularFile(folder_, name)) return true;
    std::memcpy(best, name, sizeof best);
    return true;
  });
  if (best[0] == '\0') {
    record.name = {};
    return false;
  }
  std::memcpy(record.name.data(), best, sizeof best);
  return true;
}

}  // namespace quill
