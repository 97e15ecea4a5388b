/*
 * Sets up a throwaway PostgreSQL cluster by running the server's own tools through a shell as an
 * unprivileged user, always from the cluster's folder, so the commands can use relative paths. The
 * constructor goes step by step, and the first failure leaves its reason in skip_ and ends the
 * setup. Once the server runs, a forked watcher holds the read end of a pipe whose closing tells
 * it to clean up.
 */
#include "support/pg_server.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quill::testing {
namespace {

// The newest server version installed, as Debian lays it out.
std::string ServerBin() {
  glob_t found{};
  std::string bin;
  if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    std::string newest;
    int best = -1;
    // Versions are compared as numbers, because glob sorts by text and would put 9.6 after 15.
    // atoi stops at the first non-digit, so "15/bin/initdb" gives 15.
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      std::string path = found.gl_pathv[i];
      int version = std::atoi(path.c_str() + std::string("/usr/lib/postgresql/").size());
      if (version > best) best = version, newest = path;
    }
    bin = newest.substr(0, newest.size() - std::string("/initdb").size());
  }
  globfree(&found);
  return bin;
}

// Runs a shell command line in a child as the given user, from `folder`.
int RunAs(uid_t uid, gid_t gid, const std::string& folder, const std::string& line) {
  pid_t pid = fork();
  if (pid == 0) {
    // Groups go first and the user last, since after setuid the process may no longer change its
    // groups. Exit code 126 means the setup failed, 127 that the shell could not be started.
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

PgServer::PgServer() {
  bin_ = ServerBin();
  if (bin_.empty()) {
    skip_ = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin/initdb; Debian package postgresql)";
    return;
  }
  uid_ = getuid();
  gid_ = getgid();
  if (uid_ == 0) {
    // PostgreSQL will not run as root: the server is nobody's.
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
      skip_ = "running as root and there is no user nobody to run the server as";
      return;
    }
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
  }
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/qpg-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    skip_ = "cannot make a folder under /tmp";
    return;
  }
  folder_ = pattern;
  if (chown(folder_.c_str(), uid_, gid_) != 0) {
    skip_ = "cannot give " + folder_ + " to the server's user";
    return;
  }
  {
    std::ofstream pw(folder_ + "/pw");
    pw << kPassword << "\n";
  }
  if (chown((folder_ + "/pw").c_str(), uid_, gid_) != 0) {
    skip_ = "cannot give the password file to the server's user";
    return;
  }
  if (RunAsServerUser("initdb",
                      "-D data -U teacher --pwfile=pw --auth=scram-sha-256 -E UTF8 --no-locale "
                      "--no-sync >initdb.log 2>&1") != 0) {
    skip_ = "initdb failed; see " + folder_ + "/initdb.log";
    return;
  }
  if (!Start()) {
    skip_ = "the server did not start";
    return;
  }
  // A watcher that stops the server when this process ends by any means:
  // it waits for the pipe to close.
  int fds[2];
  // Close-on-exec keeps programs started later from inheriting the write end, which would hold the
  // pipe open after this process is gone.
  if (pipe2(fds, O_CLOEXEC) == 0) {
    watcher_ = fork();
    if (watcher_ == 0) {
      // The watcher's own copy of the write end must go, or its read would never see the end of
      // the pipe.
      close(fds[1]);
      char byte;
      while (read(fds[0], &byte, 1) != 0) {
      }
      RunAsServerUser("pg_ctl", "-D data -m immediate -w stop >/dev/null 2>&1");
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      _exit(0);
    }
    close(fds[0]);
    watcherPipe_ = fds[1];
  }
}

PgServer::~PgServer() {
  // An empty skip_ means the server was started. Closing the pipe then wakes the watcher, which is
  // waited for before the folder is removed here; that last removal also covers a setup that
  // stopped early or has no watcher.
  if (!folder_.empty() && skip_.empty()) RunAsServerUser("pg_ctl", "-D data -m fast -w stop >/dev/null 2>&1");
  if (watcherPipe_ >= 0) {
    close(watcherPipe_);
    waitpid(watcher_, nullptr, 0);
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

int PgServer::RunAsServerUser(const std::string& program, const std::string& arguments) const {
  return RunAs(uid_, gid_, folder_, bin_ + "/" + program + " " + arguments);
}

bool PgServer::Start() const {
  // The double quotes hand all the server options to pg_ctl as one argument, and -w makes it wait
  // until the server is ready.
  return RunAsServerUser("pg_ctl",
                         "-D data -l server.log -w -o \"-c listen_addresses='' -c unix_socket_directories='" +
                             folder_ + "' -c fsync=off -c full_page_writes=off\" start >/dev/null 2>&1") == 0;
}

void PgServer::Kill() const { RunAsServerUser("pg_ctl", "-D data -m immediate -w stop >/dev/null 2>&1"); }

std::string PgServer::NewDatabase(const std::string& name) const {
  // The name goes unquoted into the SQL, which folds it to lower case, but unchanged into the
  // connection string: "Quiz" would create quiz and then ask for Quiz. Use plain lower-case names.
  // The result of psql is not checked.
  RunAsServerUser("psql", "\"host=" + folder_ + " user=teacher password=" + kPassword +
                              " dbname=postgres\" -q -c 'CREATE DATABASE " + name + "' >/dev/null 2>&1");
  return "postgresql://teacher:" + std::string(kPassword) + "@/" + name + "?host=" + folder_;
}

std::string PgServer::WrongPassword(const std::string& name) const {
  return "postgresql://teacher:not-the-password@/" + name + "?host=" + folder_;
}

}  // namespace quill::testing
