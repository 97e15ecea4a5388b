#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "platform/host/cell_style.h"
#include "platform/host/output_buffer.h"
#include "platform/host/output_sink.h"
#include "platform/text_page.h"

namespace quill {

struct TerminalSize {
  int columns = kColumns;
  int rows = kRows;
  bool operator==(const TerminalSize&) const = default;
};

// Whether the page is shown on a terminal of this size: at least 80 columns
// and 24 rows. With 24 the page's last row, the clock and the date, is left
// out; a smaller terminal gets a notice instead.
constexpr bool ShowsPage(TerminalSize size) { return size.columns >= kColumns && size.rows >= kRows - 1; }

struct CursorState {
  CursorPos position;
  std::uint16_t shape = kUnderlineCursor;
  // A hidden cursor is still moved to `position`, for a screen reader.
  bool parkHidden = false;
};

// Shows the text page on a terminal. It keeps a copy of what the terminal
// shows and at each present sends only what differs, with the shortest
// cursor moves and erases, as one write. The page sits at the top left of
// the terminal; one row short of the page, it is shown without its last
// row (see ShowsPage); a terminal smaller still gets a notice instead,
// until it is large enough again.
//
// A blank shows no ink, so its foreground is not kept exact: blanks are
// written in whatever foreground is current, or erased, and only the blank
// under a visible cursor (whose colour some terminals take from the cell)
// is put right.
class Presenter {
 public:
  // `eraseToBackground`: the terminal erases to the current background
  // colour (the "bce" capability), so blank runs may be erased in colour.
  // A frame too large for the output buffer's own is gathered in
  // `largeFrames`, which must outlive the presenter.
  Presenter(OutputSink& sink, OutputBuffer::LargeStorage& largeFrames, ColourMode mode, TerminalSize size,
            bool eraseToBackground = true);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  void Present(const TextPage& page, const CursorState& cursor);

  // Each of these makes the next present draw everything afresh.
  void SetColourMode(ColourMode mode);
  void SetSize(TerminalSize size);
  void Invalidate();

  TerminalSize size() const { return size_; }

  // A frame with more than this many bytes goes inside synchronized-update
  // markers, with the cursor hidden while it is drawn; a smaller one
  // arrives whole in one read and needs neither.
  static constexpr std::size_t kTearBytes = 1024;

 private:
  // Tri-state terminal settings: not known until first sent.
  enum class Known : std::uint8_t { kUnknown, kOff, kOn };

  enum class Difference : std::uint8_t { kNone, kInkOnly, kShown };

  bool IsBlank(std::uint8_t character, std::uint8_t attribute) const;
  // How a cell of the page differs from what the terminal shows.
  Difference Compare(std::uint8_t character, std::uint8_t attribute, std::uint8_t shownCharacter,
                     std::uint8_t shownAttribute) const;
  bool FitsPage() const { return ShowsPage(size_); }
  // The page's rows that the terminal has room for, from the top.
  int ShownRows() const { return std::min(size_.rows, kRows); }
  void DrawNotice();
  // Clears the terminal for a fresh page, to the page's most common blank
  // where the terminal allows, and sets the copy of it to match.
  void ClearForPage(const TextPage& page);
  void ClearToDefault();
  void DrawRow(const TextPage& page, int row);
  // The first cell of `row` from `column` on that must be drawn, or
  // kColumns + 1.
  int NextChanged(const TextPage& page, int row, int column);
  // A run of blanks from `column`: drawn as spaces, erased or erased to the
  // end of the line, whichever is shortest. Returns the next cell to draw.
  int DrawBlankRun(const TextPage& page, int column, int row);
  void DrawCell(const TextPage& page, int column, int row);
  // Writes the cell in the current style, which suits it.
  void RewriteCell(const TextPage& page, int column, int row);
  void MoveTo(const TextPage& page, CursorPos to);
  // What re-sending the cells from `from` up to (not including) `to` would
  // cost, or -1 if they cannot be re-sent in the current style.
  int RewriteCost(const TextPage& page, std::optional<CursorPos> from, CursorPos to) const;
  void PlaceCursor(const TextPage& page, const CursorState& cursor);
  void SetCursorVisible(bool visible);
  void SetStyle(const CellStyle& style);
  bool Erasable() const { return mode_ == ColourMode::kMonochrome || eraseToBackground_; }
  void MarkInk(int column, int row, bool exact) { inkLoose_[(row - 1) * kColumns + column - 1] = !exact; }

  OutputBuffer out_;
  OutputSink& sink_;
  ColourMode mode_;
  TerminalSize size_;
  bool eraseToBackground_;
  // What the terminal shows, but for the foreground of blanks marked in
  // inkLoose_; meaningless while frontUnknown_.
  TextPage front_{};
  const CellStyle* styles_;  // of each attribute in this mode, a shared table
  std::bitset<kRows * kColumns> inkLoose_;
  bool frontUnknown_ = true;
  bool redrawAll_ = true;
  bool noticeShown_ = false;
  std::optional<CursorPos> terminalCursor_;
  CellStyle sgr_;  // as the terminal has it
  Known cursorVisible_ = Known::kUnknown;
  Known blockCursor_ = Known::kUnknown;
};

}  // namespace quill
