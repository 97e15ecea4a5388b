#include "platform/host/presenter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "common/cp437.h"
#include "platform/host/cursor_moves.h"

namespace quill {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetStyle = "\x1b[0m";
constexpr std::string_view kClear = "\x1b[H\x1b[2J";
constexpr std::string_view kEraseLine = "\x1b[K";
// Room kept at the front of every frame for the markers and the cursor
// hiding that a large frame is wrapped in.
constexpr std::size_t kPrefixRoom = kBeginUpdate.size() + kHideCursor.size();

// The most one cell can cost: an absolute move, a style change with both
// colours in 24 bits, a glyph of three bytes. A frame of every cell fits the
// buffer with room to spare for the frame's own sequences.
constexpr std::size_t kMostMoveBytes = std::string_view("\x1b[25;80H").size();
constexpr std::size_t kMostStyleBytes = std::string_view("\x1b[38;2;255;255;255;48;2;255;255;255m").size();
constexpr std::size_t kMostGlyphBytes = 3;
static_assert((kMostMoveBytes + kMostStyleBytes + kMostGlyphBytes) * kRows * kColumns + 512 <=
                  OutputBuffer::kCapacity,
              "a whole frame fits one write");

char32_t GlyphOf(std::uint8_t character, std::uint8_t attribute, ColourMode mode) {
  if (character == 0 || IsInvisible(attribute, mode)) return U' ';
  return Cp437ToUnicode(character);
}

std::size_t Utf8Length(char32_t codePoint) {
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// Whether a blank in this style looks the same in any foreground: always
// in colour; in monochrome unless underlined or reversed, where bold would
// show.
bool InkFree(const CellStyle& style, ColourMode mode) {
  return mode != ColourMode::kMonochrome || (!style.reverse && !style.underline);
}

// Of two ink-free styles: whether blanks in them look the same.
bool SamePaper(const CellStyle& a, const CellStyle& b, ColourMode mode) {
  return mode == ColourMode::kMonochrome || a.background == b.background;
}

}  // namespace

bool Presenter::IsBlank(std::uint8_t character, std::uint8_t attribute) const {
  // No other character of the code page is drawn as a space.
  return character == ' ' || character == 0 || IsInvisible(attribute, mode_);
}

Presenter::Difference Presenter::Compare(std::uint8_t character, std::uint8_t attribute,
                                         std::uint8_t shownCharacter, std::uint8_t shownAttribute) const {
  if (character == shownCharacter && attribute == shownAttribute) return Difference::kNone;
  bool blank = IsBlank(character, attribute);
  if (blank != IsBlank(shownCharacter, shownAttribute)) return Difference::kShown;
  // The code page's characters are distinct glyphs.
  if (!blank && character != shownCharacter) return Difference::kShown;
  const CellStyle& style = styles_[attribute];
  const CellStyle& shown = styles_[shownAttribute];
  if (style == shown) return Difference::kNone;
  bool inkFree = blank && InkFree(style, mode_) && InkFree(shown, mode_);
  return inkFree && SamePaper(style, shown, mode_) ? Difference::kInkOnly : Difference::kShown;
}

Presenter::Presenter(OutputSink& sink, OutputBuffer::LargeStorage& largeFrames, ColourMode mode,
                     TerminalSize size, bool eraseToBackground)
    : out_(largeFrames),
      sink_(sink),
      mode_(mode),
      size_(size),
      eraseToBackground_(eraseToBackground),
      styles_(StylesOf(mode).data()) {}

void Presenter::SetColourMode(ColourMode mode) {
  if (mode == mode_) return;
  Invalidate();
  mode_ = mode;
  styles_ = StylesOf(mode).data();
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
  out_.Skip(kPrefixRoom);
  const std::size_t bodyStart = out_.size();
  const Known visibleBefore = cursorVisible_;
  const bool fits = FitsPage();
  // A fresh page or the notice is large from the start.
  const bool redraw = fits ? redrawAll_ : !noticeShown_;
  if (redraw) SetCursorVisible(false);
  if (!fits) {
    if (redraw) DrawNotice();
  } else {
    if (redraw) {
      ClearForPage(page);
      redrawAll_ = false;
    }
    for (int row = 1; row <= ShownRows(); ++row) {
      const std::size_t offset = static_cast<std::size_t>(CellOffset(1, row));
      if (!frontUnknown_ && std::memcmp(&page[offset], &front_[offset], kRowBytes) == 0) continue;
      DrawRow(page, row);
      std::memcpy(&front_[offset], &page[offset], kRowBytes);
    }
    frontUnknown_ = false;
    PlaceCursor(page, cursor);
  }
  const std::size_t body = out_.size() - bodyStart;
  if (body == 0) return;
  if (!redraw && body <= kTearBytes) {
    sink_.Write(out_.bytes().subspan(bodyStart));
    return;
  }
  std::size_t start = bodyStart;
  if (!redraw && visibleBefore != Known::kOff) {
    // Hidden while the cells are drawn, shown again after.
    start -= kHideCursor.size();
    out_.Put(start, kHideCursor);
    if (visibleBefore == Known::kOn && cursorVisible_ == Known::kOn) out_.Append(kShowCursor);
  }
  start -= kBeginUpdate.size();
  out_.Put(start, kBeginUpdate);
  out_.Append(kEndUpdate);
  sink_.Write(out_.bytes().subspan(start));
}

void Presenter::ClearToDefault() {
  out_.Append(kResetStyle);
  out_.Append(kClear);
  sgr_ = CellStyle{};
  terminalCursor_ = CursorPos{1, 1};
}

void Presenter::ClearForPage(const TextPage& page) {
  out_.Append(kResetStyle);
  sgr_ = CellStyle{};
  terminalCursor_ = CursorPos{1, 1};
  frontUnknown_ = true;
  std::uint8_t paper = 0x07;
  if (mode_ == ColourMode::kMonochrome) {
    out_.Append(kClear);  // to the default background, which is the page's
  } else if (!eraseToBackground_) {
    out_.Append(kClear);  // and then every cell written
    return;
  } else {
    // The most common background of blanks, from a sample of the cells.
    std::array<int, 16> blanks{};
    for (int cell = 0; cell < kRows * kColumns; cell += 3) {
      std::uint8_t character = page[2 * cell];
      if (character == ' ' || character == 0) ++blanks[page[2 * cell + 1] >> 4];
    }
    int background = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    paper = static_cast<std::uint8_t>(background << 4 | 0x07);
    CellStyle ground;
    ground.background = static_cast<std::int8_t>(background);
    if (size_ == TerminalSize{}) {
      SetStyle(ground);
      out_.Append(kClear);
    } else {
      // The terminal beyond the page keeps its own background: only the
      // page's rows are erased to the page's, each to the page's width.
      out_.Append(kClear);
      SetStyle(ground);
      for (int row = 1; row <= ShownRows(); ++row) {
        out_.Append("\x1b[");
        out_.AppendNumber(kColumns);
        out_.Append('X');
        if (row < ShownRows()) out_.Append('\n');
      }
      terminalCursor_ = CursorPos{1, ShownRows()};
    }
  }
  for (int column = 1; column <= kColumns; ++column) {
    front_[CellOffset(column, 1)] = ' ';
    front_[CellOffset(column, 1) + 1] = paper;
  }
  for (int row = 2; row <= kRows; ++row) std::memcpy(&front_[CellOffset(1, row)], &front_[0], kRowBytes);
  inkLoose_.set();
  frontUnknown_ = false;
}

void Presenter::DrawNotice() {
  ClearToDefault();
  std::array<char, 192> text{};
  int length = std::snprintf(text.data(), text.size(),
                             "Quillmark needs a terminal of 80x24 or more; this one is %dx%d. "
                             "Please make it larger: the program is waiting, and keys do nothing until then.",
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

int Presenter::NextChanged(const TextPage& page, int row, int column) {
  if (frontUnknown_) return column;
  const int rowStart = CellOffset(1, row);
  for (; column <= kColumns; ++column) {
    int offset = rowStart + (column - 1) * 2;
    // Four cells at a time while they are the same.
    if ((column - 1) % 4 == 0 && column + 3 <= kColumns) {
      std::uint64_t cells, shown;
      std::memcpy(&cells, &page[static_cast<std::size_t>(offset)], sizeof cells);
      std::memcpy(&shown, &front_[static_cast<std::size_t>(offset)], sizeof shown);
      if (cells == shown) {
        column += 3;
        continue;
      }
    }
    if (page[offset] == front_[offset] && page[offset + 1] == front_[offset + 1]) continue;
    Difference difference = Compare(page[offset], page[offset + 1], front_[offset], front_[offset + 1]);
    if (difference == Difference::kShown) return column;
    if (difference == Difference::kInkOnly) MarkInk(column, row, false);
  }
  return kColumns + 1;
}

void Presenter::DrawRow(const TextPage& page, int row) {
  int column = NextChanged(page, row, 1);
  while (column <= kColumns) {
    int offset = CellOffset(column, row);
    if (IsBlank(page[offset], page[offset + 1]) && InkFree(styles_[page[offset + 1]], mode_)) {
      column = DrawBlankRun(page, column, row);
      continue;
    }
    MoveTo(page, {column, row});
    DrawCell(page, column, row);
    column = NextChanged(page, row, column + 1);
  }
}

int Presenter::DrawBlankRun(const TextPage& page, int column, int row) {
  const CellStyle paper = styles_[page[CellOffset(column, row) + 1]];
  // The blanks of this paper from `column` on, and how far they need drawing.
  int runEnd = column + 1;
  int changedEnd = column + 1;
  for (; runEnd <= kColumns; ++runEnd) {
    int offset = CellOffset(runEnd, row);
    if (!IsBlank(page[offset], page[offset + 1])) break;
    CellStyle style = styles_[page[offset + 1]];
    if (!InkFree(style, mode_) || !SamePaper(style, paper, mode_)) break;
    if (NextChanged(page, row, runEnd) == runEnd) changedEnd = runEnd + 1;
  }
  const int next = NextChanged(page, row, changedEnd);

  MoveTo(page, {column, row});
  CellStyle wanted = paper;  // in the ink already set
  wanted.foreground = sgr_.foreground;
  wanted.bold = sgr_.bold;
  SetStyle(wanted);

  const CursorPos here{column, row};
  const CursorPos afterSpaces{changedEnd > kColumns ? kColumnPastEdge : changedEnd, row};
  const int count = changedEnd - column;
  auto moveCost = [&](CursorPos from) {
    if (next > kColumns) return 0;
    int rewrite = RewriteCost(page, from, {next, row});
    CursorMove move = PlanCursorMove(from, {next, row}, rewrite);
    return move.rewrite ? rewrite : static_cast<int>(move.length);
  };
  enum class Way { kSpaces, kErase, kEraseLine } way = Way::kSpaces;
  if (Erasable() && count > 1) {
    int spaces = count + moveCost(afterSpaces);
    int erase = 3 + Digits(count) + moveCost(here);
    // Erasing to the end of the line is safe where the line ends with the
    // page, or the terminal's own background is the page's.
    bool lineAllowed = runEnd > kColumns && (size_.columns == kColumns || mode_ == ColourMode::kMonochrome);
    int best = spaces;
    if (erase < best) {
      best = erase;
      way = Way::kErase;
    }
    if (lineAllowed && static_cast<int>(kEraseLine.size()) < best) way = Way::kEraseLine;
  }
  switch (way) {
    case Way::kSpaces:
      for (int c = column; c < changedEnd; ++c) RewriteCell(page, c, row);
      break;
    case Way::kErase:
      out_.Append("\x1b[");
      out_.AppendNumber(count);
      out_.Append('X');
      for (int c = column; c < changedEnd; ++c) MarkInk(c, row, false);
      break;
    case Way::kEraseLine:
      out_.Append(kEraseLine);
      for (int c = column; c <= kColumns; ++c) MarkInk(c, row, false);
      break;
  }
  return next;
}

void Presenter::SetStyle(const CellStyle& style) {
  AppendStyleChange(out_, sgr_, style, mode_);
  sgr_ = style;
}

void Presenter::DrawCell(const TextPage& page, int column, int row) {
  SetStyle(styles_[page[CellOffset(column, row) + 1]]);
  RewriteCell(page, column, row);
}

void Presenter::RewriteCell(const TextPage& page, int column, int row) {
  int offset = CellOffset(column, row);
  std::uint8_t character = page[offset];
  std::uint8_t attribute = page[offset + 1];
  out_.AppendCodePoint(GlyphOf(character, attribute, mode_));
  MarkInk(column, row, styles_[attribute] == sgr_);
  // At the right edge the terminal may hold the cursor back or wrap: take
  // neither for granted.
  if (column >= size_.columns) {
    terminalCursor_ = CursorPos{kColumnPastEdge, row};
  } else {
    terminalCursor_ = CursorPos{column + 1, row};
  }
}

int Presenter::RewriteCost(const TextPage& page, std::optional<CursorPos> from, CursorPos to) const {
  if (!from || from->row != to.row || from->column == kColumnPastEdge || from->column >= to.column ||
      to.row > kRows || to.column > kColumns + 1) {
    return -1;
  }
  constexpr int kMostWorthIt = 8;  // no move is longer
  if (to.column - from->column > kMostWorthIt) return -1;
  int cost = 0;
  for (int column = from->column; column < to.column; ++column) {
    int offset = CellOffset(column, to.row);
    // Any cell may be re-sent as the page has it, if the current style
    // shows it right.
    const CellStyle& style = styles_[page[offset + 1]];
    bool blank = IsBlank(page[offset], page[offset + 1]);
    bool fits = style == sgr_ ||
                (blank && InkFree(style, mode_) && InkFree(sgr_, mode_) && SamePaper(style, sgr_, mode_));
    if (!fits) return -1;
    cost += blank ? 1 : static_cast<int>(Utf8Length(GlyphOf(page[offset], page[offset + 1], mode_)));
    if (cost > kMostWorthIt) return -1;
  }
  return cost;
}

void Presenter::MoveTo(const TextPage& page, CursorPos to) {
  int rewrite = RewriteCost(page, terminalCursor_, to);
  CursorMove move = PlanCursorMove(terminalCursor_, to, rewrite);
  if (move.rewrite) {
    for (int column = terminalCursor_->column; column < to.column; ++column)
      RewriteCell(page, column, to.row);
    return;
  }
  out_.Append(move.view());
  terminalCursor_ = to;
}

void Presenter::SetCursorVisible(bool visible) {
  Known wanted = visible ? Known::kOn : Known::kOff;
  if (cursorVisible_ == wanted) return;
  out_.Append(visible ? kShowCursor : kHideCursor);
  cursorVisible_ = wanted;
}

void Presenter::PlaceCursor(const TextPage& page, const CursorState& cursor) {
  if (CursorHidden(cursor.shape)) {
    SetCursorVisible(false);
    if (cursor.parkHidden) {
      CursorPos to{std::clamp(cursor.position.column, 1, kColumns),
                   std::clamp(cursor.position.row, 1, ShownRows())};
      out_.Append(PlanCursorMove(terminalCursor_, to, -1).view());
      terminalCursor_ = to;
    }
    return;
  }
  CursorPos to{std::clamp(cursor.position.column, 1, kColumns),
               std::clamp(cursor.position.row, 1, ShownRows())};
  // Some terminals draw the cursor in its cell's foreground.
  if (inkLoose_[(to.row - 1) * kColumns + to.column - 1]) {
    MoveTo(page, to);
    DrawCell(page, to.column, to.row);
  }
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
