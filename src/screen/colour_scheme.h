#pragma once

#include <cstdint>

namespace quill {

// The attribute of each drawing role, chosen at start-up by display kind.
struct ColourScheme {
  std::uint8_t attrMenuItem;
  std::uint8_t attrMenuHot;
  std::uint8_t attrMenuFrame;
  std::uint8_t attrText;
  std::uint8_t attrEmphasis;
  std::uint8_t attrFrame;
};

inline constexpr ColourScheme kColourScheme{0x4F, 0x0A, 0x07, 0x0F, 0x4F, 0x0B};
inline constexpr ColourScheme kMonochromeScheme{0x0F, 0x70, 0x10, 0x0F, 0x70, 0x10};

// Fixed attributes, the same on both display kinds.
inline constexpr std::uint8_t kStatusAttr = 0x1F;

// Frame characters of code page 437.
namespace frame {
inline constexpr std::uint8_t kVertical = 186;
inline constexpr std::uint8_t kTopRight = 187;
inline constexpr std::uint8_t kBottomRight = 188;
inline constexpr std::uint8_t kBottomLeft = 200;
inline constexpr std::uint8_t kTopLeft = 201;
inline constexpr std::uint8_t kTeeDown = 203;
inline constexpr std::uint8_t kTeeRight = 204;
inline constexpr std::uint8_t kHorizontal = 205;
inline constexpr std::uint8_t kCross = 206;
}  // namespace frame

}  // namespace quill
