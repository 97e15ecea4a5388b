#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host/group_privilege.h"
#include "platform/platform.h"
#include "platform/posix_files.h"

namespace quill {

// True for the names the program opens in its folder: a test (1 to 8
// letters or digits and .TST), the score log QUILL.SCR, the answers log
// QUILL.ANS and the list of tests that may be practised, QUILL.PRA, in any
// case.
bool IsClassFileName(std::string_view name);

// Files of a folder opened with the install's group held for the open
// alone: the descriptor keeps the access the group gave, and nothing else
// the program does runs with the group. When privileged, only the
// program's own names are opened.
class PrivilegedFiles final : public Files {
 public:
  PrivilegedFiles(Files& inner, const GroupPrivilege& privilege) : inner_(inner), privilege_(privilege) {}

  IoResult Open(std::string_view name, FileAccess access, FileHandle& handle) override;
  IoResult Read(FileHandle handle, std::span<std::uint8_t> bytes) override {
    return inner_.Read(handle, bytes);
  }
  IoResult Write(FileHandle handle, std::span<const std::uint8_t> bytes) override {
    return inner_.Write(handle, bytes);
  }
  IoResult Seek(FileHandle handle, std::int64_t offset) override { return inner_.Seek(handle, offset); }
  IoResult Size(FileHandle handle, std::int64_t& size) override { return inner_.Size(handle, size); }
  IoResult TryLock(FileHandle handle) override { return inner_.TryLock(handle); }
  IoResult Flush(FileHandle handle) override { return inner_.Flush(handle); }
  IoResult Close(FileHandle handle) override { return inner_.Close(handle); }
  IoResult Truncate(FileHandle handle, std::int64_t size) override { return inner_.Truncate(handle, size); }
  std::int64_t FileSizeLimit() override { return inner_.FileSizeLimit(); }
  // The spool folder is the group's alone: each step holds the group.
  IoResult SpoolCreate(std::span<const std::uint8_t> bytes) override {
    GroupPrivilege::Held held = privilege_.Hold();
    return inner_.SpoolCreate(bytes);
  }
  bool SpoolNext(SpoolName& name) override {
    GroupPrivilege::Held held = privilege_.Hold();
    return inner_.SpoolNext(name);
  }
  IoResult SpoolOpen(const SpoolName& name, FileHandle& handle) override {
    GroupPrivilege::Held held = privilege_.Hold();
    return inner_.SpoolOpen(name, handle);
  }
  IoResult SpoolRemove(const SpoolName& name) override {
    GroupPrivilege::Held held = privilege_.Hold();
    return inner_.SpoolRemove(name);
  }

 private:
  Files& inner_;
  const GroupPrivilege& privilege_;
};

// A folder listing made with the install's group held; when privileged,
// only tests are listed.
class PrivilegedDirectory final : public Directory {
 public:
  PrivilegedDirectory(Directory& inner, const GroupPrivilege& privilege)
      : inner_(inner), privilege_(privilege) {}

  bool FindFirst(std::string_view pattern, SearchRecord& record) override;
  bool FindNext(SearchRecord& record) override;

 private:
  Directory& inner_;
  const GroupPrivilege& privilege_;
};

// The program's folder on the host: opened, listed and its files opened
// with the install's group, and with the caller's own rights otherwise.
class PrivilegedFolder {
 public:
  PrivilegedFolder(const std::string& folder, const GroupPrivilege& privilege);

  Files& files() { return files_; }
  Directory& directory() { return directory_; }

 private:
  // Made while the group is held: both open the folder for their lifetime.
  std::unique_ptr<PosixFiles> posixFiles_;
  std::unique_ptr<PosixDirectory> posixDirectory_;
  PrivilegedFiles files_;
  PrivilegedDirectory directory_;
};

}  // namespace quill
