#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/file/quiz_entry.h"

namespace quill::tool {

// The host files the tool reads and writes. Failures are errno values,
// 0 for success.

// The most a read takes in, and what a file of that kind is, for the
// message when a file is larger.
struct ReadLimit {
  std::uint64_t bytes;
  std::string_view what;  // "a test of 50 entries"
};

// What a file read whole may hold at most: a test has at most 50 entries.
// Logs are read a record at a time instead (record_file.h), so any size.
inline constexpr ReadLimit kQuizLimit{kMaxQuizEntries * QuizEntry::kSize, "a test of 50 entries"};
static_assert(kMaxQuizEntries == 50, "the limit's text names the count");

struct FileRead {
  enum class Refusal {
    kNone,
    kNotRegularFile,  // a folder, FIFO, device or socket: not opened for reading
    kTooLarge,        // more than the limit: not read
  };
  std::string bytes;
  int error = 0;  // errno of a failed open or read
  Refusal refusal = Refusal::kNone;
  std::uint64_t size = 0;  // the file's size, when it was refused as too large
  ReadLimit limit{};

  bool ok() const { return error == 0 && refusal == Refusal::kNone; }
  // Why it was not read, for a message after "cannot read: ".
  std::string FailureText() const;
};

// The whole file, if it is a regular file of at most `limit` bytes: a FIFO
// or a device is refused without waiting on it, and no more than the limit
// is ever held.
FileRead ReadWholeFile(const std::string& path, ReadLimit limit);

// Opens the file for reading (non-blocking) only if it is a regular file,
// without opening anything else that is put in its place: -1 with `error`
// 0 when it is not a regular file, with the errno otherwise.
int OpenRegular(const std::string& path, int& error);

// The folder part of a path ("." when there is none) and the name part.
std::string FolderOf(std::string_view path);
std::string_view NameOf(std::string_view path);
// The name in the folder: the name alone for ".".
std::string JoinPath(const std::string& folder, std::string_view name);

// Whether the path names a folder (following a link, as a teacher's own
// command line may).
bool IsFolder(const std::string& path);

// The names in `folder` that equal `name` without regard to case, the way
// the program finds its files; empty when there is none or the folder
// cannot be read.
std::vector<std::string> NamesIgnoringCase(const std::string& folder, std::string_view name);

// Writes the file whole or not at all: into a new file of its own in the
// same folder, flushed to the disk, then renamed over `path`. Without
// `replace` an existing file is kept and EEXIST given. A replaced file's
// owner, group and mode pass to the new one; when they cannot (the caller
// may not give that owner or group), EPERM and the old file is kept. In a
// set-group-ID folder (a class folder) a new file is made 0640.
int WriteFileWhole(const std::string& path, std::string_view bytes, bool replace);

// Creates an empty file; EEXIST when something of that name is there. In a
// set-group-ID folder it is made 0660.
int CreateEmptyFile(const std::string& path);

std::string ErrorText(int error);

}  // namespace quill::tool
