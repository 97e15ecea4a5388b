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

// The buffer that one frame of terminal output is gathered in, so that it
// goes out in one write without allocating. Every frame a student's keys
// bring fits the small buffer it holds, written where the rest of its
// owner's state is; a larger one (the whole page redrawn in 24-bit colour)
// moves on into storage the owner gives, which in static storage costs
// memory only as far as such frames have ever filled it.
class OutputBuffer {
 public:
  static constexpr std::size_t kSmallCapacity = 1280;
  static constexpr std::size_t kCapacity = 128 * 1024;
  using LargeStorage = std::array<char, kCapacity>;

  explicit OutputBuffer(LargeStorage& large) : large_(large) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Clear() {
    bytes_ = small_.data();
    capacity_ = kSmallCapacity;
    size_ = 0;
  }
  // What does not fit is dropped.
  void Append(char c) {
    if (size_ < capacity_ || Grow()) bytes_[size_++] = c;
  }
  void Append(std::string_view text) {
    for (char c : text) Append(c);
  }
  // Leaves room, to be written with Put.
  void Skip(std::size_t count) {
    if (count > capacity_ - size_) Grow();
    size_ = count <= capacity_ - size_ ? size_ + count : capacity_;
  }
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
    std::copy(bytes_ + from, bytes_ + size_, bytes_ + to);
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
  std::span<const char> bytes() const { return {bytes_, size_}; }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  // From the small buffer to the large storage, what was gathered with it;
  // false once in the large storage.
  bool Grow() {
    if (bytes_ == large_.data()) return false;
    std::copy(bytes_, bytes_ + size_, large_.data());
    bytes_ = large_.data();
    capacity_ = kCapacity;
    return true;
  }

  LargeStorage& large_;
  std::array<char, kSmallCapacity> small_{};
  char* bytes_ = small_.data();
  std::size_t capacity_ = kSmallCapacity;
  std::size_t size_ = 0;
};

}  // namespace quill
