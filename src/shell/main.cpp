// Program entry on a POSIX host: the command line, the terminal check, then
// the program on the host platform.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host/host_platform.h"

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

// Stands in for the program while it is being written: a page of every
// character and attribute, ended by q.
class StandInProgram {
 public:
  explicit StandInProgram(quill::Platform platform) : platform_(platform) {}

  [[noreturn]] void Run() {
    quill::Display& display = platform_.display;
    display.SetTextMode(display.VideoModeByte());
    platform_.console.SetCursorShape(quill::kHiddenCursor);
    quill::TextPage& page = display.Page();
    for (int i = 0; i < 256; ++i) {
      int offset = quill::CellOffset(i % 64 + 9, i / 64 + 3);
      page[offset] = static_cast<std::uint8_t>(i);
      page[offset + 1] = 0x1F;
      offset = quill::CellOffset(i % 64 + 9, i / 64 + 9);
      page[offset] = 'A';
      page[offset + 1] = static_cast<std::uint8_t>(i);
    }
    const char* title = "QUILLMARK TESTER             v1.1";
    for (int i = 0; title[i] != '\0'; ++i)
      page[quill::CellOffset(12 + i, 1)] = static_cast<std::uint8_t>(title[i]);
    for (;;) {
      std::uint8_t key = platform_.console.ReadKey();
      if (key == 'q') platform_.process.End(0);
      int offset = quill::CellOffset(1, 20);
      page[offset] = key;
      page[offset + 1] = 0x0E;
    }
  }

 private:
  quill::Platform platform_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::puts("quillmark 1.1");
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
  auto host = std::make_unique<quill::HostPlatform>();
  StandInProgram program(host->platform());
  program.Run();
}
