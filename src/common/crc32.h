#pragma once

#include <cstdint>
#include <span>

namespace quill {

// The CRC-32 of zip, PNG and Ethernet (reflected polynomial EDB88320h,
// initial and final value FFFFFFFFh), computed piece by piece: start from
// kCrc32Start, feed each piece, and Crc32Final gives the checksum.
inline constexpr std::uint32_t kCrc32Start = 0xFFFFFFFFu;
std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);
constexpr std::uint32_t Crc32Final(std::uint32_t crc) { return crc ^ 0xFFFFFFFFu; }

inline std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  return Crc32Final(Crc32Update(kCrc32Start, bytes));
}

}  // namespace quill
