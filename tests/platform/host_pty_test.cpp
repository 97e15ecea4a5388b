// The built program on a pseudo-terminal: how it starts, ends and leaves
// the terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pty_process.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using testing::PtyProcess;
using testing::SameModes;

constexpr std::string_view kTitle = "QUILLMARK TESTER";
// Shown once the title's pause is over. Tests wait for it before they send menu keys, unless the
// pause itself is under test.
constexpr std::string_view kStatus = "Quillmark Editor -- no errors detected.";

// Started, and showing its page.
struct Started {
  // EXPECT, because gtest's fatal assertions cannot be used in a constructor: a missing title is
  // recorded as a failure and the test goes on.
  explicit Started(PtyProcess::Options options = {}) : process(options) {
    EXPECT_TRUE(process.WaitForText(kTitle)) << process.screen().Dump();
  }
  PtyProcess process;
};

PtyProcess::Options WithEnvironment(std::string entry) {
  PtyProcess::Options options;
  options.environment.push_back(std::move(entry));
  return options;
}

// For a process that has ended or stopped. The modes come from the terminal itself, the other two
// from the emulated screen, so both the settings and the escape codes are covered.
void ExpectTerminalRestored(const PtyProcess& process) {
  EXPECT_TRUE(SameModes(process.Modes(), process.modesBefore())) << "terminal modes as before";
  EXPECT_FALSE(process.screen().altScreen()) << "back on the main screen";
  EXPECT_TRUE(process.screen().cursorVisible());
}

TEST(HostProgram, RunsInRawModeOnTheAlternateScreen) {
  Started started;
  termios modes = started.process.Modes();
  // With ISIG off, Ctrl-C arrives as byte 3 instead of raising SIGINT; with ICANON off, keys
  // arrive without waiting for Enter.
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  // IXON off lets Ctrl-S and Ctrl-Q through as keys, and ICRNL off keeps Enter a carriage return.
  EXPECT_EQ(modes.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_TRUE(started.process.screen().altScreen());
}

TEST(HostProgram, TitleForASecondAndAHalfThenStatusLine) {
  Started started;
  PtyProcess& process = started.process;
  // Taken after the title has been seen, so part of the pause is already gone. The lower bound of
  // 1300 ms leaves 200 ms of the 1500 for that.
  auto titleShown = std::chrono::steady_clock::now();
  ASSERT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  EXPECT_GE(std::chrono::steady_clock::now() - titleShown, 1300ms);
  EXPECT_EQ(process.screen().Dump().find(kTitle), std::string::npos) << "the title window is closed";
  EXPECT_EQ(process.screen().Text(1, 1, static_cast<int>(kStatus.size())), kStatus);
  // Status line in 1Fh: bright white on blue.
  testing::VtermScreen::Cell cell = process.screen().At(1, 1);
  // A colour is a union of an index and RGB values, so its kind has to be settled before idx is
  // read.
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.foreground) && VTERM_COLOR_IS_INDEXED(&cell.background));
  // The PC attribute holds the foreground in its low digit, Fh = 15. The background digit 1 is
  // blue, which terminals number 4, since they have the red and blue bits the other way round.
  EXPECT_EQ(cell.foreground.indexed.idx, 15);
  EXPECT_EQ(cell.background.indexed.idx, 4);
  EXPECT_FALSE(process.screen().cursorVisible());
}

TEST(HostProgram, ExitCommandEndsWith0AndRestoresTheTerminal) {
  Started started;
  PtyProcess& process = started.process;
  ASSERT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  process.Send("ee");  // Exit on the bar, then Exit in its pull-down
  std::optional<int> status = process.WaitExit();
  ASSERT_TRUE(status);
  // WEXITSTATUS means something only for a process that exited by itself, hence the fatal check
  // first.
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  ExpectTerminalRestored(process);
  EXPECT_EQ(process.screen().Dump().find(kStatus), std::string::npos) << process.screen().Dump();
}

TEST(HostProgram, ArrowsEnterAndALoneEscReachTheMenu) {
  Started started;
  PtyProcess& process = started.process;
  ASSERT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  process.Send("\r\x1b");  // open the Open pull-down, close it again
  // A lone Esc byte could still begin a longer sequence, so it becomes a key only when the
  // decoder's delay runs out. This leaves it the time.
  process.Run(200ms);
  // A zero wait only polls: no status means the program is still running.
  EXPECT_FALSE(process.WaitExit(0ms)) << "Esc closed the pull-down, nothing more";
  // The two arrows use the two forms terminals send, ESC[C in normal and ESC O C in application
  // mode. Both must count as Right to get from Open past Test to Exit.
  process.Send("\r\x1b[C\x1bOC\r");  // open it, right twice to Exit, run it
  std::optional<int> status = process.WaitExit();
  ASSERT_TRUE(status) << process.screen().Dump();
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(HostProgram, KeysTypedDuringTheTitleAreKept) {
  Started started;
  PtyProcess& process = started.process;
  auto typed = std::chrono::steady_clock::now();
  // Sent without waiting for the status line. Both keys must outlast the pause and then work the
  // menu as if typed later.
  process.Send("ee");
  std::optional<int> status = process.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_GE(std::chrono::steady_clock::now() - typed, 1300ms) << "the title's pause reads no keys";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(HostProgram, ColourModesFromTheEnvironment) {
  {
    // The same attribute 1Fh in 24-bit colour: blue is 0000AAh, and bright white has FFh in its
    // green part.
    Started started(WithEnvironment("COLORTERM=truecolor"));
    ASSERT_TRUE(started.process.WaitForText(kStatus));
    testing::VtermScreen::Cell cell = started.process.screen().At(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&cell.background));
    EXPECT_EQ(cell.background.rgb.blue, 0xAA);
    EXPECT_EQ(cell.background.rgb.red, 0);
    EXPECT_EQ(cell.foreground.rgb.green, 0xFF);
  }
  // Either setting must switch colour off. The cell then keeps the terminal's default colours, and
  // the intensity bit of the foreground digit Fh is left to show as bold.
  for (const char* mono : {"NO_COLOR=1", "TERM=vt100"}) {
    Started started(WithEnvironment(mono));
    ASSERT_TRUE(started.process.WaitForText(kStatus)) << mono;
    testing::VtermScreen::Cell cell = started.process.screen().At(1, 1);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.foreground)) << mono;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.background)) << mono;
    EXPECT_TRUE(cell.bold) << "1Fh is intense on a monochrome display; " << mono;
  }
}

// Raw mode delivers Ctrl-C as a key, so the program exits by itself with a status. A SIGINT sent
// from outside, as in the next test, has to end it by signal instead.
TEST(HostProgram, CtrlCEndsWith255AndRestoresTheTerminal) {
  Started started;
  started.process.Send("\x03");
  std::optional<int> status = started.process.WaitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 255);
  ExpectTerminalRestored(started.process);
  // ^C and a line break on the main screen (the terminal's own output
  // processing may add a carriage return).
  const std::string& output = started.process.output();
  // The last switch back to the main screen counts, and ^C must follow it directly; printed any
  // earlier, it would vanish with the alternate screen.
  std::size_t echo = output.rfind("\x1b[?1049l^C\r");
  // Fatal, since substr would throw for a position of npos.
  ASSERT_NE(echo, std::string::npos);
  // Only the end is compared: with newline translation on, "\r\n" comes out as "\r\r\n".
  EXPECT_TRUE(output.substr(echo).ends_with("\n"));
}

// The terminal must be put back and the process must still die of the very signal it was sent, so
// that its parent sees the true cause rather than an ordinary exit.
TEST(HostProgram, SignalsFromOutsideRestoreTheTerminal) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGILL, SIGUSR1, SIGALRM, SIGPIPE,
                     SIGXCPU, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(signal));
    Started started;
    started.process.Signal(signal);
    std::optional<int> status = started.process.WaitExit();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(WTERMSIG(*status), signal);
    ExpectTerminalRestored(started.process);
  }
}

// Under a file-size limit that leaves no room for the next record, of the
// score log or of the answers log, the test is refused before the sign-in
// with the message a failed write would give, and nothing is written.
TEST(HostProgram, AFileSizeLimitWithoutRoomForARecordRefusesTheTest) {
  // One whole record of 62 bytes, so another one would take the log to 124.
  const std::string earlier = testing::ScoreRecordBytes("ann lee", "QUIZ", " 50.00");
  struct Case {
    const char* what;
    // In bytes, and counted for each file separately. A file already longer may stay, but cannot
    // be written past the limit.
    long long limit;
    bool answersLog;
  };
  // A limit of 62 leaves no room and 82 only part of a record. 190 has room for the 124 bytes of
  // two score records, but an answers record takes 192, so there the second log alone must cause
  // the refusal.
  for (const Case& c : {Case{"no file may grow", 0, false}, Case{"the log's own size", 62, false},
                        Case{"20 bytes past the log", 82, false},
                        Case{"room for a score record, not for the answers", 190, true}}) {
    SCOPED_TRACE(c.what);
    testing::TempFolder folder;
    folder.Write("QUIZ.TST", testing::EntryBytes("Brief?", {"terse", "long", "wet", "kind"}, "1"));
    folder.Write("QUILL.SCR", earlier);
    // Created empty, so its first record starts at byte 0 and needs the full 192 bytes.
    if (c.answersLog) folder.Write("QUILL.ANS", "");

    PtyProcess::Options options;
    options.folder = folder.path();
    options.fileSizeLimit = c.limit;
    PtyProcess process(options);
    constexpr auto kStep = 20s;
    ASSERT_TRUE(process.WaitForText(kStatus, kStep)) << process.screen().Dump();
    process.Send("\r\rquiz\rtt");  // Open QUIZ, then Test
    ASSERT_TRUE(process.WaitForText("Drive not ready", kStep)) << process.screen().Dump();
    EXPECT_EQ(process.screen().Dump().find("Type in your full name"), std::string::npos);
    // Esc closes the message. The status line must be back before the exit keys go out, or they
    // could reach the message instead of the menu.
    process.Send("\x1b");
    ASSERT_TRUE(process.WaitForText(kStatus, kStep)) << process.screen().Dump();
    process.Send("ee");
    std::optional<int> status = process.WaitExit(kStep);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    ExpectTerminalRestored(process);
    // Compared byte for byte, so part of a record left behind would show as well.
    EXPECT_EQ(folder.Read("QUILL.SCR"), earlier);
    if (c.answersLog) {
      EXPECT_EQ(folder.Read("QUILL.ANS"), "");
    }
  }
}

// The program holds its address space for a moment as it starts; whatever
// limit it was given is in force again by the time it shows its page.
TEST(HostProgram, KeepsTheAddressSpaceLimitItWasGiven) {
  struct Case {
    const char* what;
    rlim_t soft;
    rlim_t hard;
  };
  std::vector<Case> cases = {{"no limit", RLIM_INFINITY, RLIM_INFINITY}};
#if !defined(__SANITIZE_ADDRESS__)  // its shadow memory needs the address space unlimited
  // Typed as rlim_t so that 8 * kGiB is not worked out in int, where it would overflow.
  constexpr rlim_t kGiB = rlim_t{1} << 30;
  cases.push_back({"one limit, soft and hard", 8 * kGiB, 8 * kGiB});
  // Tells apart a program that puts back both values from one that leaves the soft limit raised to
  // the hard one.
  cases.push_back({"a soft limit below the hard one", 4 * kGiB, 8 * kGiB});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyProcess::Options options;
    options.addressSpaceLimit = {c.soft, c.hard};
    // Returns once the title shows, so the limits are read after the start-up hold is over and
    // while the process still has its entry under /proc.
    Started started(options);
    std::ifstream limits("/proc/" + std::to_string(started.process.pid()) + "/limits");
    std::string line;
    // The loop needs no body: it stops with the wanted line still in line.
    while (std::getline(limits, line) && line.rfind("Max address space", 0) != 0) {
    }
    // The limit's name contains spaces, so it is cut off before the rest is split at blanks into
    // soft value, hard value and unit.
    std::istringstream fields(line.substr(std::string_view("Max address space").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    // Writes a value the way the kernel's table does: 8 GiB is 8589934592, and RLIM_INFINITY is a
    // word.
    auto shown = [](rlim_t value) { return value == RLIM_INFINITY ? "unlimited" : std::to_string(value); };
    EXPECT_EQ(soft, shown(c.soft));
    EXPECT_EQ(hard, shown(c.hard));
    started.process.Send("\x03");
    EXPECT_TRUE(started.process.WaitExit(10s));
  }
}

// The processor time the process has used so far, in milliseconds.
long CpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  // Read whole, because the command name may itself hold spaces or parentheses. Searching for the
  // last closing one finds its true end, and two characters further the state begins.
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses: state is the
  // first, user and system time the 12th and 13th, in clock ticks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  // Skips fields 1 to 11, so the next two reads take the 12th and 13th.
  for (int i = 0; i < 11; ++i) fields >> skip;
  long user = 0, system = 0;
  fields >> user >> system;
  // Multiplied before dividing to keep fractions of a second: at 100 ticks a second, 7 ticks give
  // 70 ms, where dividing first would give 0.
  return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

// More Esc bytes than the decoder holds, pasted while the title shows:
// the pause still sleeps, though an Esc is left unsettled behind the bytes
// that wait their turn.
TEST(HostProgram, EscBytesPastedDuringAPauseLeaveItIdle) {
  Started started;
  PtyProcess& process = started.process;
  // A baseline, so that the processor time of starting up is not counted.
  long before = CpuMs(process.pid());
  process.Send(std::string(2000, '\x1b'));
  // Shorter than the title's pause, so the measurement ends before the menu starts to read the
  // pasted keys.
  process.Run(1000ms);  // the title stays for a second and a half
  long used = CpuMs(process.pid()) - before;
  // A loop that kept polling instead of sleeping would use close to the full 1000 ms; 300 leaves
  // room for handling the paste on a slow machine.
  EXPECT_LT(used, 300) << "milliseconds of processor time in a second of pause";
  EXPECT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
}

TEST(HostProgram, SuspendRestoresAndContinueRepaints) {
  Started started;
  PtyProcess& process = started.process;
  ASSERT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  process.Signal(SIGTSTP);
  ASSERT_TRUE(process.WaitStopped());
  // The last bytes written before the stop may still be on their way to the emulated screen, which
  // the next checks read.
  process.Run(50ms);
  ExpectTerminalRestored(process);

  process.Signal(SIGCONT);
  // Sending SIGCONT does not wait for the program to act on it, so the switch of screens is waited
  // for, not checked at once.
  EXPECT_TRUE(process.WaitFor([&] { return process.screen().altScreen(); }));
  EXPECT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  EXPECT_EQ(process.Modes().c_lflag & (ICANON | ECHO), 0u) << "raw mode again";
}

TEST(HostProgram, ResizeShowsNoticeThenPageAgain) {
  Started started;
  PtyProcess& process = started.process;
  ASSERT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  // Too small in both directions. The notice has to name the size needed as well as the present
  // one, 60x20.
  process.Resize(60, 20);
  EXPECT_TRUE(process.WaitForText("80x24")) << process.screen().Dump();
  EXPECT_NE(process.screen().Dump().find("60x20"), std::string::npos);

  // Larger than needed, so the page must return by itself, without a key, and leave nothing of the
  // notice.
  process.Resize(100, 30);
  EXPECT_TRUE(process.WaitForText(kStatus)) << process.screen().Dump();
  EXPECT_EQ(process.screen().Dump().find("80x24"), std::string::npos) << "the notice is gone";
}

// Run on pipes, so these options must be dealt with before the program asks for a terminal;
// otherwise they would end with 1, as a plain start without one does.
TEST(HostProgram, CommandLine) {
  for (const char* version : {"--version", "-V"}) {
    testing::PipeResult run = testing::RunWithPipes({version});
    EXPECT_EQ(run.exitCode, 0) << version;
    EXPECT_EQ(run.out, "quillmark 1.1\n") << version;
  }
  for (const char* help : {"--help", "-h"}) {
    testing::PipeResult run = testing::RunWithPipes({help});
    EXPECT_EQ(run.exitCode, 0) << help;
    EXPECT_NE(run.out.find("Usage: quillmark"), std::string::npos) << help;
  }

  // Options are case-sensitive, so -v is refused although -V works, and a file name is no argument
  // either. The complaint goes to the error stream, leaving standard output empty for whoever
  // reads it through a pipe.
  for (const char* bad : {"--bogus", "file.tst", "-v"}) {
    testing::PipeResult result = testing::RunWithPipes({bad});
    EXPECT_EQ(result.exitCode, 2) << bad;
    EXPECT_NE(result.err.find("usage"), std::string::npos) << bad;
    EXPECT_EQ(result.out, "") << bad;
  }
}

TEST(HostProgram, RefusesATerminalThatCannotPlaceTheCursor) {
  for (const char* term : {"TERM=dumb", "TERM="}) {
    // Started is not used here, since it would wait for a title that must not appear.
    PtyProcess process(WithEnvironment(term));
    std::optional<int> status = process.WaitExit();
    ASSERT_TRUE(status) << term;
    ASSERT_TRUE(WIFEXITED(*status)) << term;
    EXPECT_EQ(WEXITSTATUS(*status), 1) << term;
    EXPECT_NE(process.output().find("cannot place the cursor"), std::string::npos) << process.output();
    // A terminal that cannot place the cursor may print escape codes as text, so the refusal has
    // to come before the switch to the alternate screen.
    EXPECT_EQ(process.output().find("\x1b"), std::string::npos) << "no escape codes: " << term;
  }
}

TEST(HostProgram, RefusesToRunWithoutATerminal) {
  testing::PipeResult result = testing::RunWithPipes({});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("terminal"), std::string::npos);
  // The first line break must be the last character. An empty text would pass too, as both sides
  // would then be npos, so this relies on the check above it.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace quill
