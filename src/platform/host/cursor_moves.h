#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/text_page.h"

namespace quill {

// The shortest way to move the terminal's cursor, 1-based positions.
struct CursorMove {
  std::array<char, 24> bytes{};
  std::size_t length = 0;
  // True when re-sending the cells between the two positions is shortest;
  // the bytes are then empty and the caller sends those cells.
  bool rewrite = false;

  std::string_view view() const { return {bytes.data(), length}; }
};

// A column of `from` that is not known: after a write in the last column
// the terminal may hold the cursor there or just past it.
inline constexpr int kColumnPastEdge = -1;

// From `from` (nullopt where the terminal's cursor position is not known,
// column kColumnPastEdge where only its row is) to `to`. `rewriteBytes` is what re-sending the cells from
// `from` up to `to` on the same row would cost, or -1 where they cannot be re-sent.
CursorMove PlanCursorMove(std::optional<CursorPos> from, CursorPos to, int rewriteBytes);

}  // namespace quill
