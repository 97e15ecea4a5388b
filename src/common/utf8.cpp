/*
 * Converts between code points and UTF-8: the encoder picks the length by range, while the decoder
 * carries a partly built value, its smallest legal value and the count of bytes still due from one
 * Feed to the next.
 */
#include "common/utf8.h"

namespace quill {

std::size_t EncodeUtf8(char32_t codePoint, std::span<char, kMaxUtf8Bytes> out) {
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacementCharacter;
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give 3, the low six 29h.
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

Utf8Decoder::Result Utf8Decoder::Feed(std::uint8_t byte) {
  if (remaining_ != 0) {
    // The byte that breaks a sequence is not consumed: after E2, 41 gives kMalformedRetry, and
    // feeding 41 again yields 'A'.
    if ((byte & 0xC0) != 0x80) {
      remaining_ = 0;
      return Result::kMalformedRetry;
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    if (--remaining_ != 0) return Result::kNeedMore;
    // The range can be tested only on the complete value: C0 80 builds 0, below the minimum 80h,
    // so it is malformed.
    bool valid = value_ >= minimum_ && value_ <= 0x10FFFF && !(value_ >= 0xD800 && value_ <= 0xDFFF);
    return valid ? Result::kCharacter : Result::kMalformed;
  }
  if (byte < 0x80) {
    value_ = byte;
    return Result::kCharacter;
  }
  if ((byte & 0xE0) == 0xC0) {
    value_ = byte & 0x1F;
    minimum_ = 0x80;
    remaining_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    value_ = byte & 0x0F;
    minimum_ = 0x800;
    remaining_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    value_ = byte & 0x07;
    minimum_ = 0x10000;
    remaining_ = 3;
  } else {
    return Result::kMalformed;  // a continuation byte or F8..FF
  }
  return Result::kNeedMore;
}

}  // namespace quill
