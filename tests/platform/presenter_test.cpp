/*
 * Presents text pages and checks both the bytes sent and what a terminal makes of them. A rig
 * joins the presenter to a sink that keeps its writes and to a terminal emulator; a present feeds
 * the new frame to the emulator, whose screen is then compared with the page. The emulator and the
 * presenter's own idea of the screen build up over successive frames, so the order of presents
 * matters and a resize has to reach both. Some tests fix exact byte strings or upper limits, so
 * that needless output fails even where the picture is right.
 */
#include "platform/host/presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/page_on_screen.h"
#include "platform/vterm_screen.h"

namespace quill {

// Googletest finds this by the namespace of its argument, so it stands in quill itself and not in
// the unnamed namespace below; failures then name the mode.
void PrintTo(ColourMode mode, std::ostream* out) {
  *out << (mode == ColourMode::kStandard     ? "standard"
           : mode == ColourMode::kTrueColour ? "truecolour"
                                             : "mono");
}

namespace {

using testing::VtermScreen;

// Keeps each write as a string of its own, so that writes can be counted as well as read. The
// bytes are copied, because a span does not own them.
class CaptureSink final : public OutputSink {
 public:
  void Write(std::span<const char> bytes) override { writes.emplace_back(bytes.begin(), bytes.end()); }
  std::vector<std::string> writes;
};

// Every character and every attribute: character k & FFh, attribute
// k * 11 mod 256 over the 2000 cells.
TextPage EverythingPage() {
  TextPage page{};
  for (int k = 0; k < kRows * kColumns; ++k) {
    page[2 * k] = static_cast<std::uint8_t>(k & 0xFF);
    // As 11 is odd, 256 cells in a row take 256 different attributes. Adding k >> 8 shifts the
    // pairing in the next block: character 0 has attribute 0 in cell 0 and attribute 1 in cell
    // 256.
    page[2 * k + 1] = static_cast<std::uint8_t>((k * 11 + (k >> 8)) & 0xFF);
  }
  return page;
}

TextPage BlankPage(std::uint8_t attribute) {
  TextPage page{};
  for (int i = 0; i < kPageBytes; i += 2) {
    page[i] = ' ';
    page[i + 1] = attribute;
  }
  return page;
}

// One presenter with its sink and emulated terminal. Compare the screen only after Present, which
// also notes where the visible cursor is.
struct Rig {
  explicit Rig(ColourMode mode, TerminalSize size = {}, bool eraseToBackground = true)
      : mode(mode), screen(size.columns, size.rows) {
    presenter = std::make_unique<Presenter>(sink, *largeFrames, mode, size, eraseToBackground);
  }
  // Presents and feeds the frame written, if any, to the screen.
  std::string Present(const TextPage& page, CursorState cursor = {{1, 1}, kHiddenCursor}) {
    std::size_t before = sink.writes.size();
    presenter->Present(page, cursor);
    // Noted even when no bytes are sent, since the cursor's cell is compared more strictly than
    // other blanks and must be that of the latest call.
    cursorCell.reset();
    if (!CursorHidden(cursor.shape)) cursorCell = cursor.position;
    EXPECT_LE(sink.writes.size(), before + 1) << "one write per present";
    if (sink.writes.size() == before) return {};
    const std::string& frame = sink.writes.back();
    bool opens = frame.starts_with("\x1b[?2026h");
    // Both markers or neither: a terminal left inside an open update could hold back its picture.
    EXPECT_EQ(opens, frame.ends_with("\x1b[?2026l")) << "a synchronized update is closed";
    if (!opens) {
      EXPECT_LE(frame.size(), Presenter::kTearBytes) << "a large frame is a synchronized update";
      EXPECT_EQ(frame.find("\x1b[?2026"), std::string::npos);
    }
    screen.Feed(frame);
    return frame;
  }
  // Both sides have to agree on the size, or the presenter would address cells that the emulator
  // does not have.
  void Resize(int columns, int rows) {
    screen.Resize(columns, rows);
    presenter->SetSize({columns, rows});
  }
  // Every cell of the page's area on the screen against `page`.
  void ExpectShows(const TextPage& page) {
    EXPECT_TRUE(testing::ScreenShowsPage(screen, page, mode, cursorCell));
  }

  ColourMode mode;
  CaptureSink sink;
  std::unique_ptr<OutputBuffer::LargeStorage> largeFrames = std::make_unique<OutputBuffer::LargeStorage>();
  // Declared after the sink and the large storage it is given, so it is destroyed before them.
  std::unique_ptr<Presenter> presenter;
  VtermScreen screen;
  std::optional<CursorPos> cursorCell;
};

class PresenterModes : public ::testing::TestWithParam<ColourMode> {};

TEST_P(PresenterModes, ShowsEveryCharacterAndAttribute) {
  Rig rig(GetParam());
  TextPage page = EverythingPage();
  rig.Present(page);
  rig.ExpectShows(page);
}

TEST_P(PresenterModes, IncrementalPresentsSendOnlyChangesAndStayExact) {
  for (bool eraseToBackground : {true, false}) {
    SCOPED_TRACE(eraseToBackground ? "erasing to the background" : "without erasing to the background");
    Rig rig(GetParam(), {}, eraseToBackground);
    TextPage page = EverythingPage();
    rig.Present(page);
    EXPECT_EQ(rig.Present(page), "") << "nothing changed, nothing written";

    // A fixed seed gives the same pages on each run, so a failing round can be repeated.
    std::mt19937 random(437);
    for (int round = 0; round < 60; ++round) {
      // Clusters of changed cells with small gaps, and a few far apart;
      // every third round also a run of blanks, some of them to the end of
      // a row, as windows open and close.
      int changes = 1 + static_cast<int>(random() % 12);
      int cell = static_cast<int>(random() % 2000);
      for (int i = 0; i < changes; ++i) {
        // Two steps in three go 1 to 4 cells on, the third 1 to 300, and the remainder wraps past
        // the last cell to the first.
        cell = (cell + 1 + static_cast<int>(random() % (i % 3 == 2 ? 300 : 4))) % 2000;
        page[2 * cell] = static_cast<std::uint8_t>(random());
        // One time in three the attribute of the cell before is copied, so that runs of one style
        // occur; adding 1999 instead of taking away 1 keeps cell 0 in range, its neighbour being
        // cell 1999.
        page[2 * cell + 1] =
            static_cast<std::uint8_t>(random() % 3 == 0 ? page[2 * ((cell + 1999) % 2000) + 1] : random());
      }
      int blanks = 0;
      if (round % 3 == 0) {
        int start = static_cast<int>(random() % 2000);
        // Two to 91 blanks, cut off at the end of the page: from cell 1990 at most ten fit.
        blanks = std::min(2 + static_cast<int>(random() % 90), 2000 - start);
        auto attribute = static_cast<std::uint8_t>(random());
        for (int k = start; k < start + blanks; ++k) {
          // Character 0 looks the same as a space, so a run of blanks has to cope with a mixture
          // of both.
          page[2 * k] = random() % 4 == 0 ? 0 : ' ';
          // Now and then another foreground on the same background.
          page[2 * k + 1] = random() % 5 == 0
                                ? static_cast<std::uint8_t>((attribute & 0xF0) | (random() & 0x0F))
                                : attribute;
        }
      }
      std::string frame = rig.Present(page);
      // Ties the output to the amount of change: twelve changed cells and no blanks must stay
      // under 520 bytes, far less than a redraw of 2000 cells.
      EXPECT_LT(frame.size(), 40u * changes + 40 + 2u * blanks) << "round " << round;
      rig.ExpectShows(page);
      // The rounds build on one another, so the first failure ends the test before it floods the
      // log.
      if (HasFailure()) return;
    }
  }
}

TEST_P(PresenterModes, ResizeRedrawsAndTooSmallTerminalGetsNotice) {
  Rig rig(GetParam());
  TextPage page = EverythingPage();
  rig.Present(page);

  rig.Resize(100, 30);
  rig.Present(page);
  rig.ExpectShows(page);
  EXPECT_EQ(rig.screen.Text(10, 81), std::string(20, ' ')) << "outside the page stays blank";
  EXPECT_EQ(rig.screen.Text(28), std::string(100, ' '));

  rig.Resize(60, 20);
  // The notice must name both the size needed and the size found, and hide the cursor.
  std::string notice = rig.Present(page);
  std::string shown = rig.screen.Dump();
  EXPECT_NE(shown.find("80x24"), std::string::npos) << shown;
  EXPECT_NE(shown.find("60x20"), std::string::npos) << shown;
  EXPECT_FALSE(rig.screen.cursorVisible());
  EXPECT_EQ(rig.Present(page), "") << "the notice is drawn once";

  // The notice has overwritten the page, so the unchanged page must be drawn again in full.
  rig.Resize(80, 25);
  rig.Present(page);
  rig.ExpectShows(page);

  // One row short, the page is shown without its last row; any less and
  // the notice comes back.
  rig.Resize(80, 24);
  rig.Present(page);
  rig.ExpectShows(page);
  // One column too few and one row too few, each with room to spare in the other direction.
  for (TerminalSize small : {TerminalSize{79, 24}, TerminalSize{120, 23}}) {
    rig.Resize(small.columns, small.rows);
    rig.Present(page);
    EXPECT_NE(rig.screen.Dump().find("80x24 or more"), std::string::npos) << rig.screen.Dump();
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, PresenterModes,
                         ::testing::Values(ColourMode::kStandard, ColourMode::kTrueColour,
                                           ColourMode::kMonochrome),
                         [](const auto& info) {
                           // Googletest allows only letters, digits and underscores in these
                           // names.
                           switch (info.param) {
                             case ColourMode::kStandard: return std::string("Standard");
                             case ColourMode::kTrueColour: return std::string("TrueColour");
                             default: return std::string("Monochrome");
                           }
                         });

TEST(Presenter, NoticeFitsTinyTerminals) {
  // Nothing may run past the last row: the screen would scroll the notice's
  // start away.
  const std::string start = "Quillmark needs a terminal";
  for (auto [columns, rows] : {std::pair{1, 1}, std::pair{10, 3}, std::pair{79, 25}, std::pair{200, 23}}) {
    Rig rig(ColourMode::kStandard, {columns, rows});
    rig.Present(EverythingPage());
    // As much of the sentence as the first row holds; a single column shows just "Q".
    std::string want = start.substr(0, std::min<std::size_t>(columns, start.size()));
    // Ten columns would hold the word and the space after it; only the nine letters are compared.
    if (columns == 10) want = "Quillmark";
    EXPECT_EQ(rig.screen.Text(1, 1, static_cast<int>(want.size())), want) << columns << "x" << rows;
    // A word from further on in the notice shows that the rest has not been cut off where there is
    // width for it.
    if (columns >= 20) {
      EXPECT_NE(rig.screen.Dump().find("larger"), std::string::npos) << rig.screen.Dump();
    }
  }
}

TEST(Presenter, ClearsInThePagesBackgroundAndSendsStyleOnlyWhenItChanges) {
  Rig rig(ColourMode::kStandard);
  TextPage page = BlankPage(0x1F);
  // The background is set before the clear, because the erase fills the screen with the current
  // one. Page colour 1, blue, is 4 to the terminal, hence 44.
  EXPECT_EQ(rig.Present(page), "\x1b[?2026h\x1b[?25l\x1b[0m\x1b[44m\x1b[H\x1b[2J\x1b[?2026l")
      << "a page of one colour is one clear";
  rig.ExpectShows(page);

  page[CellOffset(40, 12)] = 'X';
  // Only the foreground is sent, 97 for bright white: the blue background still holds from the
  // frame before.
  EXPECT_EQ(rig.Present(page), "\x1b[12;40H\x1b[97mX") << "no reset, no markers on a small frame";
  page[CellOffset(41, 12)] = 'Y';
  // After the X the terminal's cursor and style are already right for the next cell, so one byte
  // is enough.
  EXPECT_EQ(rig.Present(page), "Y");
}

TEST(Presenter, TypingAtTheCursorSendsNoSequences) {
  Rig rig(ColourMode::kStandard);
  TextPage page = BlankPage(0x1F);
  rig.Present(page, {{10, 5}, kUnderlineCursor});
  for (int column = 10; column < 20; ++column) {
    page[CellOffset(column, 5)] = 'a';
    // The cursor wanted is the cell after the letter, where printing the letter leaves the
    // terminal's cursor anyway. Any escape sequence here would be sent again for each key typed.
    std::string frame = rig.Present(page, {{column + 1, 5}, kUnderlineCursor});
    EXPECT_EQ(frame.find('\x1b'), std::string::npos) << ::testing::PrintToString(frame);
    EXPECT_LE(frame.size(), 3u);
  }
  rig.ExpectShows(page);
}

TEST(Presenter, ALargeChangeIsOneSynchronizedUpdateWithTheCursorHidden) {
  Rig rig(ColourMode::kStandard);
  rig.Present(BlankPage(0x07), {{3, 3}, kUnderlineCursor});
  std::string frame = rig.Present(EverythingPage(), {{3, 3}, kUnderlineCursor});
  // The cursor is hidden only inside the update and shown again before it closes, so it is not
  // seen running over the page.
  EXPECT_TRUE(frame.starts_with("\x1b[?2026h\x1b[?25l"));
  EXPECT_TRUE(frame.ends_with("\x1b[?25h\x1b[?2026l"));
  EXPECT_TRUE(rig.screen.cursorVisible());
  rig.ExpectShows(EverythingPage());
}

// The cell under a visible cursor shows its own foreground, even where
// only the foreground of its blank changed.
TEST(Presenter, TheBlankUnderTheCursorKeepsItsForeground) {
  for (ColourMode mode : {ColourMode::kStandard, ColourMode::kMonochrome}) {
    Rig rig(mode);
    TextPage page = BlankPage(0x17);
    rig.Present(page);
    // From 17h to 1Eh the background stays the same and only the foreground changes, in monochrome
    // only the bold bit, so blanks look as before.
    for (int column = 20; column <= 30; ++column) page[CellOffset(column, 5) + 1] = 0x1E;
    EXPECT_EQ(rig.Present(page), "") << "no blank looks any different";
    // Column 25 lies within the changed cells. The skipped foreground becomes visible under the
    // cursor, so it has to be sent now although the page is the same as last time.
    rig.Present(page, {{25, 5}, kUnderlineCursor});
    rig.ExpectShows(page);
  }
}

// Runs of blanks, one to the end of its row and one between glyphs, on
// terminals that do and do not erase to the current background, of the
// page's width and wider.
TEST(Presenter, BlankRunsAreErasedWhereThatIsSafe) {
  struct Case {
    const char* name;
    ColourMode mode;
    TerminalSize size;
    bool eraseToBackground;
    // Whether the frame should hold an erase to the end of the line and an erase of a counted
    // number of cells.
    bool eraseLine, eraseCharacters;
    std::size_t mostBytes;
  };
  // On a wider terminal an erase to the end of the line would also colour the columns beyond the
  // page, so in colour only the counted erase is allowed; in monochrome the background is the
  // default one and does no harm. The runs have 76 and 56 blanks, so 60 bytes cannot hold them
  // written out, while 200 can.
  const Case cases[] = {
      {"colour, page-wide", ColourMode::kStandard, {80, 25}, true, true, true, 60},
      {"colour, wider", ColourMode::kStandard, {100, 30}, true, false, true, 60},
      {"colour, no erase", ColourMode::kStandard, {80, 25}, false, false, false, 200},
      {"monochrome, wider", ColourMode::kMonochrome, {100, 30}, true, true, true, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.mode, c.size, c.eraseToBackground);
    TextPage page = EverythingPage();
    rig.Present(page);
    for (int column = 5; column <= kColumns; ++column) {
      page[CellOffset(column, 10)] = ' ';
      page[CellOffset(column, 10) + 1] = 0x07;
    }
    for (int column = 5; column <= 60; ++column) {
      page[CellOffset(column, 12)] = ' ';
      // The foreground differs from cell to cell but the background is 2 throughout, so the run
      // can still be erased in one go.
      page[CellOffset(column, 12) + 1] = static_cast<std::uint8_t>(0x20 | (column & 0x0F));
    }
    std::string frame = rig.Present(page);
    EXPECT_LE(frame.size(), c.mostBytes) << ::testing::PrintToString(frame);
    EXPECT_EQ(frame.find("\x1b[K") != std::string::npos, c.eraseLine) << ::testing::PrintToString(frame);
    // The changed cells are all blank, so an X in the frame can only end an erase sequence and is
    // not a glyph.
    EXPECT_EQ(frame.find("X") != std::string::npos, c.eraseCharacters) << ::testing::PrintToString(frame);
    rig.ExpectShows(page);
    // Does nothing at 80 columns; on wider terminals it catches an erase that ran past the page.
    for (int column = kColumns + 1; column <= c.size.columns; ++column) {
      VtermScreen::Cell cell = rig.screen.At(column, 10);
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.background)) << "beyond the page, column " << column;
    }
  }
}

TEST(Presenter, CursorFollowsShapeAndPosition) {
  Rig rig(ColourMode::kStandard);
  TextPage page = BlankPage(0x07);
  // Shape 0607h must come out as an underline, and 0007h below as a block.
  rig.Present(page, {{12, 12}, 0x0607});
  EXPECT_TRUE(rig.screen.cursorVisible());
  EXPECT_EQ(rig.screen.cursorColumn(), 12);
  EXPECT_EQ(rig.screen.cursorRow(), 12);
  EXPECT_EQ(rig.screen.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);

  rig.Present(page, {{80, 25}, 0x0007});
  EXPECT_EQ(rig.screen.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(rig.screen.cursorColumn(), 80);
  EXPECT_EQ(rig.screen.cursorRow(), 25);

  // Drawing leaves the cursor where the program put it.
  page[CellOffset(1, 1)] = 'Z';
  // Drawing the Z takes the terminal's cursor to the first row, so the frame has to bring it back
  // although the wanted position is unchanged.
  rig.Present(page, {{80, 25}, 0x0007});
  EXPECT_EQ(rig.screen.cursorColumn(), 80);
  EXPECT_EQ(rig.screen.cursorRow(), 25);
  EXPECT_TRUE(rig.screen.cursorVisible());

  rig.Present(page, {{80, 25}, kHiddenCursor});
  EXPECT_FALSE(rig.screen.cursorVisible());
  EXPECT_EQ(rig.Present(page, {{3, 3}, kHiddenCursor}), "") << "a hidden cursor's moves are not sent";
}

TEST(Presenter, LastCellOfAnExactSizeTerminalDoesNotScroll) {
  Rig rig(ColourMode::kStandard);
  // Even with autowrap on, as a terminal may have it.
  rig.screen.Feed("\x1b[?7h");
  TextPage page = EverythingPage();
  rig.Present(page);
  // With autowrap on, anything printed after the last cell would scroll the page up a row.
  // Changing the first cell in the same frame makes the presenter handle both corners, and the
  // full comparison would show a page that had moved.
  page[CellOffset(80, 25)] = 'E';
  page[CellOffset(1, 1)] = 'S';
  rig.Present(page);
  rig.ExpectShows(page);
}

}  // namespace
}  // namespace quill
