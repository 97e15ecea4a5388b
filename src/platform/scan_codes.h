#pragma once

#include <cstdint>

namespace quill {

// PC scan codes of extended keys, which the platform makes keys of: the
// terminal's key decoder and the key scripts of the tests write a key by
// its scan code.
namespace scan {
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1 to F10 run 3Bh to 44h
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kShiftTab = 0x0F;
inline constexpr std::uint8_t kCtrlAt = 0x03;  // Ctrl+@ / Ctrl+Space, which a terminal sends as NUL
}  // namespace scan

// The scan code of a key that stands for no key of the PC keyboard, such as
// an escape sequence or Alt combination the decoder does not know. No PC
// key has it, so nothing in the program acts on it (the answer keys 31h to
// 34h, the arrows and Del among others are far from it).
inline constexpr std::uint8_t kUnknownKeyScanCode = 0xFF;

}  // namespace quill
