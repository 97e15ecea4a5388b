#include "tool/log_file_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quill::tool {
namespace {

// Waits up to 3 s for a read lock; a file system without locks is read as
// it stands.
bool LockForReading(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  for (int i = 0; i < 300; ++i) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return true;
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return false;
}

void Unlock(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, F_SETLK, &lock);
}

}  // namespace

LogFileTail::~LogFileTail() {
  if (fd_ >= 0) close(fd_);
}

int LogFileTail::Open(const std::string& path, std::size_t recordSize) {
  // Never for writing; non-blocking so that a FIFO does not wait.
  do {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return errno;
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return ENODEV;
  // The size under the lock: records before it are whole and never change.
  if (!LockForReading(fd_)) return EAGAIN;
  if (fstat(fd_, &st) != 0) return errno;
  Unlock(fd_);
  device_ = static_cast<std::uint64_t>(st.st_dev);
  inode_ = static_cast<std::uint64_t>(st.st_ino);
  size_ = static_cast<std::uint64_t>(st.st_size);
  whole_ = size_ - size_ % recordSize;
  return 0;
}

int LogFileTail::Read(std::uint64_t offset, std::size_t most, std::string& bytes) const {
  bytes.clear();
  if (offset >= whole_) return 0;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(most, whole_ - offset));
  bytes.resize(want);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = pread(fd_, bytes.data() + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // cut shorter since it was opened
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace quill::tool
