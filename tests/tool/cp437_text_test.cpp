/*
 * Checks the conversion between one-byte code page 437 text and Unicode, for single characters and
 * then for whole strings. The table must work in both directions and UTF-8 must survive encoding
 * and decoding. The string functions are tested on accents and on reporting the first fault.
 * Decoding moves the position it is given, so the tests check that position as well as the
 * character.
 */
#include "tool/cp437_text.h"

#include <gtest/gtest.h>

#include <set>

namespace quill::tool {
namespace {

TEST(Cp437, EveryCodeHasItsOwnCharacterAndComesBackFromIt) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    char32_t c = UnicodeFromCp437(static_cast<std::uint8_t>(code));
    // insert reports false for a character seen before. Two codes with the same character could
    // not both come back from it.
    EXPECT_TRUE(seen.insert(c).second) << "code " << code;
    EXPECT_EQ(Cp437FromUnicode(c), code) << "code " << code;
  }
}

TEST(Cp437, KnownCodes) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  for (Case c :
       {Case{'A', U'A'},  Case{'~', U'~'},  Case{0x80, U'Ç'}, Case{0x82, U'é'},      Case{0x81, U'ü'},
        Case{0xA4, U'ñ'}, Case{0xA5, U'Ñ'}, Case{0xA8, U'¿'}, Case{0xAD, U'¡'},      Case{0xE1, U'ß'},
        Case{0xE3, U'π'}, Case{0xC9, U'╔'}, Case{0xCD, U'═'}, Case{0xBB, U'╗'},      Case{0xBA, U'║'},
        Case{0xC8, U'╚'}, Case{0xBC, U'╝'}, Case{0xFA, U'·'}, Case{0xFF, U'\u00A0'}, Case{0x14, U'¶'},
        Case{0x7F, U'⌂'}}) {
    EXPECT_EQ(UnicodeFromCp437(c.code), c.unicode) << int(c.code);
  }
  EXPECT_EQ(Cp437FromUnicode(U'€'), std::nullopt);
  // Greek beta looks like the sharp s at 0xE1 but is another character, and no lookalike is put in
  // its place.
  EXPECT_EQ(Cp437FromUnicode(U'β'), std::nullopt);
  EXPECT_EQ(Cp437FromUnicode(U'\n'), std::nullopt);
}

TEST(Utf8, EncodesAndDecodesEveryLength) {
  // U+07FF and U+FFFF are the last characters that fit in two and three bytes, and U+10FFFF is the
  // last one of Unicode.
  for (char32_t c : {U'a', U'é', U'€', U'╔', U'\U0001F600', U'\U0010FFFF', U'\u07FF', U'\uFFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, c);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(bytes, pos), c);
    EXPECT_EQ(pos, bytes.size());
  }
}

TEST(Utf8, RefusesMalformedSequencesOneByteAtATime) {
  // A lone continuation byte, two sequences cut short, two longer than needed, a surrogate
  // (U+D800), a value past the end (0x110000), a five-byte form, and a lead byte followed by a
  // plain '('.
  for (std::string_view bad : {"\x80", "\xC3", "\xE2\x82", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80",
                               "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xC3\x28"}) {
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(bad, pos), std::nullopt) << ::testing::PrintToString(bad);
    // However long the bad sequence is, the position moves by one byte, so a caller can go on with
    // the next.
    EXPECT_EQ(pos, 1u);
  }
}

TEST(Cp437Text, ConvertsAndComposesAccents) {
  // The last two accents are separate combining marks: "e" and U+0301 become the single byte 0x82,
  // the same as a ready-made é.
  Cp437Text text = Cp437FromUtf8("¿Qué? ñ cafe\u0301 U\u0308");
  ASSERT_FALSE(text.failure);
  EXPECT_EQ(text.bytes, "\xA8Qu\x82? \xA4 caf\x82 \x9A");
  EXPECT_EQ(Utf8FromCp437("\xA8Qu\x82?"), "¿Qué?");
}

TEST(Cp437Text, NamesTheFirstFaultAndItsByteOffset) {
  using Reason = Cp437Failure::Reason;
  struct Case {
    std::string_view text;
    Reason reason;
    std::size_t offset;
    char32_t character;
  };
  // Offsets count UTF-8 bytes and not characters: é takes two, so the tab after it is at 2. The
  // sign ¶ has a code, 0x14, but is refused because that is a control code. No accented q exists,
  // so the fault lies at the mark, at 1.
  for (Case c : {Case{"ab€", Reason::kNoSuchCharacter, 2, U'€'}, Case{"é\tx", Reason::kControlCode, 2, U'\t'},
                 Case{"a¶", Reason::kControlCode, 1, U'¶'}, Case{"x\xE9y", Reason::kBadUtf8, 1, 0},
                 Case{"q\u0301", Reason::kNoSuchCharacter, 1, U'\u0301'},
                 Case{"\x7F", Reason::kControlCode, 0, 127}}) {
    Cp437Text text = Cp437FromUtf8(c.text);
    ASSERT_TRUE(text.failure) << c.text;
    EXPECT_EQ(text.failure->reason, c.reason) << c.text;
    EXPECT_EQ(text.failure->offset, c.offset) << c.text;
    // Malformed bytes stand for no character, so there is none to compare.
    if (c.reason != Reason::kBadUtf8) {
      EXPECT_EQ(text.failure->character, c.character) << c.text;
    }
  }
}

}  // namespace
}  // namespace quill::tool
