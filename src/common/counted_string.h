#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace quill {

// A text of single code page 437 bytes: a length byte and exactly Capacity
// character bytes, only the first `length` of which count. The same layout
// is used on screen, in memory and in the test and score files.
template <std::size_t Capacity>
class CountedString {
  static_assert(Capacity >= 1 && Capacity <= 255);

 public:
  static constexpr std::size_t capacity = Capacity;

  constexpr CountedString() = default;

  // Takes at most Capacity bytes of the given text.
  constexpr CountedString(std::string_view text) { Assign(text); }

  template <std::size_t Other>
  constexpr explicit CountedString(const CountedString<Other>& other) {
    Assign(other.view());
  }

  constexpr void Assign(std::string_view text) {
    std::size_t n = std::min(text.size(), Capacity);
    if (std::is_constant_evaluated()) {
      for (std::size_t i = 0; i < n; ++i) chars_[i] = static_cast<std::uint8_t>(text[i]);
    } else if (n > 0) {
      // A plain copy: GCC's optimiser misjudges the bounds of the loop form.
      std::memcpy(chars_.data(), text.data(), n);
    }
    length_ = static_cast<std::uint8_t>(n);
  }

  constexpr std::size_t length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr bool full() const { return length_ == Capacity; }

  // Sets the length, never beyond the capacity (a damaged length byte is
  // taken as the capacity).
  constexpr void SetLength(std::size_t n) { length_ = static_cast<std::uint8_t>(std::min(n, Capacity)); }

  // Character i, 1-based as the program counts.
  constexpr std::uint8_t at(std::size_t i) const { return chars_[i - 1]; }
  constexpr std::uint8_t operator[](std::size_t i) const { return chars_[i]; }

  constexpr void Append(std::uint8_t c) {
    if (length_ < Capacity) chars_[length_++] = c;
  }
  // Inserts before 1-based position `pos`; what is pushed past the capacity
  // is lost.
  constexpr void Insert(std::size_t pos, std::uint8_t c) {
    std::size_t last = std::min<std::size_t>(length_ + 1, Capacity);
    for (std::size_t i = last - 1; i >= pos; --i) chars_[i] = chars_[i - 1];
    if (pos <= Capacity) chars_[pos - 1] = c;
    length_ = static_cast<std::uint8_t>(last);
  }
  // Removes the character at 1-based position `pos`.
  constexpr void Erase(std::size_t pos) {
    for (std::size_t i = pos; i < length_; ++i) chars_[i - 1] = chars_[i];
    --length_;
  }
  constexpr void Clear() { length_ = 0; }

  std::string_view view() const { return {reinterpret_cast<const char*>(chars_.data()), length_}; }
  std::span<const std::uint8_t> bytes() const { return {chars_.data(), length_}; }

  // The raw field as stored: length byte then Capacity bytes; bytes after
  // the length are written as zeros.
  static constexpr std::size_t fieldSize = Capacity + 1;
  void Store(std::span<std::uint8_t, fieldSize> field) const {
    field[0] = length_;
    for (std::size_t i = 0; i < Capacity; ++i) field[i + 1] = i < length_ ? chars_[i] : 0;
  }
  // The whole field in one copy of a fixed size, which is quicker than a
  // loop over the length: the bytes after it do not count.
  void Load(std::span<const std::uint8_t, fieldSize> field) {
    std::memcpy(chars_.data(), field.data() + 1, Capacity);
    length_ = static_cast<std::uint8_t>(std::min<std::size_t>(field[0], Capacity));
  }

  template <std::size_t Other>
  bool operator==(const CountedString<Other>& other) const {
    return view() == other.view();
  }
  bool operator==(std::string_view text) const { return view() == text; }

 private:
  std::uint8_t length_ = 0;
  std::array<std::uint8_t, Capacity> chars_{};
};

}  // namespace quill
