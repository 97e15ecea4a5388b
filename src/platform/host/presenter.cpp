#include "platform/host/presenter.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/cp437.h"
#include "platform/host/cursor_moves.h"

namespace quill {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";
constexpr std::string_view kResetStyle = "\x1b[0m";

// The most one cell can cost: an absolute move, a style change with both
// colours in 24 bits, a glyph of three bytes. A frame of every cell fits the
// buffer with room to spare for the frame's own sequences.
constexpr std::size_t kMostMoveBytes = std::string_view("\x1b[25;80H").size();
constexpr std::size_t kMostStyleBytes = std::string_view("\x1b[38;2;255;255;255;48;2;255;255;255m").size();
constexpr std::size_t kMostGlyphBytes = 3;
static_assert((kMostMoveBytes + kMostStyleBytes + kMostGlyphBytes) * kRows * kColumns + 256 <=
                  OutputBuffer::kCapacity,
              "a whole frame fits one write");

char32_t GlyphOf(std::uint8_t character, std::uint8_t attribute, ColourMode mode) {
  if (character == 0 || IsInvisible(attribute, mode)) return U' ';
  return Cp437ToUnicode(character);
}

std::size_t Utf8Length(char32_t codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

}  // namespace

Presenter::Presenter(OutputSink& sink, ColourMode mode, TerminalSize size)
    : sink_(sink), mode_(mode), size_(size) {}

void Presenter::SetColourMode(ColourMode mode) {
  if (mode != mode_) Invalidate();
  mode_ = mode;
}

void Presenter::SetSize(TerminalSize size) {
  size_ = size;
  Invalidate();
}

void Presenter::Invalidate() {
  redrawAll_ = true;
  noticeShown_ = false;
  terminalCursor_.reset();
  cursorVisible_ = Known::kUnknown;
  blockCursor_ = Known::kUnknown;
}

void Presenter::Present(const TextPage& page, const CursorState& cursor) {
  out_.Clear();
  out_.Append(kBeginUpdate);
  const std::size_t emptyFrame = out_.size();
  if (!FitsPage()) {
    if (!noticeShown_) DrawNotice();
  } else {
    bool cellsChanged = redrawAll_ || page != front_;
    if (cellsChanged) {
      SetCursorVisible(false);  // no cursor flying over the cells meanwhile
      if (redrawAll_) ClearScreen();
      DrawCells(page, redrawAll_);
      front_ = page;
      redrawAll_ = false;
    }
    if (sgr_ != CellStyle{}) {
      out_.Append(kResetStyle);
      sgr_ = CellStyle{};
    }
    PlaceCursor(cursor);
  }
  if (out_.size() == emptyFrame) return;
  out_.Append(kEndUpdate);
  sink_.Write(out_.bytes());
}

void Presenter::ClearScreen() {
  out_.Append(kResetStyle);
  out_.Append("\x1b[H\x1b[2J");
  sgr_ = CellStyle{};
  terminalCursor_ = CursorPos{1, 1};
}

void Presenter::DrawNotice() {
  SetCursorVisible(false);
  ClearScreen();
  std::array<char, 128> text{};
  int length = std::snprintf(text.data(), text.size(),
                             "Quillmark needs a terminal of 80x25 or more; this one is %dx%d. "
                             "Please make it larger.",
                             size_.columns, size_.rows);
  std::string_view rest(text.data(), static_cast<std::size_t>(std::clamp<int>(length, 0, text.size() - 1)));
  // Word-wrapped to the terminal's width, cut off at its last row.
  int column = 1;
  int row = 1;
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find(' '), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    int wordLength = static_cast<int>(word.size());
    if (column > 1 && column + wordLength > size_.columns) {
      if (++row > size_.rows) break;
      out_.Append("\r\n");
      column = 1;
    } else if (column > 1) {
      out_.Append(' ');
      ++column;
    }
    int fits = std::min(wordLength, size_.columns - column + 1);
    out_.Append(word.substr(0, static_cast<std::size_t>(fits)));
    column += fits;
  }
  terminalCursor_.reset();
  redrawAll_ = true;
  noticeShown_ = true;
}

void Presenter::DrawCells(const TextPage& page, bool everything) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      int offset = CellOffset(column, row);
      std::uint8_t character = page[offset];
      std::uint8_t attribute = page[offset + 1];
      if (everything) {
        // The screen was just cleared to blanks in the default style.
        bool blank = GlyphOf(character, attribute, mode_) == U' ';
        if (blank && StyleOf(attribute, mode_) == CellStyle{}) continue;
      } else if (character == front_[offset] && attribute == front_[offset + 1]) {
        continue;
      }
      MoveTo(page, {column, row});
      DrawCell(page, column, row);
    }
  }
}

void Presenter::DrawCell(const TextPage& page, int column, int row) {
  int offset = CellOffset(column, row);
  std::uint8_t character = page[offset];
  std::uint8_t attribute = page[offset + 1];
  CellStyle style = StyleOf(attribute, mode_);
  AppendStyleChange(out_, sgr_, style, mode_);
  sgr_ = style;
  out_.AppendCodePoint(GlyphOf(character, attribute, mode_));
  // At the right edge the terminal may hold the cursor back or wrap: take
  // neither for granted.
  if (column >= size_.columns) {
    terminalCursor_ = CursorPos{kColumnPastEdge, row};
  } else {
    terminalCursor_ = CursorPos{column + 1, row};
  }
}

int Presenter::RewriteCost(const TextPage& page, CursorPos to) const {
  if (!terminalCursor_ || terminalCursor_->row != to.row || terminalCursor_->column == kColumnPastEdge ||
      terminalCursor_->column >= to.column || to.row > kRows || to.column > kColumns + 1) {
    return -1;
  }
  int cost = 0;
  for (int column = terminalCursor_->column; column < to.column; ++column) {
    int offset = CellOffset(column, to.row);
    // A cell in between shows the page's old contents only if it is drawn
    // and unchanged; in a fresh redraw it is drawn only if already passed,
    // so only cleared blanks qualify there, which the style test covers.
    if (!redrawAll_ && (page[offset] != front_[offset] || page[offset + 1] != front_[offset + 1])) return -1;
    if (StyleOf(page[offset + 1], mode_) != sgr_) return -1;
    char32_t glyph = GlyphOf(page[offset], page[offset + 1], mode_);
    if (redrawAll_ && glyph != U' ') return -1;
    cost += static_cast<int>(Utf8Length(glyph));
    if (cost > 8) return -1;
  }
  return cost;
}

void Presenter::MoveTo(const TextPage& page, CursorPos to) {
  CursorMove move = PlanCursorMove(terminalCursor_, to, RewriteCost(page, to));
  if (move.rewrite) {
    for (int column = terminalCursor_->column; column < to.column; ++column) DrawCell(page, column, to.row);
    return;
  }
  out_.Append(move.view());
  terminalCursor_ = to;
}

void Presenter::SetCursorVisible(bool visible) {
  Known wanted = visible ? Known::kOn : Known::kOff;
  if (cursorVisible_ == wanted) return;
  out_.Append(visible ? "\x1b[?25h" : "\x1b[?25l");
  cursorVisible_ = wanted;
}

void Presenter::PlaceCursor(const CursorState& cursor) {
  if (CursorHidden(cursor.shape)) {
    SetCursorVisible(false);
    if (cursor.parkHidden) {
      CursorPos to{std::clamp(cursor.position.column, 1, kColumns),
                   std::clamp(cursor.position.row, 1, kRows)};
      out_.Append(PlanCursorMove(terminalCursor_, to, -1).view());
      terminalCursor_ = to;
    }
    return;
  }
  CursorPos to{std::clamp(cursor.position.column, 1, kColumns), std::clamp(cursor.position.row, 1, kRows)};
  CursorMove move = PlanCursorMove(terminalCursor_, to, -1);
  out_.Append(move.view());
  terminalCursor_ = to;
  // A cursor that starts high in the character cell is a block; one in the
  // lower scan lines an underline. Both blink, as the PC's do.
  int startLine = (cursor.shape >> 8) & 0x1F;
  Known block = startLine < 4 ? Known::kOn : Known::kOff;
  if (blockCursor_ != block) {
    out_.Append(block == Known::kOn ? "\x1b[1 q" : "\x1b[3 q");
    blockCursor_ = block;
  }
  SetCursorVisible(true);
}

}  // namespace quill
