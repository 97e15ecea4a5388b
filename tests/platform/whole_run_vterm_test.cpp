// Whole runs of the program with its page shown through the presenter on a
// terminal emulator at every wait, as the host shows it: what the terminal
// shows must be the page, cell for cell, at every moment the student can
// look at it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/presenter.h"
#include "platform/page_on_screen.h"
#include "platform/vterm_screen.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::ScreenSink;
using testing::ScriptedProgram;
using testing::VtermScreen;

// Texts that show the run reached each of its screens.
struct Milestone {
  std::string_view name;
  int row;
  int column;
  std::string_view text;  // UTF-8, as the terminal shows it
};
const std::vector<Milestone> kMilestones = {
    {"title", 4, 12, "QUILLMARK TESTER"},
    {"status line", 1, 1, "Quillmark Editor -- no errors detected."},
    {"Open pull-down", 5, 3, "\u2551  Open\u2551"},
    {"Test pull-down", 5, 9, "\u2551  Test\u2551"},
    {"Exit pull-down", 5, 14, "\u2551  Exit\u2551"},
    {"file picker", 0, 0, "Vocabulary files on disk:"},
    {"file name prompt", 0, 0, "Name of file to open or create:"},
    {"sign-in", 0, 0, "Type in your full name:"},
    {"question", 9, 3, "Q"},
    {"right verdict", 17, 25, "  CORRECT!  "},
    {"wrong verdict", 17, 25, "   WRONG!   "},
    {"rating", 10, 12, "This score qualifies you as a  SHAMEFUL WORD WIMP!"},
    {"warning", 1, 1, "Poor score indicates you should review Learn section"},
};

// Shows the program's page on an emulated terminal at every pause and every
// key read, and checks the terminal against the page each time.
class TerminalMirror {
 public:
  TerminalMirror(ScriptedPlatform& platform, ColourMode mode, bool eraseToBackground = true,
                 TerminalSize size = {})
      : platform_(platform),
        mode_(mode),
        screen_(size.columns, size.rows),
        sink_(screen_),
        presenter_(sink_, *largeFrames_, mode, size, eraseToBackground) {
    platform.onPause = [this](int ms) { Wait("pause of " + std::to_string(ms) + " ms"); };
    platform.onKeyRead = [this] { Wait("key read"); };
  }
  ~TerminalMirror() {
    platform_.onPause = nullptr;
    platform_.onKeyRead = nullptr;
  }
  TerminalMirror(const TerminalMirror&) = delete;
  TerminalMirror& operator=(const TerminalMirror&) = delete;

  // Called at every wait before the page is shown: a test's chance to
  // change the terminal then.
  std::function<void()> beforeWait;

  // The terminal changes size, as the host sees it inside a wait.
  void Resize(int columns, int rows) {
    screen_.Resize(columns, rows);
    presenter_.SetSize({columns, rows});
  }
  void Present() {
    presenter_.Present(platform_.Page(), {platform_.CursorPosition(), platform_.CursorShape()});
  }

  int waits() const { return waits_; }
  int cursorShownWaits() const { return cursorShownWaits_; }
  const std::set<std::string_view>& reached() const { return reached_; }
  const VtermScreen& screen() const { return screen_; }

 private:
  void Wait(const std::string& what) {
    if (failed_) return;
    ++waits_;
    if (beforeWait) beforeWait();
    Present();
    if (!ShowsPage({screen_.columns(), screen_.rows()})) return;
    const std::string shown = screen_.Dump();
    const std::string where = "wait " + std::to_string(waits_) + ", a " + what + ", on a terminal of " +
                              std::to_string(screen_.columns()) + "x" + std::to_string(screen_.rows()) +
                              " showing:\n" + shown;
    bool hidden = CursorHidden(platform_.CursorShape());
    std::optional<CursorPos> cursorCell;
    if (!hidden) cursorCell = platform_.CursorPosition();
    EXPECT_TRUE(testing::ScreenShowsPage(screen_, platform_.Page(), mode_, cursorCell)) << where;
    EXPECT_EQ(screen_.cursorVisible(), !hidden) << where;
    if (!hidden) {
      ++cursorShownWaits_;
      EXPECT_EQ(screen_.cursorColumn(), platform_.CursorPosition().column) << where;
      EXPECT_EQ(screen_.cursorRow(), platform_.CursorPosition().row) << where;
    }
    ExpectOutsideThePageBlank(where);
    // One wait's faults are enough to see what went wrong.
    failed_ = ::testing::Test::HasFailure();
    for (const Milestone& m : kMilestones) {
      bool reached = m.row == 0 ? shown.find(m.text) != std::string::npos
                                : screen_.Text(m.row, m.column).starts_with(m.text);
      if (reached) reached_.insert(m.name);
    }
  }

  // A terminal larger than the page shows nothing beyond it.
  void ExpectOutsideThePageBlank(const std::string& where) {
    for (int row = 1; row <= screen_.rows(); ++row) {
      int from = row <= kRows ? kColumns + 1 : 1;
      if (from > screen_.columns()) continue;
      std::string rest = screen_.Text(row, from);
      EXPECT_EQ(rest, std::string(rest.size(), ' '))
          << "row " << row << " from column " << from << ", " << where;
    }
  }

  ScriptedPlatform& platform_;
  ColourMode mode_;
  VtermScreen screen_;
  ScreenSink sink_;
  std::unique_ptr<OutputBuffer::LargeStorage> largeFrames_ = std::make_unique<OutputBuffer::LargeStorage>();
  Presenter presenter_;
  int waits_ = 0;
  int cursorShownWaits_ = 0;
  bool failed_ = false;
  std::set<std::string_view> reached_;
};

// The title, each pull-down in turn, the file picker, the sign-in, one
// right and one wrong answer, the rating with its warning, and Exit.
void ScriptWholeRun(ScriptedProgram& p) {
  constexpr std::uint8_t kRight = 0x4D;
  p.folder.Write("QUIZ.TST", testing::QuizOfAnswersOne(2));
  p.folder.Write("QUILL.SCR", "");
  p.platform.Type("\r");         // the Open pull-down
  p.platform.Extended(kRight);   // the Test pull-down
  p.platform.Extended(kRight);   // the Exit pull-down
  p.platform.Type("\x1b\x1b");   // closed, and off the bar
  p.platform.Type("\r\r");       // Open
  p.platform.Type("quiz\r");     // the file
  p.platform.Type("tt");         // Test
  p.platform.Type("ann lee\r");  // the student
  p.platform.Type("12");         // every right answer is 1: one right, one wrong
  p.platform.Type("\x1b");       // the warning for 50.00
  p.platform.Type("ee");         // Exit
}

void ExpectWholeRunShown(ScriptedProgram& p, const TerminalMirror& mirror) {
  EXPECT_EQ(p.platform.KeysLeft(), 0u);
  EXPECT_GT(mirror.waits(), 40);
  EXPECT_EQ(p.folder.Read("QUILL.SCR").size(), 62u) << "the run was scored";
  EXPECT_GT(mirror.cursorShownWaits(), 10) << "the name fields show the cursor";
  std::vector<std::string_view> missed;
  for (const Milestone& m : kMilestones)
    if (!mirror.reached().contains(m.name)) missed.push_back(m.name);
  EXPECT_TRUE(missed.empty()) << "never shown: " << ::testing::PrintToString(missed);
}

struct ModeCase {
  const char* name;
  ColourMode mode;
  std::uint8_t videoModeByte;  // the display the program finds
  bool eraseToBackground = true;
};
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class WholeRunOnATerminal : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WholeRunOnATerminal, ShowsThePageAtEveryWait) {
  ScriptedProgram p;
  p.platform.SetVideoModeByte(GetParam().videoModeByte);
  ScriptWholeRun(p);
  TerminalMirror mirror(p.platform, GetParam().mode, GetParam().eraseToBackground);
  EXPECT_EQ(p.Run(), 0);
  ExpectWholeRunShown(p, mirror);
}

INSTANTIATE_TEST_SUITE_P(AllModes, WholeRunOnATerminal,
                         ::testing::Values(ModeCase{"Standard", ColourMode::kStandard, 3},
                                           ModeCase{"TrueColour", ColourMode::kTrueColour, 3},
                                           ModeCase{"Monochrome", ColourMode::kMonochrome, 7},
                                           ModeCase{"StandardWithoutBackgroundErase", ColourMode::kStandard,
                                                    3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal grows while the file picker waits for the name, then
// shrinks below the page while the student signs in and comes back to the
// page's size: the notice is shown meanwhile and the page comes back whole.
TEST(WholeRunOnATerminal, ResizedMidRun) {
  ScriptedProgram p;
  ScriptWholeRun(p);
  TerminalMirror mirror(p.platform, ColourMode::kStandard);
  bool grown = false, shrunk = false;
  std::string notice;
  mirror.beforeWait = [&] {
    std::string shown = mirror.screen().Dump();
    if (!grown && shown.find("Name of file to open or create:") != std::string::npos) {
      mirror.Resize(100, 30);
      grown = true;
    } else if (grown && !shrunk && shown.find("Type in your full name:") != std::string::npos) {
      mirror.Resize(60, 20);
      mirror.Present();
      notice = mirror.screen().Dump();
      mirror.Resize(kColumns, kRows);
      shrunk = true;
    }
  };
  EXPECT_EQ(p.Run(), 0);
  EXPECT_TRUE(grown && shrunk);
  EXPECT_NE(notice.find("80x24"), std::string::npos) << notice;
  EXPECT_NE(notice.find("waiting"), std::string::npos) << notice;
  EXPECT_NE(notice.find("60x20"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("Type in your full name:"), std::string::npos) << notice;
  ExpectWholeRunShown(p, mirror);
}

// On a terminal of 24 rows, the most common size, the whole run is shown
// but for the page's last row (the clock and the date), nothing moved.
TEST(WholeRunOnATerminal, At80x24TheFirst24RowsAtEveryWait) {
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "erasing to the background" : "without background erase");
    ScriptedProgram p;
    ScriptWholeRun(p);
    TerminalMirror mirror(p.platform, ColourMode::kStandard, erase, {kColumns, kRows - 1});
    EXPECT_EQ(p.Run(), 0);
    ExpectWholeRunShown(p, mirror);
    EXPECT_EQ(mirror.screen().rows(), 24);
  }
}

}  // namespace
}  // namespace quill
