#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::tool {

// Code page 437, the character set of the test files and the score log, and
// its link to Unicode for the text files a teacher edits.

// The character shown for each of the 256 codes (the common table): 32 to 126 are ASCII, 128
// to 255 the accented letters, Greek, box drawing and symbols, and 0 to 31
// and 127 the small pictures the PC shows for control codes.
char32_t UnicodeFromCp437(std::uint8_t code);

// The code that shows `c`, if code page 437 has it.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t c);

// Codes 0 to 31 and 127 have no place in a question, a choice or a name.
constexpr bool IsTextCode(std::uint8_t code) { return code >= 32 && code != 127; }

// One step of UTF-8: the code point starting at `text[pos]`, moving `pos`
// past it; nothing (and `pos` moved one byte) for a malformed sequence,
// an overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t c);

// Why a text could not be put into code page 437, and where: `offset` is
// the byte offset in the UTF-8 text of the offending character.
struct Cp437Failure {
  enum class Reason { kBadUtf8, kNoSuchCharacter, kControlCode };
  Reason reason;
  std::size_t offset;
  char32_t character;  // not meaningful for kBadUtf8
};

// The plain form of a typographic character a word processor puts in:
// curly quotes, dashes, the ellipsis and the no-break spaces; none for
// any other character. Nothing of the text is lost by the change.
std::optional<std::string_view> PlainFormOf(char32_t c);

// A character of the UTF-8 text that was replaced by its plain form.
struct Cp437Replacement {
  std::size_t offset;
  char32_t character;
};

// Whether typographic characters are put in their plain forms.
enum class Typographic { kRefused, kReplaced };

// UTF-8 text to code page 437 text codes. A letter followed by a combining
// accent is taken as the accented letter when code page 437 has it, so
// text in decomposed form converts as well as composed text.
struct Cp437Text {
  std::string bytes;
  std::optional<Cp437Failure> failure;
  std::vector<Cp437Replacement> replacements;  // in the order of the text
};
Cp437Text Cp437FromUtf8(std::string_view utf8, Typographic typographic = Typographic::kRefused);

std::string Utf8FromCp437(std::string_view bytes);

// "U+00E9 'é'" for a message; the character itself only when printable.
std::string DescribeCharacter(char32_t c);

}  // namespace quill::tool
