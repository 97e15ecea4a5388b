/*
 * Runs a program in a child process, on a pseudo-terminal or on plain pipes, and collects what it
 * writes. On the pseudo-terminal nothing is read in the background: output reaches the log and the
 * emulated screen only through Pump, so the waiting methods test their condition and pump in
 * turns. The parent keeps the slave end open as well, so the terminal modes can still be read once
 * the program has ended. Both ways of starting go through Exec, which resets the signal state and
 * replaces the process.
 */
#include "platform/pty_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quill::testing {

namespace {

// The pointers lead into the given strings, which must stay alive and unchanged while the result
// is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> CleanEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment = {"TERM=xterm-256color", "PATH=/usr/bin:/bin"};
  if (const char* home = std::getenv("HOME")) environment.push_back(std::string("HOME=") + home);
  for (const std::string& entry : extra) {
    // The name keeps its '=', so "HOME=/x" replaces the HOME entry but would leave one such as
    // HOMEPAGE alone.
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(entry);
  }
  return environment;
}

[[noreturn]] void Exec(const std::vector<std::string>& launcher, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extra,
                       const std::string& executable = QUILL_EXECUTABLE) {
  // No core files from the signal tests.
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  // Undo what the test runner may have set for its own children.
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  // A blocked-signal mask survives execve, so a signal blocked in the test runner would stay
  // pending in the program.
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  // With a launcher, its first entry is the file execve runs, and the executable becomes an
  // argument after the launcher's options. execve makes no PATH search.
  std::vector<std::string> argv = launcher;
  argv.push_back(executable);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = CleanEnvironment(extra);
  execve(argv.front().c_str(), Pointers(argv).data(), Pointers(envp).data());
  _exit(127);
}

}  // namespace

PtyProcess::PtyProcess(const Options& options) : screen_(options.columns, options.rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  // A copy of the master inherited by another started program would keep the terminal from hanging
  // up in CloseTerminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &before_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    login_tty(slave_);
    // The order matters: once setuid has given up root, the two group calls would be refused. Exit
    // code 125 means that the user or a limit could not be set, 126 the folder, 127 the exec.
    if (options.user &&
        (setgroups(0, nullptr) != 0 || setgid(options.user->second) != 0 || setuid(options.user->first) != 0))
      _exit(125);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (options.addressSpaceLimit) {
      rlimit limit{options.addressSpaceLimit->first, options.addressSpaceLimit->second};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    Exec(options.launcher, options.arguments, options.environment,
         options.executable.empty() ? std::string(QUILL_EXECUTABLE) : options.executable);
  }
  // Non-blocking reads let Pump stop when the output is drained, and a full input queue sends Send
  // to Pump instead of blocking it.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProcess::~PtyProcess() {
  // Once WaitExit has collected the status, the pid may belong to another process and must not be
  // killed.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  close(slave_);
}

void PtyProcess::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      // The program may itself be blocked on writing; draining its output lets it get back to
      // reading.
      Pump(10);
    }
  }
}

void PtyProcess::Signal(int signal) { kill(pid_, signal); }

void PtyProcess::CloseTerminal() {
  Pump(0);
  close(master_);
  // poll ignores a negative descriptor and sleeps out its timeout, so WaitExit still works after
  // this.
  master_ = -1;
}

void PtyProcess::Resize(int columns, int rows) {
  // Output already waiting was laid out for the old size, so it goes to the screen before the
  // resize.
  Pump(0);
  screen_.Resize(columns, rows);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProcess::Pump(int timeoutMs) {
  pollfd in{master_, POLLIN, 0};
  if (poll(&in, 1, timeoutMs) <= 0) return;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

bool PtyProcess::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // The condition is tested before the clock, so even a zero timeout checks it once.
    if (std::chrono::steady_clock::now() >= end) return false;
    Pump(20);
  }
  return true;
}

bool PtyProcess::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return screen_.Dump().find(text) != std::string::npos; }, timeout);
}

void PtyProcess::Run(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) Pump(10);
}

std::optional<int> PtyProcess::WaitExit(std::chrono::milliseconds timeout) {
  int status = 0;
  bool ended = WaitFor(
      [&] {
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        reaped_ = true;
        return true;
      },
      timeout);
  // Text written just before the exit may still sit in the terminal.
  Pump(50);
  if (!ended) return std::nullopt;
  return status;
}

bool PtyProcess::WaitStopped(std::chrono::milliseconds timeout) {
  return WaitFor(
      [&] {
        int status = 0;
        return waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status);
      },
      timeout);
}

termios PtyProcess::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

PipeResult RunWithPipes(const std::vector<std::string>& arguments) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    Exec({}, arguments, {});
  }
  // While the parent holds a write end, its reads would not come to end of file.
  close(out[1]);
  close(err[1]);
  PipeResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int streams = 2;
  // Reading both pipes as data comes keeps the child from blocking on a full one. A finished
  // stream gets descriptor -1, which poll skips; five seconds without any event also end the loop.
  while (streams > 0 && poll(fds, 2, 5000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --streams;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace quill::testing
