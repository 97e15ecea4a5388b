#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quill::testing {

// A system group and users made for one test and removed with the object;
// their names are new to each run. Needs root.
class ScratchAccounts {
 public:
  struct User {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;  // the user's own group
  };

  // The group, and `users` users, none of them in the group.
  explicit ScratchAccounts(int users);
  ~ScratchAccounts();
  ScratchAccounts(const ScratchAccounts&) = delete;
  ScratchAccounts& operator=(const ScratchAccounts&) = delete;

  // False when an account could not be made; `error` says which.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  const std::string& group() const { return group_; }
  gid_t gid() const { return gid_; }
  const User& user(int index) const { return users_.at(static_cast<std::size_t>(index)); }

 private:
  std::string group_;
  gid_t gid_ = 0;
  std::vector<User> users_;
  std::string error_;
};

// Runs `action` in a child process as `user` (its own group, no others)
// and gives its exit code, or -1 when it could not become the user.
int RunAs(const ScratchAccounts::User& user, int (*action)(const std::string&), const std::string& argument);

}  // namespace quill::testing
