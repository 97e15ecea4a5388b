/*
 * Makes temporary system users and one group with the system's account tools, and runs functions
 * as such a user in a forked child. Each tool run is retried, because parallel tests compete for
 * the account files. The constructor stops at the first failure with a text in error_, and the
 * destructor removes what was recorded up to then.
 */
#include "support/scratch_accounts.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

extern char** environ;

namespace quill::testing {

namespace {

// Runs an account tool quietly; its exit code.
int Run(std::vector<std::string> argv) {
  // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn; the
  // list ends with a null pointer.
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The account files are locked by each tool in turn, and other tests make
// accounts at the same time: a refused lock is tried again.
bool RunRetrying(const std::vector<std::string>& argv) {
  // Any non-zero result is retried, not just a refused lock, so a lasting failure costs about five
  // seconds of sleep.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (Run(argv) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string FreshName(char kind) {
  // The process id keeps parallel processes apart and the shared counter keeps names apart within
  // one: process 4711 could make qm4711g0, then qm4711u1.
  static std::atomic<int> counter{0};
  return "qm" + std::to_string(getpid()) + kind + std::to_string(counter++);
}

}  // namespace

ScratchAccounts::ScratchAccounts(int users) {
  group_ = FreshName('g');
  if (!RunRetrying({"groupadd", "--system", group_})) {
    error_ = "groupadd " + group_ + " failed";
    // Cleared so that the destructor does not try to delete a group that was never made.
    group_.clear();
    return;
  }
  if (struct group* g = getgrnam(group_.c_str())) gid_ = g->gr_gid;
  for (int i = 0; i < users; ++i) {
    User user;
    user.name = FreshName('u');
    if (!RunRetrying({"useradd", "--system", "--no-create-home", "--user-group", "--shell",
                      "/usr/sbin/nologin", user.name})) {
      error_ = "useradd " + user.name + " failed";
      return;
    }
    passwd* pw = getpwnam(user.name.c_str());
    if (pw == nullptr) {
      error_ = "no user " + user.name + " after useradd";
      return;
    }
    user.uid = pw->pw_uid;
    user.gid = pw->pw_gid;
    users_.push_back(user);
  }
}

ScratchAccounts::~ScratchAccounts() {
  for (const User& user : users_) {
    RunRetrying({"userdel", user.name});
    // A user's own group goes with the user; where it stays, it goes here.
    if (getgrnam(user.name.c_str()) != nullptr) RunRetrying({"groupdel", user.name});
  }
  if (!group_.empty()) RunRetrying({"groupdel", group_});
}

int RunAs(const ScratchAccounts::User& user, int (*action)(const std::string&), const std::string& argument) {
  pid_t pid = fork();
  if (pid == 0) {
    // The user is changed last, while the right to change groups still holds. 255 is reserved for
    // a failed switch, so an action should return 0 to 254; an exit status keeps only eight bits,
    // and 256 would arrive as 0.
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(255);
    _exit(action(argument));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace quill::testing
