/*
 * Converts text between UTF-8 and code page 437, one character at a time. Cp437FromUtf8 decodes a
 * character with DecodeUtf8, tries it first together with a combining mark behind it, then as a
 * typographic character, and last in the code page. It stops at the first character it must
 * refuse, with the bytes and replacements so far still in the result. Utf8FromCp437 goes the other
 * way and has no failure to report. The offsets reported are those of a character's first byte in
 * the UTF-8 text.
 */
#include "tool/cp437_text.h"

#include <array>
#include <cstdio>

#include "common/cp437.h"

namespace quill::tool {
namespace {

// The accented letters of the code page as a base letter and a combining
// mark, for text that arrives in decomposed form.
struct Composition {
  char32_t base;
  char32_t mark;
  std::uint8_t code;
};
constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRing = 0x030A, kCedilla = 0x0327;
constexpr std::array<Composition, 31> kCompositions = {{
    {'C', kCedilla, 0x80},    {'u', kDiaeresis, 0x81},  {'e', kAcute, 0x82},     {'a', kCircumflex, 0x83},
    {'a', kDiaeresis, 0x84},  {'a', kGrave, 0x85},      {'a', kRing, 0x86},      {'c', kCedilla, 0x87},
    {'e', kCircumflex, 0x88}, {'e', kDiaeresis, 0x89},  {'e', kGrave, 0x8A},     {'i', kDiaeresis, 0x8B},
    {'i', kCircumflex, 0x8C}, {'i', kGrave, 0x8D},      {'A', kDiaeresis, 0x8E}, {'A', kRing, 0x8F},
    {'E', kAcute, 0x90},      {'o', kCircumflex, 0x93}, {'o', kDiaeresis, 0x94}, {'o', kGrave, 0x95},
    {'u', kCircumflex, 0x96}, {'u', kGrave, 0x97},      {'y', kDiaeresis, 0x98}, {'O', kDiaeresis, 0x99},
    {'U', kDiaeresis, 0x9A},  {'a', kAcute, 0xA0},      {'i', kAcute, 0xA1},     {'o', kAcute, 0xA2},
    {'u', kAcute, 0xA3},      {'n', kTilde, 0xA4},      {'N', kTilde, 0xA5},
}};

// Looks for the exact pair: 'e' with kAcute gives 0x82, while 'E' with kGrave is not in the table
// and gives nothing.
std::optional<std::uint8_t> Composed(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.code;
  return std::nullopt;
}

struct PlainForm {
  char32_t character;
  std::string_view plain;
};
// A plain form need not be one byte: the ellipsis becomes three, and U+00AD becomes none, though
// Cp437FromUtf8 still records it as replaced.
constexpr std::array<PlainForm, 22> kPlainForms = {{
    {0x00A0, " "},  {0x2007, " "}, {0x202F, " "},   {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},
    {0x201B, "'"},  {0x2032, "'"}, {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""},
    {0x2033, "\""}, {0x2010, "-"}, {0x2011, "-"},   {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},
    {0x2015, "-"},  {0x2212, "-"}, {0x2026, "..."}, {0x00AD, ""},
}};

}  // namespace

std::optional<std::string_view> PlainFormOf(char32_t c) {
  for (const PlainForm& form : kPlainForms)
    if (form.character == c) return form.plain;
  return std::nullopt;
}

char32_t UnicodeFromCp437(std::uint8_t code) { return Cp437ToUnicode(code); }

std::optional<std::uint8_t> Cp437FromUnicode(char32_t c) { return UnicodeToCp437(c); }

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  Utf8Decoder decoder;
  std::size_t start = pos;
  for (std::size_t i = start; i < text.size(); ++i) {
    Utf8Decoder::Result result = decoder.Feed(static_cast<std::uint8_t>(text[i]));
    if (result == Utf8Decoder::Result::kCharacter) {
      pos = i + 1;
      return decoder.character();
    }
    if (result != Utf8Decoder::Result::kNeedMore) break;
  }
  // Reached for a malformed sequence and for text that ends inside one. Only the first byte is
  // passed, so for C3 41 the next call starts at 41 and still finds the 'A'.
  pos = start + 1;
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  std::array<char, kMaxUtf8Bytes> bytes;
  out.append(bytes.data(), EncodeUtf8(c, bytes));
}

Cp437Text Cp437FromUtf8(std::string_view utf8, Typographic typographic) {
  Cp437Text result;
  using Reason = Cp437Failure::Reason;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t at = pos;
    std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (!c) {
      result.failure = Cp437Failure{Reason::kBadUtf8, at, 0};
      return result;
    }
    // A combining mark after a plain letter: the two as one accented letter.
    if (pos < utf8.size()) {
      // A copy of the position, so that the mark is used up only when the pair has a code: for 'e'
      // and U+0301 at offset 0, pos is 1 and after is 3, and the one byte 0x82 is written.
      // Otherwise, if the letter itself passes, the mark or a bad byte there is judged in the next
      // round at its own offset.
      std::size_t after = pos;
      std::optional<char32_t> mark = DecodeUtf8(utf8, after);
      if (mark && *mark >= kGrave && *mark <= kCedilla) {
        if (std::optional<std::uint8_t> code = Composed(*c, *mark)) {
          result.bytes.push_back(static_cast<char>(*code));
          pos = after;
          continue;
        }
      }
    }
    // Before the code page itself: its no-break space (255) shows as a
    // blank a student cannot tell from a space.
    if (typographic == Typographic::kReplaced) {
      if (std::optional<std::string_view> plain = PlainFormOf(*c)) {
        result.bytes += *plain;
        result.replacements.push_back({at, *c});
        continue;
      }
    }
    if (*c < 32 || *c == 127) {
      result.failure = Cp437Failure{Reason::kControlCode, at, *c};
      return result;
    }
    std::optional<std::uint8_t> code = Cp437FromUnicode(*c);
    if (!code) {
      result.failure = Cp437Failure{Reason::kNoSuchCharacter, at, *c};
      return result;
    }
    // The code page also has pictures at control codes: U+263A passes the check above but has code
    // 1, which is refused here.
    if (!IsTextCode(*code)) {
      result.failure = Cp437Failure{Reason::kControlCode, at, *c};
      return result;
    }
    result.bytes.push_back(static_cast<char>(*code));
  }
  return result;
}

std::string Utf8FromCp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) AppendUtf8(out, UnicodeFromCp437(static_cast<std::uint8_t>(b)));
  return out;
}

std::string DescribeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string text = code;
  bool space = c == 0x00A0 || c == 0x00AD || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F);
  // A combining mark would join the opening quote, and a control code or blank would show nothing,
  // so these are told by number alone.
  bool printable = c > 32 && c != 127 && !(c >= 0x80 && c < 0xA0) && !(c >= kGrave && c <= 0x036F) && !space;
  if (printable) {
    text += " '";
    AppendUtf8(text, c);
    text += "'";
  }
  return text;
}

}  // namespace quill::tool
