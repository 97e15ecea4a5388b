/*
 * Checks the conversions between code page 437, Unicode and UTF-8. The glyph table is first
 * compared with chosen pairs, then turned round for every code, and the encoder's output is
 * checked byte by byte before the decoder is fed with it.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quill {
namespace {

TEST(Cp437, GlyphsOfTheCodePage) {
  const std::vector<std::pair<int, char32_t>> glyphs = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022}, {0x08, 0x25D8},
      {0x09, 0x25CB}, {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x10, 0x25BA}, {0x1B, 0x2190}, {0x1F, 0x25BC},
      {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x81, 0x00FC},
      {0x82, 0x00E9}, {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA9, 0x2310}, {0xB0, 0x2591}, {0xB3, 0x2502},
      {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D}, {0xC8, 0x255A}, {0xC9, 0x2554}, {0xCB, 0x2566},
      {0xCC, 0x2560}, {0xCD, 0x2550}, {0xCE, 0x256C}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE0, 0x03B1},
      {0xE1, 0x00DF}, {0xE3, 0x03C0}, {0xE6, 0x00B5}, {0xEE, 0x03B5}, {0xF9, 0x2219}, {0xFA, 0x00B7},
      {0xFC, 0x207F}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (auto [code, glyph] : glyphs) {
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code))),
              static_cast<std::uint32_t>(glyph))
        << "code " << code;
  }
}

TEST(Cp437, ReverseLookupFindsEveryCodeAndOnlyThose) {
  // The counter is an int because a byte would wrap from 255 to 0 and never end the loop. The
  // round trip also proves that no two codes share a glyph.
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
  }
  // Beta has no code of its own, so it is matched to the sharp s only when look-alikes are asked
  // for.
  EXPECT_EQ(UnicodeToCp437(0x03B2, LookAlikes::kTaken), 0xE1) << "beta as the sharp s";
  EXPECT_EQ(UnicodeToCp437(0x03BC, LookAlikes::kTaken), 0xE6) << "mu as micro";
  EXPECT_FALSE(UnicodeToCp437(0x03B2)) << "stored text keeps beta apart";
  // U+0007 is absent although code 07h exists, because that code stands for the bullet U+2022.
  for (char32_t absent : {U'\u20AC', U'\u00C0', U'\u0007', U'\U0001F600', U'\uFFFD'}) {
    EXPECT_FALSE(UnicodeToCp437(absent)) << static_cast<std::uint32_t>(absent);
  }
}

TEST(Utf8, EncodesAtEveryLengthBoundary) {
  // Pairs lie on both sides of each change of length, such as 7FFh with two bytes and 800h with
  // three. E9h splits into 00011 and 101001, giving C3 A9. Values that are not valid characters
  // come out as the bytes of U+FFFD.
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {0x41, "A"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0xE9, "\xc3\xa9"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0x2591, "\xe2\x96\x91"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0xD800, "\xef\xbf\xbd"},    // a surrogate
      {0x110000, "\xef\xbf\xbd"},  // beyond Unicode
  };
  for (const auto& [codePoint, bytes] : cases) {
    std::array<char, kMaxUtf8Bytes> out;
    std::size_t length = EncodeUtf8(codePoint, out);
    // Only the first length bytes are compared, as the rest of the array is never initialised.
    EXPECT_EQ(std::string(out.data(), length), bytes) << static_cast<std::uint32_t>(codePoint);
  }
}

TEST(Utf8, DecoderReadsBackWhatTheEncoderWrites) {
  for (char32_t codePoint : {0x24u, 0xA2u, 0x939u, 0x20ACu, 0xFFFDu, 0x10348u, 0x10FFFFu}) {
    std::array<char, kMaxUtf8Bytes> out;
    std::size_t length = EncodeUtf8(codePoint, out);
    Utf8Decoder decoder;
    // Every byte but the last must ask for more: U+20AC takes three bytes, so two ask and the
    // third completes it. For a one-byte character the loop does not run.
    for (std::size_t i = 0; i + 1 < length; ++i) {
      EXPECT_EQ(decoder.Feed(static_cast<std::uint8_t>(out[i])), Utf8Decoder::Result::kNeedMore);
    }
    ASSERT_EQ(decoder.Feed(static_cast<std::uint8_t>(out[length - 1])), Utf8Decoder::Result::kCharacter);
    EXPECT_EQ(static_cast<std::uint32_t>(decoder.character()), codePoint);
  }
}

}  // namespace
}  // namespace quill
