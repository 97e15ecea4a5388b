/*
 * Converts text between code page 437 and Unicode, with UTF-8 as the outer form. Two glyph tables,
 * indexed by code, serve both directions: reading a code is a lookup, and finding one is a search.
 * Text on its way in is decoded a character at a time, joined with a following combining mark
 * where the page has the accented letter, then mapped and tested with IsTextCode; the first
 * character that fails ends the conversion. The way out has no failure, since each of the 256
 * codes has a character.
 */
#include "tool/cp437.h"

#include <array>
#include <cstdio>

namespace quill::tool {
namespace {

// Codes 0 to 31, as the PC draws them.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Kept apart because 127 lies between the two tables, which cover 0 to 31 and 128 to 255.
constexpr char32_t kHouse = 0x2302;  // code 127

// Codes 128 to 255.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The accented letters of the code page as a base letter and a combining
// mark, for text that arrives in decomposed form.
struct Composition {
  char32_t base;
  char32_t mark;
  std::uint8_t code;
};
// kGrave and kCedilla are also the lowest and highest of these marks, and Cp437FromUtf8 uses them
// as the bounds of its test. A mark outside them would need that range widened.
constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRing = 0x030A, kCedilla = 0x0327;
// The codes must agree with kHighGlyphs, so that both forms of a letter give the same byte: 'e'
// with kAcute gives 0x82, and kHighGlyphs[2] is U+00E9.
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

// Empty for a pair the page lacks, such as 'E' with kGrave.
std::optional<std::uint8_t> Composed(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.code;
  return std::nullopt;
}

}  // namespace

char32_t UnicodeFromCp437(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code == 127) return kHouse;
  if (code < 127) return code;
  return kHighGlyphs[code - 128];
}

// The inverse of UnicodeFromCp437: U+00E9 is found at index 2 of the high table and gives 130.
// Control characters 1 to 31 and 127 give nothing, because those codes stand for drawn glyphs
// here; U+0000 alone maps to itself.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < kHighGlyphs.size(); ++i)
    if (kHighGlyphs[i] == c) return static_cast<std::uint8_t>(128 + i);
  for (std::size_t i = 0; i < kLowGlyphs.size(); ++i)
    if (kLowGlyphs[i] == c) return static_cast<std::uint8_t>(i);
  if (c == kHouse) return 127;
  return std::nullopt;
}

// `pos` must be inside the text, as the first byte is read unchecked. On success it moves past the
// whole sequence, on failure just one byte past the start, so a caller that goes on still makes
// progress.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(pos);
  std::size_t start = pos++;
  if (lead < 0x80) return lead;
  std::size_t extra;
  char32_t value;
  // The smallest value that needs this many bytes. Anything below it is an overlong form: C0 80
  // would decode to 0, under the 0x80 of a two-byte sequence.
  char32_t least;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // `start + extra` is the index of the last byte needed, so a sequence cut off by the end of the
  // text fails before it is read.
  if (start + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    std::uint8_t next = byte(start + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // Surrogates are not characters, and the lead byte's pattern alone lets too much through: F4 90
  // 80 80 gives 0x110000, one past the last code point.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  pos = start + extra + 1;
  return value;
}

// Does not check `c`, so the caller must pass a valid code point. U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// On failure `bytes` keeps what was converted before the offending character, and `failure` holds
// its byte offset; callers must look at `failure` first.
Cp437Text Cp437FromUtf8(std::string_view utf8) {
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
      // Looks ahead on a copy, so `pos` moves only if the pair composes: 65 CC 81 becomes the
      // single byte 0x82. Otherwise the letter goes in alone, and the mark or malformed byte fails
      // in its own turn, with its own offset.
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
    // Must come before the lookup, which would accept U+0000 and call the other control characters
    // missing from the page.
    if (*c < 32 || *c == 127) {
      result.failure = Cp437Failure{Reason::kControlCode, at, *c};
      return result;
    }
    std::optional<std::uint8_t> code = Cp437FromUnicode(*c);
    if (!code) {
      result.failure = Cp437Failure{Reason::kNoSuchCharacter, at, *c};
      return result;
    }
    // Drawn glyphs can lead to codes below 32, as U+2022 does to 7, so the code found is tested as
    // well as the character.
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
  // A lower bound: codes from 128 up take two or three bytes each in UTF-8.
  out.reserve(bytes.size());
  for (char b : bytes) AppendUtf8(out, UnicodeFromCp437(static_cast<std::uint8_t>(b)));
  return out;
}

std::string DescribeCharacter(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string text = code;
  // Left out of the quotes are control characters, the space, and combining marks, which would
  // attach to the opening quote. U+0301 is shown by its number alone.
  bool printable = c > 32 && c != 127 && !(c >= 0x80 && c < 0xA0) && !(c >= kGrave && c <= 0x036F);
  if (printable) {
    text += " '";
    AppendUtf8(text, c);
    text += "'";
  }
  return text;
}

}  // namespace quill::tool
