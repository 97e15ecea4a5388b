/*
 * Finds the cheapest bytes that move the cursor. The vertical and horizontal parts are chosen
 * separately, and their summed length is compared with one absolute position sequence and with
 * sending the cells between again. Lengths are worked out without writing anything, so each length
 * formula must agree with what PlanCursorMove later emits for that way.
 */
#include "platform/host/cursor_moves.h"

namespace quill {

namespace {

// Each way is weighed by its length first; only the shortest is written.

int Digits(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// CSI n F, the count left out where it is 1.
int CsiLength(int count) { return 3 + (count == 1 ? 0 : Digits(count)); }

enum class Vertical : std::uint8_t { kNone, kToRow, kUp, kDown, kLineFeeds };
enum class Horizontal : std::uint8_t {
  kNone,
  kToColumn,
  kReturn,
  kForward,
  kBack,
  kReturnForward,
  kBackspaces
};

// On a tie the earlier candidate stays, since only a strictly shorter one replaces it.
template <typename Way>
struct Choice {
  Way way;
  int length;
  void Consider(Way other, int otherLength) {
    if (otherLength < length) {
      way = other;
      length = otherLength;
    }
  }
};

Choice<Vertical> ChooseVertical(int fromRow, int toRow) {
  int distance = toRow - fromRow;
  if (distance == 0) return {Vertical::kNone, 0};
  // ESC [ 12 d takes 3 + 2 = 5 bytes.
  Choice<Vertical> best{Vertical::kToRow, 3 + Digits(toRow)};
  if (distance < 0) {
    best.Consider(Vertical::kUp, CsiLength(-distance));
    return best;
  }
  best.Consider(Vertical::kDown, CsiLength(distance));
  // From four rows on, CSI n B costs no more than line feeds: for four rows both take 4 bytes. The
  // column is planned separately, so this counts on a line feed leaving it alone.
  if (distance <= 3) best.Consider(Vertical::kLineFeeds, distance);
  return best;
}

Choice<Horizontal> ChooseHorizontal(int fromColumn, int toColumn) {
  int distance = toColumn - fromColumn;
  if (distance == 0) return {Horizontal::kNone, 0};
  Choice<Horizontal> best{Horizontal::kToColumn, 3 + Digits(toColumn)};
  if (toColumn == 1) {
    best.Consider(Horizontal::kReturn, 1);
    return best;
  }
  // With the start column unknown, a relative move has no base; only an absolute column or a
  // return followed by a forward move will do.
  if (fromColumn == kColumnPastEdge) {
    best.Consider(Horizontal::kReturnForward, 1 + CsiLength(toColumn - 1));
    return best;
  }
  if (distance > 0) {
    best.Consider(Horizontal::kForward, CsiLength(distance));
    return best;
  }
  best.Consider(Horizontal::kBack, CsiLength(-distance));
  best.Consider(Horizontal::kReturnForward, 1 + CsiLength(toColumn - 1));
  if (-distance <= 3) best.Consider(Horizontal::kBackspaces, -distance);
  return best;
}

// ESC [ H reaches the top left and ESC [ 5 H the start of row 5; row 5, column 10 needs both
// numbers, 3 + 1 + 1 + 2 = 7 bytes.
int AbsoluteLength(CursorPos to) {
  int length = 3;
  if (to.row != 1 || to.column != 1) length += Digits(to.row);
  if (to.column != 1) length += 1 + Digits(to.column);
  return length;
}

// Writes into a move's bytes.
struct Writer {
  CursorMove& move;
  void Add(char c) {
    if (move.length < move.bytes.size()) move.bytes[move.length++] = c;
  }
  void Number(int value) {
    char digits[12];
    int count = 0;
    // Digits come out lowest first, so they are stored and then added in reverse. Testing at the
    // end lets 0 still give one digit.
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) Add(digits[--count]);
  }
  void Csi(int count, char final) {
    Add('\x1b');
    Add('[');
    if (count != 1) Number(count);
    Add(final);
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Add(c);
  }
};

}  // namespace

CursorMove PlanCursorMove(std::optional<CursorPos> from, CursorPos to, int rewriteBytes) {
  CursorMove move;
  if (from && *from == to) return move;
  int best = AbsoluteLength(to);
  bool relative = false;
  Choice<Vertical> vertical{Vertical::kNone, 0};
  Choice<Horizontal> horizontal{Horizontal::kNone, 0};
  if (from) {
    vertical = ChooseVertical(from->row, to.row);
    horizontal = ChooseHorizontal(from->column, to.column);
    if (vertical.length + horizontal.length < best) {
      best = vertical.length + horizontal.length;
      relative = true;
    }
    // Sending cells again moves only to the right along one row, and it needs to know which cell
    // to start from.
    bool sameRowForward = from->row == to.row && from->column != kColumnPastEdge && to.column > from->column;
    if (sameRowForward && rewriteBytes >= 0 && rewriteBytes < best) {
      move.rewrite = true;
      return move;
    }
  }
  Writer out{move};
  if (!relative) {
    out.Add('\x1b');
    out.Add('[');
    if (to.row != 1 || to.column != 1) out.Number(to.row);
    if (to.column != 1) {
      out.Add(';');
      out.Number(to.column);
    }
    out.Add('H');
    return move;
  }
  int distance = to.row - from->row;
  switch (vertical.way) {
    case Vertical::kNone: break;
    case Vertical::kToRow: out.Add('\x1b'), out.Add('['), out.Number(to.row), out.Add('d'); break;
    case Vertical::kUp: out.Csi(-distance, 'A'); break;
    case Vertical::kDown: out.Csi(distance, 'B'); break;
    case Vertical::kLineFeeds: out.Repeat('\n', distance); break;
  }
  // When the start column is kColumnPastEdge this distance means nothing, but the ways that can
  // have been chosen then do not use it.
  distance = to.column - from->column;
  switch (horizontal.way) {
    case Horizontal::kNone: break;
    case Horizontal::kToColumn: out.Add('\x1b'), out.Add('['), out.Number(to.column), out.Add('G'); break;
    case Horizontal::kReturn: out.Add('\r'); break;
    case Horizontal::kForward: out.Csi(distance, 'C'); break;
    case Horizontal::kBack: out.Csi(-distance, 'D'); break;
    case Horizontal::kReturnForward: out.Add('\r'), out.Csi(to.column - 1, 'C'); break;
    case Horizontal::kBackspaces: out.Repeat('\b', -distance); break;
  }
  return move;
}

}  // namespace quill
