#pragma once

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

struct CursorState {
  CursorPos position;
  std::uint16_t shape = kUnderlineCursor;
  // A hidden cursor is still moved to `position`, for a screen reader.
  bool parkHidden = false;
};

// Shows the text page on a terminal. It keeps a copy of what the terminal
// shows and at each present sends only what differs, with the shortest
// cursor moves, as one write inside synchronized-update markers. The page
// sits at the top left of the terminal; a terminal smaller than the page
// gets a notice instead, until it is large enough again.
class Presenter {
 public:
  Presenter(OutputSink& sink, ColourMode mode, TerminalSize size);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  void Present(const TextPage& page, const CursorState& cursor);

  // Each of these makes the next present draw everything afresh.
  void SetColourMode(ColourMode mode);
  void SetSize(TerminalSize size);
  void Invalidate();

  ColourMode colourMode() const { return mode_; }
  TerminalSize size() const { return size_; }

 private:
  // Tri-state terminal settings: not known until first sent.
  enum class Known : std::uint8_t { kUnknown, kOff, kOn };

  bool FitsPage() const { return size_.columns >= kColumns && size_.rows >= kRows; }
  void DrawNotice();
  void DrawCells(const TextPage& page, bool everything);
  void DrawCell(const TextPage& page, int column, int row);
  void MoveTo(const TextPage& page, CursorPos to);
  // What re-sending the cells from the terminal's cursor up to (not
  // including) `to` would cost, or -1 if they cannot be re-sent as they are.
  int RewriteCost(const TextPage& page, CursorPos to) const;
  void PlaceCursor(const CursorState& cursor);
  void SetCursorVisible(bool visible);
  void ClearScreen();

  OutputSink& sink_;
  ColourMode mode_;
  TerminalSize size_;
  OutputBuffer out_;
  TextPage front_{};
  bool redrawAll_ = true;
  bool noticeShown_ = false;
  std::optional<CursorPos> terminalCursor_;
  CellStyle sgr_;  // as the terminal has it
  Known cursorVisible_ = Known::kUnknown;
  Known blockCursor_ = Known::kUnknown;
};

}  // namespace quill
