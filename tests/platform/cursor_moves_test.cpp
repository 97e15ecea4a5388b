/*
 * Feeds a table of start and target positions to PlanCursorMove and compares the bytes and the
 * rewrite flag it gives back, so a longer route to the same cell fails.
 */
#include "platform/host/cursor_moves.h"

#include <gtest/gtest.h>

#include <vector>

namespace quill {
namespace {

struct MoveCase {
  // Empty when the position is not known, and then an absolute move is expected. Positions put the
  // column first, the escape code the row: {5, 1} gives ESC[1;5H.
  std::optional<CursorPos> from;
  CursorPos to;
  // Rows with -1 expect no re-sending. It must be strictly cheaper: ESC[2C takes 4 bytes, so 2
  // wins and 4 does not.
  int rewriteBytes;
  std::string_view bytes;
  bool rewrite;
};

TEST(CursorMoves, TakesTheShortestWay) {
  const std::vector<MoveCase> cases = {
      {std::nullopt, {1, 1}, -1, "\x1b[H", false},
      {std::nullopt, {1, 7}, -1, "\x1b[7H", false},
      {std::nullopt, {5, 1}, -1, "\x1b[1;5H", false},
      {CursorPos{10, 5}, {10, 5}, -1, "", false},
      {CursorPos{10, 5}, {12, 5}, -1, "\x1b[2C", false},
      {CursorPos{10, 5}, {12, 5}, 2, "", true},  // re-sending two cells beats CUF
      {CursorPos{10, 5}, {12, 5}, 4, "\x1b[2C", false},
      {CursorPos{10, 5}, {12, 6}, 1, "\n\x1b[2C", false},  // cells of another row cannot be re-sent
      {CursorPos{10, 5}, {8, 5}, -1, "\b\b", false},
      {CursorPos{10, 5}, {1, 6}, -1, "\n\r", false},
      {CursorPos{40, 20}, {40, 3}, -1, "\x1b[3d", false},
      {CursorPos{40, 3}, {40, 4}, -1, "\n", false},
      {CursorPos{70, 3}, {3, 3}, -1, "\x1b[3G", false},
      {CursorPos{70, 3}, {20, 9}, -1, "\x1b[9;20H", false},
      {CursorPos{kColumnPastEdge, 5}, {1, 6}, -1, "\n\r", false},
      {CursorPos{kColumnPastEdge, 5}, {3, 5}, 0, "\x1b[3G", false},  // the column is not known
  };
  for (const MoveCase& c : cases) {
    CursorMove move = PlanCursorMove(c.from, c.to, c.rewriteBytes);
    std::string where = "to " + std::to_string(c.to.column) + "," + std::to_string(c.to.row);
    EXPECT_EQ(move.view(), c.bytes) << where;
    EXPECT_EQ(move.rewrite, c.rewrite) << where;
  }
}

}  // namespace
}  // namespace quill
