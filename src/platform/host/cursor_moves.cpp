#include "platform/host/cursor_moves.h"

#include <cstdlib>

namespace quill {

namespace {

// A short sequence built in place.
struct Piece {
  std::array<char, 24> bytes{};
  std::size_t length = 0;

  Piece& Add(std::string_view text) {
    for (char c : text) {
      if (length < bytes.size()) bytes[length++] = c;
    }
    return *this;
  }
  Piece& Number(int value) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) Add(std::string_view(&digits[--count], 1));
    return *this;
  }
  // CSI n X, with the count left out where it is 1.
  Piece& Csi(int count, char final) {
    Add("\x1b[");
    if (count != 1) Number(count);
    return Add(std::string_view(&final, 1));
  }
  Piece& Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Add(std::string_view(&c, 1));
    return *this;
  }
};

Piece Absolute(CursorPos to) {
  Piece piece;
  piece.Add("\x1b[");
  if (to.row != 1 || to.column != 1) piece.Number(to.row);
  if (to.column != 1) piece.Add(";").Number(to.column);
  return piece.Add("H");
}

Piece Shorter(const Piece& a, const Piece& b) { return b.length < a.length ? b : a; }

Piece Vertical(int fromRow, int toRow) {
  int distance = toRow - fromRow;
  if (distance == 0) return {};
  Piece best = Piece{}.Add("\x1b[").Number(toRow).Add("d");
  if (distance < 0) return Shorter(best, Piece{}.Csi(-distance, 'A'));
  best = Shorter(best, Piece{}.Csi(distance, 'B'));
  if (distance <= 3) best = Shorter(best, Piece{}.Repeat('\n', distance));
  return best;
}

Piece Horizontal(int fromColumn, int toColumn) {
  int distance = toColumn - fromColumn;
  if (distance == 0) return {};
  Piece best = Piece{}.Add("\x1b[").Number(toColumn).Add("G");
  if (toColumn == 1) return Shorter(best, Piece{}.Add("\r"));
  if (fromColumn == kColumnPastEdge) return Shorter(best, Piece{}.Add("\r").Csi(toColumn - 1, 'C'));
  if (distance > 0) return Shorter(best, Piece{}.Csi(distance, 'C'));
  best = Shorter(best, Piece{}.Csi(-distance, 'D'));
  best = Shorter(best, Piece{}.Add("\r").Csi(toColumn - 1, 'C'));
  if (-distance <= 3) best = Shorter(best, Piece{}.Repeat('\b', -distance));
  return best;
}

}  // namespace

CursorMove PlanCursorMove(std::optional<CursorPos> from, CursorPos to, int rewriteBytes) {
  CursorMove move;
  if (from && *from == to) return move;
  Piece best = Absolute(to);
  if (from) {
    Piece vertical = Vertical(from->row, to.row);
    Piece horizontal = Horizontal(from->column, to.column);
    Piece relative = vertical;
    relative.Add(std::string_view(horizontal.bytes.data(), horizontal.length));
    best = Shorter(best, relative);
    bool sameRowForward = from->row == to.row && from->column != kColumnPastEdge && to.column > from->column;
    if (sameRowForward && rewriteBytes >= 0 && static_cast<std::size_t>(rewriteBytes) < best.length) {
      move.rewrite = true;
      return move;
    }
  }
  move.bytes = best.bytes;
  move.length = best.length;
  return move;
}

}  // namespace quill
