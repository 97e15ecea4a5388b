#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vterm_screen.h"

namespace quill::testing {

// The built program run in a pseudo-terminal, its output shown on a
// terminal emulator screen.
class PtyProcess {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    // NAME=value entries added to a clean environment (TERM, HOME, PATH).
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    // The folder the program runs in; the test's own when empty.
    std::string folder;
    // A program the executable is run under, with its options (the first
    // entry a full path), such as a memory checker.
    std::vector<std::string> launcher;
    // The program to run; the built quillmark when empty.
    std::string executable;
    // When set, the program runs as this user and group alone (the test
    // must be root).
    std::optional<std::pair<uid_t, gid_t>> user;
    // The largest file the program may write (RLIMIT_FSIZE), in bytes;
    // no limit of its own when negative.
    long long fileSizeLimit = -1;
    // The address space limit (RLIMIT_AS), soft and hard, in bytes; the
    // caller's own when unset.
    std::optional<std::pair<rlim_t, rlim_t>> addressSpaceLimit;
  };

  explicit PtyProcess(const Options& options);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  void Send(std::string_view bytes);
  void Signal(int signal);
  // Closes the terminal, as when its window is closed: the program's reads
  // fail and it gets SIGHUP.
  void CloseTerminal();
  void Resize(int columns, int rows);

  // Pumps output until `done` holds or `timeout` passes; false on timeout.
  bool WaitFor(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Pumps output for `time`.
  void Run(std::chrono::milliseconds time);
  // The raw wait status once the process has ended, pumping output
  // meanwhile; nullopt on timeout.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True once the process has stopped (SIGTSTP, SIGSTOP).
  bool WaitStopped(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // The terminal's modes as the pseudo-terminal has them now, and as it had
  // them before the program started.
  termios Modes() const;
  const termios& modesBefore() const { return before_; }

  const VtermScreen& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  void Pump(int timeoutMs);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  termios before_{};
  VtermScreen screen_;
  std::string output_;
};

// Runs the program with plain pipes for its standard streams: its exit
// code and what it wrote.
struct PipeResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
PipeResult RunWithPipes(const std::vector<std::string>& arguments);

// True where the two sets of terminal modes are the same in every field.
bool SameModes(const termios& a, const termios& b);

}  // namespace quill::testing
