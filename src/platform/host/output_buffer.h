#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/cp437.h"

namespace quill {

// A fixed buffer that one frame of terminal output is gathered in, so that
// it goes out in one write without allocating.
class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = 128 * 1024;

  void Clear() { size_ = 0; }
  // What does not fit is dropped.
  void Append(char c) {
    if (size_ < kCapacity) bytes_[size_++] = c;
  }
  void Append(std::string_view text) {
    for (char c : text) Append(c);
  }
  void AppendNumber(int value) {
    char digits[12];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Append('-');
    while (count > 0) Append(digits[--count]);
  }
  void AppendCodePoint(char32_t codePoint) {
    std::array<char, kMaxUtf8Bytes> utf8;
    std::size_t length = EncodeUtf8(codePoint, utf8);
    Append(std::string_view(utf8.data(), length));
  }

  std::size_t size() const { return size_; }
  std::span<const char> bytes() const { return {bytes_.data(), size_}; }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kCapacity> bytes_;
  std::size_t size_ = 0;
};

}  // namespace quill
