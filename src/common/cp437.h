#pragma once

#include <cstdint>
#include <optional>

#include "common/utf8.h"

namespace quill {

// Code page 437 as the PC's character generator draws it: every one of the
// 256 codes has a glyph, the control codes 1 to 31 and 127 included. Code 0
// is U+0000, which a display shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// Whether characters that only look like a glyph of the table are taken too.
enum class LookAlikes { kRefused, kTaken };

// The code whose glyph is `codePoint`, or none. With look-alikes taken (for
// what a keyboard types) a few more map onto the glyph that shows them:
// Greek beta for sharp s, micro and mu, ohm and omega, n-ary sum and sigma,
// element-of and epsilon. Stored text refuses them: a beta is not a sharp s.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint, LookAlikes lookAlikes = LookAlikes::kRefused);

}  // namespace quill
