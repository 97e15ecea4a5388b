#include "tool/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "tool/files.h"

namespace quill::tool {
namespace {

// Whether another process holds a write lock on part of the file: the
// program appends under one. Without locks on this file system, no.
bool WriterHoldsLock(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// A record of zeros, what a hole in a sparse file reads as.
constexpr std::array<std::uint8_t, 256> kZeros{};

}  // namespace

RecordFile::RecordFile(std::size_t recordSize, std::size_t bufferBytes)
    : recordSize_(std::min(recordSize, kZeros.size())),
      bufferBytes_(std::max(bufferBytes / recordSize_, std::size_t{1}) * recordSize_) {}

RecordFile::~RecordFile() {
  if (fd_ >= 0) close(fd_);
}

RecordFile::Opened RecordFile::Open(const std::string& path) {
  // Nothing but a regular file is opened: no FIFO waited on, no device.
  fd_ = OpenRegular(path, error_);
  if (fd_ < 0) return error_ == 0 ? Opened::kNotRegularFile : Opened::kFailed;
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    error_ = errno;
    return Opened::kFailed;
  }
  if (!S_ISREG(st.st_mode)) return Opened::kNotRegularFile;
  auto size = static_cast<std::uint64_t>(st.st_size);
  records_ = size / recordSize_;
  tornBytes_ = size % recordSize_;
  if (tornBytes_ != 0) {
    // A tail being written now, or finished since the size was taken.
    struct stat again;
    writeInProgress_ = WriterHoldsLock(fd_) || (fstat(fd_, &again) == 0 && again.st_size != st.st_size);
  }
  // No more than the log needs, so that many small logs cost little.
  bufferBytes_ = static_cast<std::size_t>(std::min<std::uint64_t>(bufferBytes_, records_ * recordSize_));
  if (records_ > 0) buffer_ = std::make_unique<std::uint8_t[]>(bufferBytes_);
  return Opened::kOk;
}

void RecordFile::Rewind() {
  number_ = offset_ = zeroRecords_ = 0;
  at_ = held_ = 0;
}

bool RecordFile::Refill() {
  const std::uint64_t end = records_ * recordSize_;
  // Keep the start of a record cut by the last read.
  std::size_t kept = held_ - at_;
  std::memmove(buffer_.get(), buffer_.get() + at_, kept);
  at_ = 0;
  held_ = kept;
  // A hole: its whole records are given as zeros without reading them.
  if (kept == 0) {
    off_t data = lseek(fd_, static_cast<off_t>(offset_), SEEK_DATA);
    std::uint64_t next = data >= 0 ? static_cast<std::uint64_t>(data) : errno == ENXIO ? end : offset_;
    next = std::min(next, end);
    if (next >= offset_ + recordSize_) {
      zeroRecords_ = (next - offset_) / recordSize_;
      offset_ += zeroRecords_ * recordSize_;
      return true;
    }
  }
  while (held_ < recordSize_ && offset_ < end) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bufferBytes_ - held_, end - offset_));
    ssize_t n = pread(fd_, buffer_.get() + held_, want, static_cast<off_t>(offset_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return false;
    }
    if (n == 0) {  // cut short since it was opened
      error_ = EIO;
      return false;
    }
    held_ += static_cast<std::size_t>(n);
    offset_ += static_cast<std::uint64_t>(n);
  }
  return held_ >= recordSize_;
}

const std::uint8_t* RecordFile::Next() {
  if (number_ >= records_ || error_ != 0) return nullptr;
  if (zeroRecords_ == 0 && held_ - at_ < recordSize_ && !Refill()) return nullptr;
  ++number_;
  if (zeroRecords_ > 0) {
    --zeroRecords_;
    return kZeros.data();
  }
  const std::uint8_t* record = buffer_.get() + at_;
  at_ += recordSize_;
  return record;
}

}  // namespace quill::tool
