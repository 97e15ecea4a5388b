#pragma once

#include <array>
#include <cstdint>

namespace quill {

// A set over the 256 character codes, one bit per code.
class CharSet {
 public:
  constexpr CharSet() = default;
  static constexpr CharSet Range(std::uint8_t first, std::uint8_t last) {
    return CharSet().With(first, last);
  }
  constexpr CharSet With(std::uint8_t first, std::uint8_t last) const {
    CharSet set = *this;
    for (int c = first; c <= last; ++c) set.bits_[c / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
    return set;
  }
  constexpr bool Contains(std::uint8_t code) const { return (bits_[code / 8] >> (code % 8)) & 1u; }

 private:
  std::array<std::uint8_t, 32> bits_{};
};

// What the name field accepts: the space and every code up to 'z', and the
// letters of code page 437 beyond ASCII, so that names are kept as people
// write them: the accented Latin letters and ae (128 to 154), and the
// acute a, i, o, u and the n with tilde (160 to 165).
inline constexpr CharSet kNameChars = CharSet::Range(32, 122).With(128, 154).With(160, 165);
// What the file-name field accepts: letters and digits.
inline constexpr CharSet kFileNameChars = CharSet::Range('0', '9').With('A', 'Z').With('a', 'z');

}  // namespace quill
