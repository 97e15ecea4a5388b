#pragma once

#include <sys/types.h>

#include <string>

namespace quill::testing {

// A PostgreSQL server of its own for the tests: Debian's server binaries,
// a cluster made by initdb in a fresh short folder under /tmp (a Unix
// socket's path has room for about 107 bytes), listening on a socket in
// that folder only, no TCP port. Run as root, the server runs as the
// unprivileged `nobody`, since PostgreSQL refuses root. Stopped and
// removed with the object, and by a watcher process if this one dies
// first.
class PgServer {
 public:
  PgServer();
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // Empty when the server runs; else why not, in one line.
  const std::string& skipReason() const { return skip_; }
  // A connection string for a new database of that name (made now), as
  // the user "teacher" with its password.
  std::string NewDatabase(const std::string& name) const;
  // The same database with a wrong password.
  std::string WrongPassword(const std::string& name) const;
  const std::string& socketFolder() const { return folder_; }
  static constexpr const char* kPassword = "Pw-s3cret!";

  // Stops the server now, as a crash would (no clean shutdown), or starts it again.
  void Kill() const;
  bool Start() const;

 private:
  int RunAsServerUser(const std::string& program, const std::string& arguments) const;

  std::string bin_;
  std::string folder_;
  std::string skip_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t watcher_ = -1;
  int watcherPipe_ = -1;
};

}  // namespace quill::testing
