/*
 * Turns record-file, folder-search and spool requests into system calls on a folder whose
 * descriptor is held from construction to destruction. An open goes by the exact name first, then
 * by a scan for a name differing only in case; handles are plain descriptors, and the operations
 * on them go through a replaceable set of calls, with errno becoming an I/O result. Searches keep
 * no open listing: each step scans the folder again for the smallest name beyond the last one.
 * Spool files are written under a temporary name, synced and then renamed, so that a scan meets
 * only whole ones.
 */
#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat
#include <cstring>
#include <ctime>

#include "common/ascii_case.h"
#include "common/number_text.h"

namespace quill {

IoResult IoResultFromErrno(int error) {
  switch (error) {
    case 0: return io::kOk;
    case ENOENT: return io::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ESTALE:
    case ENOMEDIUM: return io::kPathNotFound;
    case EMFILE:
    case ENFILE: return io::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    // A name never holds a separator, so a loop is the name itself being a
    // symbolic link, refused by O_NOFOLLOW; ENXIO is a socket or a device
    // without its driver.
    case ELOOP:
    case ENXIO: return io::kAccessDenied;
    case EBADF: return io::kInvalidHandle;
    // A full disk, a used-up quota and the file-size limit all count as a short write, the same
    // result Write gives when it cannot store everything.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return io::kShortWrite;
    default: return io::kDiskError;
  }
}

namespace {

// Listing order: by name without regard to case, then byte by byte, so that
// names differing only in case still come in a fixed order.
int CompareNames(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = AsciiUpper(a[i]);
    char y = AsciiUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A name that is a prefix of the other comes first. The byte comparison below puts "RUN" before
  // "Run", and gives 0 only for identical names, so a search that goes on after one spelling does
  // not skip the other.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// A name that stays inside the folder: no separators, not "." or "..".
bool IsPlainName(std::string_view name) {
  return !name.empty() && name.size() < 256 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Listed only when it could be opened: a regular file, not a link to one.
bool IsRegularFile(int folder, const char* name) {
  struct stat st;
  return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Runs `visit` on every entry name of the folder; stops when it returns false.
template <typename Visit>
bool ForEachEntry(int folder, Visit visit) {
  // Opening "." again gives a descriptor with its own read position, so each scan starts at the
  // first entry and leaves the held folder descriptor alone.
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // On success the stream owns fd and closedir closes it; only when fdopendir fails must it be
  // closed by hand.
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

int OpenFolder(const std::string& folder) { return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

bool IsDosFileName(std::string_view name, std::string_view extension) {
  // The first dot decides, so "A.B.TXT" fails: its extension is taken as "B.TXT". With an accepted
  // extension of at most three characters a name has at most 8 + 1 + 3 = 12, which the 13-byte
  // buffers of FindAfter rely on.
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
  for (std::size_t i = 0; i < dot; ++i)
    if (!IsAsciiLetterOrDigit(name[i])) return false;
  return SameIgnoringCase(name.substr(dot + 1), extension);
}

int FileCalls::OpenAt(int folder, const char* name, int flags) { return openat(folder, name, flags); }
int FileCalls::Stat(int fd, struct stat& st) { return fstat(fd, &st); }
ssize_t FileCalls::Read(int fd, void* bytes, std::size_t count) { return read(fd, bytes, count); }
ssize_t FileCalls::Write(int fd, const void* bytes, std::size_t count) { return write(fd, bytes, count); }
off_t FileCalls::Seek(int fd, off_t offset) { return lseek(fd, offset, SEEK_SET); }
int FileCalls::SetLock(int fd, struct flock& lock) { return fcntl(fd, F_SETLK, &lock); }
int FileCalls::Sync(int fd) { return fsync(fd); }
int FileCalls::Close(int fd) { return close(fd); }
int FileCalls::Truncate(int fd, off_t size) { return ftruncate(fd, size); }
int FileCalls::FileSizeLimit(struct rlimit& limit) { return getrlimit(RLIMIT_FSIZE, &limit); }

FileCalls& HostFileCalls() {
  static FileCalls calls;  // no state: the host's calls as they are
  return calls;
}

// A folder that cannot be opened leaves folder_ negative, which Open and OpenSpool test before
// using it. The calls are kept by reference and must outlive this object.
PosixFiles::PosixFiles(const std::string& folder, FileCalls& calls)
    : folder_(OpenFolder(folder)), calls_(calls) {}

PosixFiles::~PosixFiles() {
  if (folder_ >= 0) close(folder_);
}

bool PosixFiles::FolderGone(int folder) {
  struct stat st;
  // A removed folder still answers fstat while a descriptor holds it, but its link count has
  // dropped to 0.
  return fstat(folder, &st) != 0 || st.st_nlink == 0;
}

IoResult PosixFiles::OpenExact(int folder, const char* name, FileAccess access, FileHandle& handle) {
  // Non-blocking, so that a FIFO of the name cannot hold the open up; the
  // flag means nothing for the regular file that is then kept.
  int flags =
      (access == FileAccess::kRead ? O_RDONLY : O_RDWR) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd;
  do {
    fd = calls_.OpenAt(folder, name, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved first, because the fstat in FolderGone may overwrite errno.
    int error = errno;
    // A name missing from a folder that has itself gone is the folder's fault.
    return error == ENOENT && FolderGone(folder) ? io::kPathNotFound : IoResultFromErrno(error);
  }
  struct stat st;
  IoResult result = io::kOk;
  // The type is checked on the open descriptor, not on the name, so the file examined is the very
  // one handed out. The handle is set only on success.
  if (calls_.Stat(fd, st) != 0) {
    result = IoResultFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    result = io::kAccessDenied;  // a folder, FIFO, device or socket
  }
  if (result != io::kOk) {
    calls_.Close(fd);
    return result;
  }
  handle = fd;
  return io::kOk;
}

IoResult PosixFiles::Open(std::string_view name, FileAccess access, FileHandle& handle) {
  if (folder_ < 0) return io::kPathNotFound;
  if (!IsPlainName(name)) return io::kFileNotFound;
  char exact[256];
  std::memcpy(exact, name.data(), name.size());
  exact[name.size()] = '\0';
  IoResult result = OpenExact(folder_, exact, access, handle);
  // Only a missing file leads to the search by case. An exact name that exists but is refused
  // gives its own error, and is not replaced by another spelling.
  if (result != io::kFileNotFound) return result;

  // No file of exactly that name: take the first, in listing order, that
  // matches it without regard to case.
  char best[256] = "";
  ForEachEntry(folder_, [&](std::string_view entry) {
    // Directory order is arbitrary, so the whole folder is scanned and the smallest match kept:
    // with "Run.dat" and "RUN.dat" present, a request for "run.dat" opens "RUN.dat".
    if (SameIgnoringCase(entry, name) && (best[0] == '\0' || CompareNames(entry, best) < 0)) {
      std::memcpy(best, entry.data(), entry.size());
      best[entry.size()] = '\0';
    }
    return true;
  });
  if (best[0] == '\0') return io::kFileNotFound;
  return OpenExact(folder_, best, access, handle);
}

IoResult PosixFiles::Read(FileHandle handle, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = calls_.Read(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return IoResultFromErrno(errno);
    // End of file before the span is full: asking for 10 bytes with 6 left reads 6, then gets 0
    // and reports a short read, the 6 bytes staying in the span.
    if (n == 0) return io::kShortRead;
    done += static_cast<std::size_t>(n);
  }
  return io::kOk;
}

IoResult PosixFiles::Write(FileHandle handle, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = calls_.Write(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may store a part and fail only on the next turn, so bytes before the failure can
    // already be in the file. Apart from a bad handle or a device error, every failure counts as a
    // short write.
    if (n < 0) return errno == EBADF || errno == EIO ? IoResultFromErrno(errno) : io::kShortWrite;
    if (n == 0) return io::kShortWrite;
    done += static_cast<std::size_t>(n);
  }
  return io::kOk;
}

IoResult PosixFiles::Seek(FileHandle handle, std::int64_t offset) {
  if (calls_.Seek(handle, static_cast<off_t>(offset)) < 0) return IoResultFromErrno(errno);
  return io::kOk;
}

IoResult PosixFiles::Size(FileHandle handle, std::int64_t& size) {
  struct stat st;
  if (calls_.Stat(handle, st) != 0) return IoResultFromErrno(errno);
  size = static_cast<std::int64_t>(st.st_size);
  return io::kOk;
}

IoResult PosixFiles::TryLock(FileHandle handle) {
  // Start and length stay zero, which for fcntl means the whole file, however far it grows. A
  // write lock needs a handle opened for writing, and closing any descriptor of the file in this
  // process drops it.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (calls_.SetLock(handle, lock) != 0) {
    if (errno == EAGAIN || errno == EACCES) return io::kLockViolation;
    if (errno != EINTR) return IoResultFromErrno(errno);
  }
  return io::kOk;
}

IoResult PosixFiles::Flush(FileHandle handle) {
  // EINVAL and EROFS mean that there is nothing here to synchronise, so they count as success.
  if (calls_.Sync(handle) != 0 && errno != EINVAL && errno != EROFS) return IoResultFromErrno(errno);
  return io::kOk;
}

IoResult PosixFiles::Close(FileHandle handle) {
  // An interrupted close is not repeated: Linux has already released the descriptor, and its
  // number may by then belong to another file.
  if (calls_.Close(handle) != 0 && errno != EINTR) return IoResultFromErrno(errno);
  return io::kOk;
}

IoResult PosixFiles::Truncate(FileHandle handle, std::int64_t size) {
  while (calls_.Truncate(handle, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return IoResultFromErrno(errno);
  }
  return io::kOk;
}

std::int64_t PosixFiles::FileSizeLimit() {
  struct rlimit limit {};
  // The comparison is made unsigned and before the cast, so infinity or a huge limit cannot turn
  // into a negative size.
  if (calls_.FileSizeLimit(limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(kNoFileSizeLimit))
    return kNoFileSizeLimit;
  return static_cast<std::int64_t>(limit.rlim_cur);
}

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "XXXXXXXXXXXXXXXX-XXXXXXXX.RUN", upper-case hex digits.
bool IsSpoolEntryName(std::string_view name) {
  // The length is tested first, which makes the fixed positions valid: digits at 0 to 15 and 17 to
  // 24, the dash at 16, the ending from 25.
  if (name.size() != SpoolName::kLength || name[16] != '-' || name.substr(25) != ".RUN") return false;
  for (std::size_t i = 0; i < 25; ++i)
    if (i != 16 && !IsHex(name[i])) return false;
  return true;
}

// Visits every name of an open folder through getdents64, with a buffer
// of its own on the stack: listing allocates nothing.
template <typename Visit>
void ForEachName(int folder, Visit visit) {
  // The caller's descriptor is read directly, so it is rewound first. Records vary in length, and
  // d_reclen leads from one to the next.
  if (lseek(folder, 0, SEEK_SET) < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    ssize_t n = getdents64(folder, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      auto* entry = reinterpret_cast<dirent64*>(buffer + at);
      visit(std::string_view(entry->d_name));
      at += entry->d_reclen;
    }
  }
}

}  // namespace

int PosixFiles::OpenSpool() const {
  if (folder_ < 0) {
    errno = ENOENT;
    return -1;
  }
  return openat(folder_, kSpoolFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

IoResult PosixFiles::SpoolCreate(std::span<const std::uint8_t> bytes) {
  const int spool = OpenSpool();
  if (spool < 0) return IoResultFromErrno(errno);
  // Made under a name no lister takes, then renamed once whole and on disk.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds since the epoch, written as 16 digits of fixed width, make byte order the same as
  // time order: 1 s and 5 ns gives 000000003B9ACA05. A name already taken moves the stamp on by
  // one.
  auto stamp = static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL +
               static_cast<unsigned long long>(now.tv_nsec);
  char name[SpoolName::kLength + 1];
  char temporary[SpoolName::kLength + 1];
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt, ++stamp) {
    char* at = PutHex(name, stamp, 16);
    *at++ = '-';
    at = PutHex(at, static_cast<unsigned>(getpid()), 8);
    std::memcpy(at, ".RUN", 5);
    std::memcpy(temporary, name, sizeof name);
    // Only the four characters of the ending change; the terminator copied with the name stays at
    // the end.
    std::memcpy(temporary + 25, ".TMP", 4);
    fd = calls_.OpenAt(spool, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    IoResult result = IoResultFromErrno(errno);
    close(spool);
    return result;
  }
  // Whoever merges it next may be another student's copy of the program,
  // reading and marking it through the folder's group.
  fchmod(fd, 0660);
  IoResult result = Write(fd, bytes);
  // The data must be on disk before the rename, or a crash could leave a final name on an
  // incomplete file. Close runs even after a failure, and the first error is the one returned.
  if (result == io::kOk) result = Flush(fd);
  IoResult closed = Close(fd);
  if (result == io::kOk) result = closed;
  if (result == io::kOk && renameat(spool, temporary, spool, name) != 0) result = IoResultFromErrno(errno);
  // Syncing the folder makes the rename itself durable.
  if (result == io::kOk && calls_.Sync(spool) != 0 && errno != EINVAL) result = IoResultFromErrno(errno);
  if (result != io::kOk) unlinkat(spool, temporary, 0);
  close(spool);
  return result;
}

bool PosixFiles::SpoolNext(SpoolName& name) {
  const int spool = OpenSpool();
  if (spool < 0) return false;
  const std::string_view after = name.Name();
  SpoolName best;
  ForEachName(spool, [&](std::string_view entry) {
    // An empty name starts from the beginning; otherwise only later names count. With A, B and C
    // present and A passed in, B is returned. The last file may be removed between calls, since
    // only its name is compared.
    if (!IsSpoolEntryName(entry) || (!after.empty() && entry <= after)) return;
    if (best.name[0] != '\0' && entry >= best.Name()) return;
    std::memcpy(best.name.data(), entry.data(), entry.size());
    best.name[entry.size()] = '\0';
  });
  close(spool);
  if (best.name[0] == '\0') return false;
  name = best;
  return true;
}

IoResult PosixFiles::SpoolOpen(const SpoolName& name, FileHandle& handle) {
  // The form is checked before the name reaches a system call, which also rules out separators.
  // The handle stays valid after the spool descriptor is closed.
  if (!IsSpoolEntryName(name.Name())) return io::kFileNotFound;
  const int spool = OpenSpool();
  if (spool < 0) return IoResultFromErrno(errno);
  IoResult result = OpenExact(spool, name.name.data(), FileAccess::kReadWrite, handle);
  close(spool);
  return result;
}

IoResult PosixFiles::SpoolRemove(const SpoolName& name) {
  if (!IsSpoolEntryName(name.Name())) return io::kFileNotFound;
  const int spool = OpenSpool();
  if (spool < 0) return IoResultFromErrno(errno);
  IoResult result = unlinkat(spool, name.name.data(), 0) == 0 ? io::kOk : IoResultFromErrno(errno);
  close(spool);
  return result;
}

PosixDirectory::PosixDirectory(const std::string& folder) : folder_(OpenFolder(folder)) {}

PosixDirectory::~PosixDirectory() {
  if (folder_ >= 0) close(folder_);
}

bool PosixDirectory::FindFirst(std::string_view pattern, SearchRecord& record) {
  // Only "*.EXT" patterns are asked for.
  extension_ = {};
  if (pattern.size() < 2 || pattern.substr(0, 2) != "*.") return false;
  // At most three characters are taken, so the fourth byte of extension_ stays zero and ends the
  // string.
  std::string_view ext = pattern.substr(2, 3);
  std::memcpy(extension_.data(), ext.data(), ext.size());
  record = {};
  return FindAfter({}, record);
}

bool PosixDirectory::FindNext(SearchRecord& record) {
  char last[13];
  std::memcpy(last, record.name.data(), sizeof last);
  last[12] = '\0';
  // The record's name is the only search position. It is empty once a search has run out, and
  // passing it on would start the listing again.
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
    // Checked last, since it costs a system call: only a name that would replace the best so far
    // is examined.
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
