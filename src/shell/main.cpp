// Program entry on a POSIX host: the command line, the terminal check, then
// the program on the host platform.

#include <malloc.h>
#include <sys/auxv.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "common/version.h"
#include "platform/host/fd_output.h"
#include "platform/host/group_privilege.h"
#include "platform/host/host_platform.h"
#include "platform/host/host_speaker.h"
#include "shell/command_line.h"
#include "shell/program.h"

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build's leak check stops the process's threads through
// ptrace, which the kernel refuses for a set-group-ID process; there it
// would end every run with an error of its own, so it is left out.
extern "C" const char* __lsan_default_options() { return getauxval(AT_SECURE) != 0 ? "detect_leaks=0" : ""; }
#endif

// On x86-64 the one object goes into the section of large zeroed data,
// which the linker lays out after all other static data: the few bytes of
// the C library's and the C++ runtime's own then share the page that the
// program's initialised data ends on, instead of a page of their own past
// the object, and the object's first bytes (the start of the frame buffer)
// lie on that page too.
#if defined(__x86_64__) && defined(__ELF__)
#define QUILL_LAID_OUT_LAST [[gnu::section(".lbss")]]
#else
#define QUILL_LAID_OUT_LAST
#endif

namespace {

// One object in static storage for the rest of the process, never
// destroyed: the process ends with std::exit from within it, with the
// terminal already put back. In static storage its tables, sized for the
// largest test, are zero pages until first written, so a copy of the
// program holds only the pages it has used.
template <typename T>
union Lasting {
  template <typename... Args>
  explicit Lasting(Args&&... args) : object(std::forward<Args>(args)...) {}
  ~Lasting() {}
  T object;
};

// The host platform and the program on it, in this order in one object,
// so that their state lies as they arrange it (see HostPlatform and
// Program): the frame buffer first, then the state that every copy writes,
// then the tables written only as they fill.
struct Running {
  Running(const quill::GroupPrivilege& privilege, quill::Speaker* speaker, quill::RunKind kind)
      : host(privilege, speaker), program(host.platform(), kind) {}
  quill::HostPlatform host;
  quill::Program program;
};

// Before the C++ runtime's own start-up, which takes its emergency
// exception pool (72 KiB, a size this compiler's runtime does not let one
// choose) from the heap: a block that large then gets a mapping of its
// own, of which only the first page is ever written, and the small blocks
// that last stay in the heap's first page with the allocator's own table,
// instead of on pages of their own past the pool. For that the heap grows
// by no more than it needs (else the pool would fit in what the
// allocator's first growth leaves over). Blocks of 64 KiB and more are
// mapped for the rest of the run, and given back when freed.
__attribute__((constructor(101))) void MapLargeBlocks() {
  mallopt(M_TOP_PAD, 0);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}

}  // namespace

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
  using Action = quill::CommandLine::Action;
  const quill::CommandLine line = quill::ReadCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0))),
      std::getenv("QUILLMARK_MODE"));
  switch (line.action) {
    case Action::kHelp: std::fwrite(quill::kUsageText.data(), 1, quill::kUsageText.size(), stdout); return 0;
    case Action::kVersion: std::puts("quillmark " QUILL_VERSION); return 0;
    case Action::kUnknownArgument:
      std::fprintf(stderr,
                   "quillmark: unknown argument '%.*s'; usage: quillmark [--practice] | --help | --version\n",
                   static_cast<int>(line.unknown.size()), line.unknown.data());
      return 2;
    case Action::kUnknownMode:
      std::fprintf(stderr, "quillmark: QUILLMARK_MODE is '%.*s'; it takes practice or test\n",
                   static_cast<int>(line.unknown.size()), line.unknown.data());
      return 2;
    case Action::kRun: break;
  }
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("quillmark: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  if (!quill::TerminalPlacesCursor()) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "quillmark: this terminal (TERM=%s) cannot place the cursor, which the full-screen page "
                 "needs; run it in a terminal such as xterm\n",
                 term != nullptr && *term != '\0' ? term : "unset");
    return 1;
  }
  // The C library reads the time zone once, at the clock's first use, and
  // keeps a little of it on the heap: read here, before the allocations
  // that last, the buffer it reads through is freed at the heap's top.
  tzset();
  // The speaker comes first: whatever a sound library says on its way up
  // lands on the main screen, not over the page. A privileged program rings
  // the bell alone: a sound library reads the caller's own configuration,
  // which may load code of the caller's choosing.
  std::unique_ptr<quill::Speaker> speaker;
  if (!privilege.secure())
    speaker = quill::MakeHostSpeaker([] { quill::WriteAll(STDOUT_FILENO, std::string_view("\a")); });
  QUILL_LAID_OUT_LAST static Lasting<Running> running(
      privilege, speaker.get(), line.practice ? quill::RunKind::kPractice : quill::RunKind::kTest);
  // Start-up is over: the heap's free pages go back to the system, and
  // every copy keeps only the few it still uses.
  malloc_trim(0);
  running.object.program.Run();
}
