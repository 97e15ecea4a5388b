#include "platform/host/presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/page_on_screen.h"
#include "platform/vterm_screen.h"

namespace quill {

void PrintTo(ColourMode mode, std::ostream* out) {
  *out << (mode == ColourMode::kStandard     ? "standard"
           : mode == ColourMode::kTrueColour ? "truecolour"
                                             : "mono");
}

namespace {

using testing::VtermScreen;

class CaptureSink final : public OutputSink {
 public:
  void Write(std::span<const char> bytes) override { writes.emplace_back(bytes.begin(), bytes.end()); }
  std::vector<std::string> writes;
};

// Checks every cell of the page's area on `screen` against `page`.
void ExpectShows(const VtermScreen& screen, const TextPage& page, ColourMode mode) {
  EXPECT_TRUE(testing::ScreenShowsPage(screen, page, mode));
}

// Every character and every attribute: character k & FFh, attribute
// k * 11 mod 256 over the 2000 cells.
TextPage EverythingPage() {
  TextPage page{};
  for (int k = 0; k < kRows * kColumns; ++k) {
    page[2 * k] = static_cast<std::uint8_t>(k & 0xFF);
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

struct Rig {
  explicit Rig(ColourMode mode, TerminalSize size = {}) : screen(size.columns, size.rows) {
    presenter = std::make_unique<Presenter>(sink, mode, size);
  }
  // Presents and feeds the frame written, if any, to the screen.
  std::string Present(const TextPage& page, CursorState cursor = {{1, 1}, kHiddenCursor}) {
    std::size_t before = sink.writes.size();
    presenter->Present(page, cursor);
    EXPECT_LE(sink.writes.size(), before + 1) << "one write per present";
    if (sink.writes.size() == before) return {};
    const std::string& frame = sink.writes.back();
    EXPECT_TRUE(frame.starts_with("\x1b[?2026h")) << "frame opens a synchronized update";
    EXPECT_TRUE(frame.ends_with("\x1b[?2026l")) << "frame closes the synchronized update";
    screen.Feed(frame);
    return frame;
  }
  void Resize(int columns, int rows) {
    screen.Resize(columns, rows);
    presenter->SetSize({columns, rows});
  }

  CaptureSink sink;
  std::unique_ptr<Presenter> presenter;
  VtermScreen screen;
};

class PresenterModes : public ::testing::TestWithParam<ColourMode> {};

TEST_P(PresenterModes, ShowsEveryCharacterAndAttribute) {
  Rig rig(GetParam());
  TextPage page = EverythingPage();
  rig.Present(page);
  ExpectShows(rig.screen, page, GetParam());
}

TEST_P(PresenterModes, IncrementalPresentsSendOnlyChangesAndStayExact) {
  Rig rig(GetParam());
  TextPage page = EverythingPage();
  rig.Present(page);
  EXPECT_EQ(rig.Present(page), "") << "nothing changed, nothing written";

  std::mt19937 random(437);
  for (int round = 0; round < 40; ++round) {
    // Clusters of changed cells with small gaps, and a few far apart.
    int changes = 1 + static_cast<int>(random() % 12);
    int cell = static_cast<int>(random() % 2000);
    for (int i = 0; i < changes; ++i) {
      cell = (cell + 1 + static_cast<int>(random() % (i % 3 == 2 ? 300 : 4))) % 2000;
      page[2 * cell] = static_cast<std::uint8_t>(random());
      page[2 * cell + 1] =
          static_cast<std::uint8_t>(random() % 3 == 0 ? page[2 * ((cell + 1999) % 2000) + 1] : random());
    }
    std::string frame = rig.Present(page);
    EXPECT_LT(frame.size(), 40u * changes + 40) << "round " << round;
    ExpectShows(rig.screen, page, GetParam());
    if (HasFailure()) return;
  }
}

TEST_P(PresenterModes, ResizeRedrawsAndTooSmallTerminalGetsNotice) {
  Rig rig(GetParam());
  TextPage page = EverythingPage();
  rig.Present(page);

  rig.Resize(100, 30);
  rig.Present(page);
  ExpectShows(rig.screen, page, GetParam());
  EXPECT_EQ(rig.screen.Text(10, 81), std::string(20, ' ')) << "outside the page stays blank";
  EXPECT_EQ(rig.screen.Text(28), std::string(100, ' '));

  rig.Resize(60, 20);
  std::string notice = rig.Present(page);
  std::string shown = rig.screen.Dump();
  EXPECT_NE(shown.find("80x25"), std::string::npos) << shown;
  EXPECT_NE(shown.find("60x20"), std::string::npos) << shown;
  EXPECT_FALSE(rig.screen.cursorVisible());
  EXPECT_EQ(rig.Present(page), "") << "the notice is drawn once";

  rig.Resize(80, 25);
  rig.Present(page);
  ExpectShows(rig.screen, page, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllModes, PresenterModes,
                         ::testing::Values(ColourMode::kStandard, ColourMode::kTrueColour,
                                           ColourMode::kMonochrome),
                         [](const auto& info) {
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
  for (auto [columns, rows] : {std::pair{1, 1}, std::pair{10, 3}, std::pair{79, 25}, std::pair{200, 24}}) {
    Rig rig(ColourMode::kStandard, {columns, rows});
    rig.Present(EverythingPage());
    std::string want = start.substr(0, std::min<std::size_t>(columns, start.size()));
    if (columns == 10) want = "Quillmark";
    EXPECT_EQ(rig.screen.Text(1, 1, static_cast<int>(want.size())), want) << columns << "x" << rows;
    if (columns >= 20) {
      EXPECT_NE(rig.screen.Dump().find("larger"), std::string::npos) << rig.screen.Dump();
    }
  }
}

TEST(Presenter, SendsStyleOnlyWhenItChangesAndResetsOnce) {
  Rig rig(ColourMode::kStandard);
  TextPage page = BlankPage(0x1F);
  std::string frame = rig.Present(page);
  // One colour set for the whole page, one reset at the end.
  std::size_t styles = 0;
  for (std::size_t at = frame.find("m"); at != std::string::npos; at = frame.find("m", at + 1)) ++styles;
  EXPECT_EQ(styles, 3u) << "reset before clearing, one colour, one reset";
  EXPECT_TRUE(frame.ends_with("\x1b[0m\x1b[?2026l"));

  page[CellOffset(40, 12)] = 'X';
  frame = rig.Present(page);
  EXPECT_EQ(frame, "\x1b[?2026h\x1b[12;40H\x1b[97;44mX\x1b[0m\x1b[?2026l");
}

TEST(Presenter, CursorFollowsShapeAndPosition) {
  Rig rig(ColourMode::kStandard);
  TextPage page = BlankPage(0x07);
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
  page[CellOffset(80, 25)] = 'E';
  page[CellOffset(1, 1)] = 'S';
  rig.Present(page);
  ExpectShows(rig.screen, page, ColourMode::kStandard);
}

}  // namespace
}  // namespace quill
