#pragma once

#include <string>

#include "platform/platform.h"

namespace quill {

// The host's errno for a failed file operation, as the I/O result the
// program reports. The one table of that mapping.
IoResult IoResultFromErrno(int error);

// True for the names a student can type for a file: 1 to 8 letters or
// digits, a dot, and `extension` in any case.
bool IsDosFileName(std::string_view name, std::string_view extension);

// Files and directory search in one folder of the host, with DOS's
// disregard for case. Both hold the folder open for their lifetime.
class PosixFiles final : public Files {
 public:
  explicit PosixFiles(const std::string& folder);
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  IoResult Open(std::string_view name, FileHandle& handle) override;
  IoResult Read(FileHandle handle, std::span<std::uint8_t> bytes) override;
  IoResult Write(FileHandle handle, std::span<const std::uint8_t> bytes) override;
  IoResult Seek(FileHandle handle, std::int32_t offset) override;
  IoResult Position(FileHandle handle, std::int32_t& offset) override;
  IoResult Size(FileHandle handle, std::int32_t& size) override;
  IoResult Lock(FileHandle handle) override;
  IoResult Flush(FileHandle handle) override;
  IoResult Close(FileHandle handle) override;

 private:
  int folder_;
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
