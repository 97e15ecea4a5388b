#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/class_file_names.h"
#include "platform/platform.h"

namespace quill {

// The host's errno for a failed file operation, as the I/O result the
// program reports. The one table of that mapping.
IoResult IoResultFromErrno(int error);

// True for the names a student can type for a file: 1 to 8 letters or
// digits, a dot, and `extension` in any case.
bool IsDosFileName(std::string_view name, std::string_view extension);

// The system calls the host's record files are made of, each as the C
// library has it (a result of -1 with errno set on failure). The host's own
// are used; a test derives from this to put a fault layer in their place.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int OpenAt(int folder, const char* name, int flags);
  virtual int Stat(int fd, struct stat& st);
  virtual ssize_t Read(int fd, void* bytes, std::size_t count);
  virtual ssize_t Write(int fd, const void* bytes, std::size_t count);
  virtual off_t Seek(int fd, off_t offset);
  // fcntl(F_SETLK): takes the lock or fails at once.
  virtual int SetLock(int fd, struct flock& lock);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Truncate(int fd, off_t size);
  // getrlimit(RLIMIT_FSIZE).
  virtual int FileSizeLimit(struct rlimit& limit);
};

// The host's system calls, as they are.
FileCalls& HostFileCalls();

// Files and directory search in one folder of the host, with DOS's
// disregard for case. Both hold the folder open for their lifetime, so a
// folder that goes meanwhile is noticed as gone, not taken for another.
class PosixFiles final : public Files {
 public:
  explicit PosixFiles(const std::string& folder, FileCalls& calls = HostFileCalls());
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  IoResult Open(std::string_view name, FileAccess access, FileHandle& handle) override;
  IoResult Read(FileHandle handle, std::span<std::uint8_t> bytes) override;
  IoResult Write(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  IoResult Seek(FileHandle handle, std::int64_t offset) override;
  IoResult Size(FileHandle handle, std::int64_t& size) override;
  IoResult TryLock(FileHandle handle) override;
  IoResult Flush(FileHandle handle) override;
  IoResult Close(FileHandle handle) override;
  IoResult Truncate(FileHandle handle, std::int64_t size) override;
  std::int64_t FileSizeLimit() override;
  IoResult SpoolCreate(std::span<const std::uint8_t> bytes) override;
  bool SpoolNext(SpoolName& name) override;
  IoResult SpoolOpen(const SpoolName& name, FileHandle& handle) override;
  IoResult SpoolRemove(const SpoolName& name) override;

 private:
  // The spool folder, opened afresh (it may come and go); -1 with errno.
  int OpenSpool() const;
  // Opens `name` of `folder` exactly as named: a regular file only, never
  // following a link nor waiting, an open cut short by a signal tried again.
  IoResult OpenExact(int folder, const char* name, FileAccess access, FileHandle& handle);
  // The folder has been removed (or can no longer be reached).
  static bool FolderGone(int folder);

  int folder_;
  FileCalls& calls_;
};

class PosixDirectory final : public Directory {
 public:
  explicit PosixDirectory(const std::string& folder);
  ~PosixDirectory() override;
  PosixDirectory(const PosixDirectory&) = delete;
  PosixDirectory& operator=(const PosixDirectory&) = delete;

  bool FindFirst(std::string_view pattern, SearchRecord& record) override;
  bool FindNext(SearchRecord& record) override;

 private:
  // The first listed name after `after` (all names when empty) in the
  // listing order.
  bool FindAfter(std::string_view after, SearchRecord& record);

  int folder_;
  std::array<char, 4> extension_{};
};

}  // namespace quill
