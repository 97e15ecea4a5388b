#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quill {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::size_t kMaxUtf8Bytes = 4;

// Writes the UTF-8 form of `codePoint` into `out` and returns its length (1
// to 4). A surrogate or a value above U+10FFFF is written as U+FFFD.
std::size_t EncodeUtf8(char32_t codePoint, std::span<char, kMaxUtf8Bytes> out);

// Decodes UTF-8 one byte at a time. Overlong forms, surrogates, values above
// U+10FFFF, stray continuation bytes and sequences cut short are malformed.
class Utf8Decoder {
 public:
  enum class Result {
    kNeedMore,        // the byte was taken; the character is not complete yet
    kCharacter,       // the byte completed `character()`
    kMalformed,       // the byte was taken and the sequence is malformed
    kMalformedRetry,  // the sequence before this byte was cut short; the
                      // byte was not taken and starts afresh
  };

  Result Feed(std::uint8_t byte);
  void Reset() { remaining_ = 0; }
  char32_t character() const { return value_; }

 private:
  char32_t value_ = 0;
  char32_t minimum_ = 0;
  int remaining_ = 0;
};

}  // namespace quill
