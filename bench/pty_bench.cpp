// Runs programs on an 80x25 pseudo-terminal and measures them from the
// outside, as a student's terminal sees them.
//
//   quillmark_pty_bench count [--marked] -- CMD...
//       the bytes CMD writes until it ends (between the curses replay's
//       marks with --marked)
//   quillmark_pty_bench capture QUIET-MS OUT -- CMD...
//       what CMD writes until it is quiet for QUIET-MS, saved to OUT; prints
//       its size and the page faults CMD took
//   quillmark_pty_bench startup RUNS BYTES-A BYTES-B -- CMD-A... -- CMD-B...
//       median and minimum microseconds from fork and exec to the first
//       BYTES of output (A's median, B's median, A's minimum, B's minimum),
//       RUNS runs of each, interleaved, each first in every other pair
//   quillmark_pty_bench whole-run -- CMD...
//       types the whole run, waiting for the screen to settle after each
//       key; peak resident size before the sound library is loaded and
//       over the whole run, whether it was loaded and the run ended, then
//       the process's private memory before the first tone and the most of
//       it at any key, in KiB
//   quillmark_pty_bench pss COPIES STATE -- CMD...
//       COPIES copies of CMD side by side, each brought to STATE: "menu"
//       (after the title, settled), "question" (the whole run typed up to
//       its first question) or "tone" (then answered until the sound
//       library is loaded); then the mean over the copies of their
//       proportional set size and of their private dirty pages, in KiB, and
//       how many copies reached the state; with QUILL_PSS_SMAPS=FILE set,
//       the first copy's /proc/PID/smaps is saved to FILE as measured
//   quillmark_pty_bench latency PRESSES SETUP KEY-1 KEY-2 -- CMD-A... -- CMD-B...
//       median microseconds from a key to the first byte of its screen,
//       PRESSES presses of each program in turn, KEY-1 and KEY-2 by turns;
//       SETUP is typed to A first

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "whole_run_keys.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int master = -1;
};

Child Spawn(const std::vector<char*>& command) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  Child child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child.pid == 0) {
    execvp(command[0], command.data());
    _exit(127);
  }
  return child;
}

// Reads what is there within `timeoutMs`; false at the end of output.
bool ReadSome(const Child& child, std::string& into, int timeoutMs) {
  pollfd in{child.master, POLLIN, 0};
  if (poll(&in, 1, timeoutMs) <= 0) return true;
  char buffer[65536];
  ssize_t n = read(child.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Reads until nothing comes for `quietMs`; false at the end of output.
bool Settle(const Child& child, std::string& into, int quietMs) {
  for (;;) {
    std::size_t before = into.size();
    if (!ReadSome(child, into, quietMs)) return false;
    if (into.size() == before) return true;
  }
}

int Finish(Child& child, rusage* usage = nullptr) {
  std::string rest;
  kill(child.pid, SIGKILL);
  while (ReadSome(child, rest, 50) && !rest.empty()) rest.clear();
  int status = 0;
  rusage ignored{};
  wait4(child.pid, &status, 0, usage != nullptr ? usage : &ignored);
  close(child.master);
  return status;
}

void Send(const Child& child, std::string_view bytes) {
  if (write(child.master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::perror("write");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// argv from `at`, up to the next "--" or the end.
std::vector<char*> Command(char** argv, int argc, int& at) {
  std::vector<char*> command;
  while (at < argc && std::strcmp(argv[at], "--") != 0) command.push_back(argv[at++]);
  ++at;
  command.push_back(nullptr);
  return command;
}

int Count(bool marked, std::vector<char*> command) {
  Child child = Spawn(command);
  std::string output;
  while (ReadSome(child, output, 10000)) {
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (marked) {
    std::size_t start = output.find("\x1bPquill-start\x1b\\");
    std::size_t end = output.find("\x1bPquill-end\x1b\\");
    if (start == std::string::npos || end == std::string::npos) {
      std::fputs("no marks in the output\n", stderr);
      return 1;
    }
    start += std::strlen("\x1bPquill-start\x1b\\");
    std::printf("%zu\n", end - start);
  } else {
    std::printf("%zu\n", output.size());
  }
  return 0;
}

int Capture(int quietMs, const char* out, std::vector<char*> command) {
  Child child = Spawn(command);
  std::string output;
  while (output.empty()) ReadSome(child, output, 5000);
  Settle(child, output, quietMs);
  rusage usage{};
  Finish(child, &usage);
  std::ofstream(out, std::ios::binary) << output;
  std::printf("%zu %ld\n", output.size(), usage.ru_minflt);
  return 0;
}

// Microseconds from the fork to `bytes` bytes of output.
double TimeToOutput(const std::vector<char*>& command, std::size_t bytes) {
  Clock::time_point start = Clock::now();
  Child child = Spawn(command);
  std::string output;
  while (output.size() < bytes) {
    if (!ReadSome(child, output, 5000)) break;
  }
  double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  Finish(child);
  if (output.size() < bytes) {
    std::fprintf(stderr, "%s wrote %zu bytes, not %zu\n", command[0], output.size(), bytes);
    std::exit(1);
  }
  return us;
}

// Runs of the two programs interleaved, in turn first, so that whatever
// else the machine does falls on both alike. Median and minimum of each.
int Startup(int runs, std::size_t bytesA, std::size_t bytesB, std::vector<char*> a, std::vector<char*> b) {
  std::vector<double> timesA, timesB;
  TimeToOutput(a, bytesA);  // the files in the page cache, for both
  TimeToOutput(b, bytesB);
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) {
      timesA.push_back(TimeToOutput(a, bytesA));
      timesB.push_back(TimeToOutput(b, bytesB));
    } else {
      timesB.push_back(TimeToOutput(b, bytesB));
      timesA.push_back(TimeToOutput(a, bytesA));
    }
  }
  std::printf("%.0f %.0f %.0f %.0f\n", Median(timesA), Median(timesB),
              *std::min_element(timesA.begin(), timesA.end()),
              *std::min_element(timesB.begin(), timesB.end()));
  return 0;
}

long ResidentPeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// What the process alone holds: its pages that no other process maps
// (the shared C library's are counted in the peak above, once per process).
long PrivateKiB(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  long total = 0;
  while (std::getline(rollup, line))
    if (line.starts_with("Private_")) total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
  return total;
}

bool SoundLoaded(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libasound") != std::string::npos) return true;
  return false;
}

int WholeRun(std::vector<char*> command) {
  Child child = Spawn(command);
  std::string output;
  Settle(child, output, 2500);  // the title and the menu
  long beforeTone = ResidentPeakKiB(child.pid);
  long privateBeforeTone = PrivateKiB(child.pid);
  long privateMost = privateBeforeTone;
  bool loaded = false;
  for (std::string_view key : quill::bench::WholeRunInput()) {
    if (!loaded) {
      loaded = SoundLoaded(child.pid);
      if (!loaded) {
        beforeTone = ResidentPeakKiB(child.pid);
        privateBeforeTone = PrivateKiB(child.pid);
      }
    }
    privateMost = std::max(privateMost, PrivateKiB(child.pid));
    Send(child, key);
    // An answer shows its verdict for half a second.
    if (!Settle(child, output, key == "1" ? 700 : 150)) break;
  }
  // Exit ends the program.
  while (ReadSome(child, output, 3000)) {
  }
  int status = 0;
  rusage usage{};
  wait4(child.pid, &status, 0, &usage);
  close(child.master);
  bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("%ld %ld %d %d %ld %ld\n", beforeTone, usage.ru_maxrss, loaded ? 1 : 0, ended ? 1 : 0,
              privateBeforeTone, privateMost);
  return ended ? 0 : 1;
}

// A field of /proc/PID/smaps_rollup, in KiB.
long RollupKiB(pid_t pid, std::string_view field) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line))
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return 0;
}

// Reads from all of `children` until none has written for `quietMs`.
void SettleAll(const std::vector<Child>& children, int quietMs) {
  std::vector<pollfd> fds;
  for (const Child& child : children) fds.push_back({child.master, POLLIN, 0});
  char buffer[65536];
  while (poll(fds.data(), fds.size(), quietMs) > 0) {
    for (pollfd& fd : fds) {
      if ((fd.revents & POLLIN) != 0 && read(fd.fd, buffer, sizeof buffer) <= 0) fd.fd = -1;
      if ((fd.revents & (POLLHUP | POLLERR)) != 0) fd.fd = -1;
    }
  }
}

// What a class server pays for many students: the copies' proportional set
// sizes, in which a page shared by n processes counts 1/n in each. They run
// side by side, so the pages they share are shared as on the server.
int ProportionalSets(int copies, std::string_view state, std::vector<char*> command) {
  std::vector<Child> children;
  for (int i = 0; i < copies; ++i) children.push_back(Spawn(command));
  // The title stays 1.5 s, then the menu.
  Clock::time_point started = Clock::now();
  while (Clock::now() - started < std::chrono::milliseconds(2500)) SettleAll(children, 100);
  SettleAll(children, 200);
  if (state != "menu") {
    // The keys of the whole run before its first answer.
    for (std::string_view key : quill::bench::WholeRunInput()) {
      if (key == "1") break;
      for (Child& child : children) Send(child, key);
      SettleAll(children, 100);
    }
  }
  int reached = copies;
  if (state == "tone") {
    // The order of the questions differs from copy to copy: each answers
    // until its first wrong answer has sounded.
    for (int answer = 0; answer < 20; ++answer) {
      reached = 0;
      for (Child& child : children) {
        if (SoundLoaded(child.pid)) {
          ++reached;
        } else {
          Send(child, "1");
        }
      }
      if (reached == copies) break;
      SettleAll(children, 700);
    }
  }
  SettleAll(children, 100);
  if (const char* keep = std::getenv("QUILL_PSS_SMAPS")) {
    std::ifstream smaps("/proc/" + std::to_string(children.front().pid) + "/smaps");
    std::ofstream(keep) << smaps.rdbuf();
  }
  double pss = 0;
  double dirty = 0;
  for (Child& child : children) {
    pss += static_cast<double>(RollupKiB(child.pid, "Pss"));
    dirty += static_cast<double>(RollupKiB(child.pid, "Private_Dirty"));
  }
  for (Child& child : children) Finish(child);
  std::printf("%.1f %.1f %d\n", pss / copies, dirty / copies, reached);
  return reached == copies ? 0 : 1;
}

double PressToScreen(Child& child, std::string_view key) {
  std::string output;
  Clock::time_point start = Clock::now();
  Send(child, key);
  while (output.empty()) {
    if (!ReadSome(child, output, 2000)) std::exit(1);
  }
  double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  Settle(child, output, 30);
  return us;
}

int Latency(int presses, std::string_view setup, std::string_view key1, std::string_view key2,
            std::vector<char*> a, std::vector<char*> b) {
  Child childA = Spawn(a);
  Child childB = Spawn(b);
  std::string output;
  Settle(childA, output, 2500);
  Send(childA, setup);
  Settle(childA, output, 300);
  Settle(childB, output, 100);
  std::vector<double> timesA, timesB;
  for (int press = 0; press < presses; ++press) {
    std::string_view key = press % 2 == 0 ? key1 : key2;
    timesA.push_back(PressToScreen(childA, key));
    timesB.push_back(PressToScreen(childB, key));
  }
  Finish(childA);
  Finish(childB);
  std::printf("%.1f %.1f\n", Median(timesA), Median(timesB));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (argc < 3) {
    std::fputs("usage: see the top of bench/pty_bench.cpp\n", stderr);
    return 2;
  }
  std::string_view what = argv[1];
  int at = 2;
  if (what == "count") {
    bool marked = std::strcmp(argv[at], "--marked") == 0;
    if (marked) ++at;
    ++at;  // --
    return Count(marked, Command(argv, argc, at));
  }
  if (what == "capture" && argc > 5) {
    int quiet = std::atoi(argv[2]);
    const char* out = argv[3];
    at = 5;
    return Capture(quiet, out, Command(argv, argc, at));
  }
  if (what == "startup" && argc > 6) {
    at = 6;
    std::vector<char*> a = Command(argv, argc, at);
    std::vector<char*> b = Command(argv, argc, at);
    return Startup(std::atoi(argv[2]), std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10),
                   a, b);
  }
  if (what == "whole-run") {
    at = 3;
    return WholeRun(Command(argv, argc, at));
  }
  if (what == "pss" && argc > 4) {
    at = 5;
    return ProportionalSets(std::atoi(argv[2]), argv[3], Command(argv, argc, at));
  }
  if (what == "latency" && argc > 7) {
    at = 7;
    std::vector<char*> a = Command(argv, argc, at);
    std::vector<char*> b = Command(argv, argc, at);
    return Latency(std::atoi(argv[2]), argv[3], argv[4], argv[5], a, b);
  }
  std::fputs("usage: see the top of bench/pty_bench.cpp\n", stderr);
  return 2;
}
