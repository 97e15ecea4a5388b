#pragma once

#include <cerrno>

#include "platform/posix_files.h"

namespace quill::testing {

// The host's file system calls with one fault put in: the chosen call
// fails the nth time it is made after Arm, with the given errno. A write
// fault may first store some of the bytes, as a disk that fills up does;
// every later write then fails too.
class FaultyFileCalls final : public FileCalls {
 public:
  enum class Call { kOpen, kStat, kRead, kWrite, kSeek, kLock, kSync, kClose };
  struct Fault {
    Call call;
    int error;
    int nth = 1;
    std::size_t storedBytes = 0;  // a write only: bytes stored before it fails
  };

  void Arm(const Fault& fault) {
    fault_ = fault;
    armed_ = true;
    calls_ = 0;
    struck_ = diskFull_ = false;
  }
  void Disarm() { armed_ = diskFull_ = false; }
  // Whether the fault has struck since Arm.
  bool struck() const { return struck_; }

  int OpenAt(int folder, const char* name, int flags) override {
    return Fails(Call::kOpen) ? -1 : FileCalls::OpenAt(folder, name, flags);
  }
  int Stat(int fd, struct stat& st) override { return Fails(Call::kStat) ? -1 : FileCalls::Stat(fd, st); }
  ssize_t Read(int fd, void* bytes, std::size_t count) override {
    return Fails(Call::kRead) ? -1 : FileCalls::Read(fd, bytes, count);
  }
  ssize_t Write(int fd, const void* bytes, std::size_t count) override {
    if (diskFull_) return Failed();
    if (!Fails(Call::kWrite)) return FileCalls::Write(fd, bytes, count);
    if (fault_.storedBytes == 0) return -1;
    diskFull_ = true;
    return FileCalls::Write(fd, bytes, std::min(count, fault_.storedBytes));
  }
  off_t Seek(int fd, off_t offset) override { return Fails(Call::kSeek) ? -1 : FileCalls::Seek(fd, offset); }
  int SetLock(int fd, struct flock& lock) override {
    return Fails(Call::kLock) ? -1 : FileCalls::SetLock(fd, lock);
  }
  int Sync(int fd) override { return Fails(Call::kSync) ? -1 : FileCalls::Sync(fd); }
  // A failed close has still closed the descriptor, as on Linux.
  int Close(int fd) override {
    bool fails = Fails(Call::kClose);
    int result = FileCalls::Close(fd);
    if (!fails) return result;
    errno = fault_.error;
    return -1;
  }

 private:
  // True (errno set) when this call is the one to fail.
  bool Fails(Call call) {
    if (!armed_ || call != fault_.call || ++calls_ != fault_.nth) return false;
    armed_ = false;
    struck_ = true;
    errno = fault_.error;
    return true;
  }
  ssize_t Failed() {
    errno = fault_.error;
    return -1;
  }

  Fault fault_{};
  bool armed_ = false;
  bool struck_ = false;
  bool diskFull_ = false;
  int calls_ = 0;
};

}  // namespace quill::testing
