#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/cp437.h"
#include "common/number_text.h"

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
  // Leaves room, to be written with Put.
  void Skip(std::size_t count) { size_ = count <= kCapacity - size_ ? size_ + count : kCapacity; }
  // Writes `text` over what is already gathered at `at`.
  void Put(std::size_t at, std::string_view text) {
    for (char c : text) {
      if (at < size_) bytes_[at++] = c;
    }
  }
  // Drops what was gathered from `size` on.
  void Truncate(std::size_t size) { size_ = std::min(size, size_); }
  // Moves what was gathered from `from` on back to `to`, dropping what lay
  // between.
  void Move(std::size_t from, std::size_t to) {
    if (to >= from || from > size_) return;
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
              bytes_.begin() + static_cast<std::ptrdiff_t>(size_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(to));
    size_ -= from - to;
  }
  void AppendNumber(int value) {
    char digits[20];
    Append(std::string_view(digits, static_cast<std::size_t>(PutDecimal(digits, value, 0) - digits)));
  }
  void AppendCodePoint(char32_t codePoint) {
    if (codePoint < 0x80) return Append(static_cast<char>(codePoint));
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
