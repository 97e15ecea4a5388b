/*
 * Copies text one decoded character at a time, writing control characters and broken bytes as
 * visible codes.
 */
#include "tool/printable.h"

#include <cstdint>
#include <cstdio>

#include "tool/cp437_text.h"

namespace quill::tool {

std::string Printable(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t start = pos;
    std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    char code[16];
    // The cast to std::uint8_t comes first because a signed char would widen with its sign: byte
    // 9B would print as FFFFFF9B.
    if (!c) {
      std::snprintf(code, sizeof code, "\\x%02X",
                    static_cast<unsigned>(static_cast<std::uint8_t>(utf8[start])));
      out += code;
    } else if (*c < 0x20 || (*c >= 0x7F && *c < 0xA0)) {
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
      out += code;
    } else {
      // Copied from the input's own bytes, so nothing is encoded again.
      out.append(utf8.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace quill::tool
