#include "platform/host/privileged_folder.h"

#include <malloc.h>

#include "common/ascii_case.h"
#include "platform/class_file_names.h"

namespace quill {

namespace {

constexpr std::string_view kQuizPattern = "*.TST";

// A folder is read through the C library's directory buffer, 32 KiB taken
// from the heap and freed again: by every step of a listing, and by an open
// that looks for its name in another case. When a listing ends and after an
// open, the heap's free pages go back to the system, so that no copy of the
// program keeps the pages the buffer touched.
void GiveBackFreePages() { malloc_trim(0); }

bool GiveBackAtEnd(bool found) {
  if (!found) GiveBackFreePages();
  return found;
}

template <typename T>
std::unique_ptr<T> MakeHolding(const GroupPrivilege& privilege, const std::string& folder) {
  GroupPrivilege::Held held = privilege.Hold();
  return std::make_unique<T>(folder);
}

}  // namespace

bool IsClassFileName(std::string_view name) {
  return IsDosFileName(name, "TST") || SameIgnoringCase(name, kScoreLogName) ||
         SameIgnoringCase(name, kAnswersLogName) || SameIgnoringCase(name, kPracticeListName);
}

IoResult PrivilegedFiles::Open(std::string_view name, FileAccess access, FileHandle& handle) {
  if (privilege_.secure() && !IsClassFileName(name)) return io::kFileNotFound;
  GroupPrivilege::Held held = privilege_.Hold();
  IoResult result = inner_.Open(name, access, handle);
  GiveBackFreePages();
  return result;
}

bool PrivilegedDirectory::FindFirst(std::string_view pattern, SearchRecord& record) {
  if (privilege_.secure() && !SameIgnoringCase(pattern, kQuizPattern)) return false;
  GroupPrivilege::Held held = privilege_.Hold();
  return GiveBackAtEnd(inner_.FindFirst(pattern, record));
}

bool PrivilegedDirectory::FindNext(SearchRecord& record) {
  GroupPrivilege::Held held = privilege_.Hold();
  return GiveBackAtEnd(inner_.FindNext(record));
}

PrivilegedFolder::PrivilegedFolder(const std::string& folder, const GroupPrivilege& privilege)
    : posixFiles_(MakeHolding<PosixFiles>(privilege, folder)),
      posixDirectory_(MakeHolding<PosixDirectory>(privilege, folder)),
      files_(*posixFiles_, privilege),
      directory_(*posixDirectory_, privilege) {}

}  // namespace quill
