#pragma once

#include <sys/types.h>

#include <string>

namespace quill::tool {

// A folder opened for root's changes, or why it was not.
struct WalkedFolder {
  int fd = -1;           // open on the folder itself; -1 when refused
  bool created = false;  // it was missing and was made, mode 0700
  std::string refusal;   // one line naming the part of the path and why

  bool ok() const { return fd >= 0; }
};

// Opens the folder at `path` one part at a time from "/" (a relative path
// from the current folder's real path), never following a link in any
// part, with ".." taken as the folder the walk came from. With `create`, a
// missing last part is made. Every folder above the one opened must be
// owned by root or `caller` and writable by no one else, or be sticky (as
// /tmp is, where no one may rename another's entry): whoever else can
// write to one could swap the folder below it, between the walk and the
// changes made, for a link or for another folder. The caller closes `fd`.
WalkedFolder WalkToFolder(const std::string& path, bool create, uid_t caller);

}  // namespace quill::tool
