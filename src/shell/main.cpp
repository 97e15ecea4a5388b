// Program entry on a POSIX host: the command line, the terminal check, then
// the program on the host platform.

#include <malloc.h>
#include <sys/auxv.h>
#include <sys/resource.h>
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
// the object, and the object's first bytes (the frame buffer's own and the
// presenter's state) lie on that page too.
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
// Program): the state that every copy writes first, on the page that the
// program's own static data ends on, then the tables written only as they
// fill, and the storage that only a large frame ever writes last.
struct Running {
  Running(const quill::GroupPrivilege& privilege, quill::Speaker* speaker, quill::RunKind kind)
      : host(privilege, largeFrames, speaker), program(host.platform(), kind) {}
  quill::HostPlatform host;
  quill::Program program;
  quill::OutputBuffer::LargeStorage largeFrames;  // left as static storage has it: zero pages
};

// Before the C++ runtime's own start-up. Blocks of 64 KiB and more are
// mapped for the rest of the run, and given back when freed, and the heap
// grows by no more than it needs: the small blocks that last then share the
// heap's first page with the allocator's own table.
//
// The runtime takes an emergency pool for exceptions (72 KiB) from the heap
// as it starts, for throwing when the heap is exhausted; this compiler's
// runtime has no way to size it, and its first page costs every copy a page
// of its own. It goes without the pool when that allocation fails, so the
// runtime starts with the address space held at what is already mapped, and
// main gives the limit back at once. Only where the limit's two values are
// one (as they are unless a soft limit was set): main then knows it was held
// by a soft limit of 0 below the hard one, and what to give back. An
// exception thrown with no memory to be had then ends the program, as the
// exhausted pool would have.
__attribute__((constructor(101))) void StartRuntimeSmall() {
  mallopt(M_TOP_PAD, 0);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#if defined(QUILL_RUNTIME_LINKED_IN)  // else the runtime has started before this
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur == space.rlim_max && space.rlim_max != 0) {
    space.rlim_cur = 0;
    setrlimit(RLIMIT_AS, &space);
  }
#endif
}

void EndRuntimeStart() {
#if defined(QUILL_RUNTIME_LINKED_IN)
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur == 0 && space.rlim_max != 0) {
    space.rlim_cur = space.rlim_max;
    setrlimit(RLIMIT_AS, &space);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  EndRuntimeStart();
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
