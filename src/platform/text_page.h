#pragma once

#include <array>
#include <cstdint>

namespace quill {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kRowBytes = kColumns * 2;
inline constexpr int kPageBytes = kRows * kRowBytes;

// The 80x25 text page: per cell a code page 437 character byte followed by
// its attribute byte, rows from the top, 160 bytes a row.
using TextPage = std::array<std::uint8_t, kPageBytes>;

inline constexpr int CellOffset(int column, int row) { return (row - 1) * kRowBytes + (column - 1) * 2; }

// A 1-based screen position.
struct CursorPos {
  int column = 1;
  int row = 1;
  bool operator==(const CursorPos&) const = default;
};

// Cursor shape: start scan line (and control bits) high, end scan line low.
inline constexpr std::uint16_t kHiddenCursor = 0x2000;
inline constexpr std::uint16_t kUnderlineCursor = 0x0607;
inline constexpr bool CursorHidden(std::uint16_t shape) { return (shape & 0x2000) != 0; }

}  // namespace quill
