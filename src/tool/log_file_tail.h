#pragma once

#include <cstdint>
#include <string>

namespace quill::tool {

// A log opened for reading only, to take in what was appended since an
// offset: which file it is, and its size in whole records at the moment
// of opening. It takes no lock and never waits for a writer.
class LogFileTail {
 public:
  LogFileTail() = default;
  LogFileTail(const LogFileTail&) = delete;
  LogFileTail& operator=(const LogFileTail&) = delete;
  ~LogFileTail();

  // 0, or the errno of the failed open; ENODEV for what is not a regular file.
  int Open(const std::string& path, std::size_t recordSize);

  std::uint64_t device() const { return device_; }
  std::uint64_t inode() const { return inode_; }
  std::uint64_t size() const { return size_; }        // as opened
  std::uint64_t wholeSize() const { return whole_; }  // in whole records
  // Up to `most` bytes at `offset`, never past the whole records; 0 or an errno.
  int Read(std::uint64_t offset, std::size_t most, std::string& bytes) const;

 private:
  int fd_ = -1;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t whole_ = 0;
};

}  // namespace quill::tool
