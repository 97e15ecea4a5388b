// Program entry on a POSIX host: the command line, the terminal check, then
// the program on the host platform.

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/version.h"
#include "platform/host/fd_output.h"
#include "platform/host/group_privilege.h"
#include "platform/host/host_platform.h"
#include "platform/host/host_speaker.h"
#include "shell/program.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillmark [--help | --version]\n"
    "\n"
    "A multiple-choice vocabulary tester for the terminal. It takes the test\n"
    "files (*.TST) and the score log (QUILL.SCR) from the current folder.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: COLORTERM=truecolor for the exact PC colours, NO_COLOR=1 for\n"
    "the monochrome look, ESCDELAY=ms for the Esc key's delay (at most 50).\n";

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build's leak check stops the process's threads through
// ptrace, which the kernel refuses for a set-group-ID process; there it
// would end every run with an error of its own, so it is left out.
extern "C" const char* __lsan_default_options() { return getauxval(AT_SECURE) != 0 ? "detect_leaks=0" : ""; }
#endif

int main(int argc, char** argv) {
  // Installed set-group-ID for a class, the program works with its caller's
  // own group and takes up the install's only to open its files.
  const quill::GroupPrivilege privilege = quill::GroupPrivilege::OfProcess();
  privilege.Drop();
  if (privilege.secure() && geteuid() != getuid()) {
    std::fputs("quillmark: refusing to run set-user-ID; install it set-group-ID to the class group\n",
               stderr);
    return 1;
  }
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("quillmark " QUILL_VERSION);
      return 0;
    }
    std::fprintf(stderr, "quillmark: unknown argument '%s'; usage: quillmark [--help | --version]\n",
                 argv[1]);
    return 2;
  }
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("quillmark: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  // The speaker comes first: whatever a sound library says on its way up
  // lands on the main screen, not over the page. A privileged program rings
  // the bell alone: a sound library reads the caller's own configuration,
  // which may load code of the caller's choosing.
  std::unique_ptr<quill::Speaker> speaker;
  if (!privilege.secure())
    speaker = quill::MakeHostSpeaker([] { quill::WriteAll(STDOUT_FILENO, std::string_view("\a")); });
  auto host = std::make_unique<quill::HostPlatform>(privilege, speaker.get());
  quill::Program program(host->platform());
  program.Run();
}
