#include "tool/log_file_tail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tool/files.h"

namespace quill::tool {

LogFileTail::~LogFileTail() {
  if (fd_ >= 0) close(fd_);
}

int LogFileTail::Open(const std::string& path, std::size_t recordSize) {
  // Never for writing, and nothing but a regular file: no FIFO waited on.
  int error = 0;
  fd_ = OpenRegular(path, error);
  if (fd_ < 0) return error == 0 ? ENODEV : error;
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return ENODEV;
  // No lock is taken, as the readers take none: a log is only ever
  // appended to, so the bytes below the size are final, and an append
  // being made now is at most a torn tail, left for next time.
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
