/*
 * Compares names without regard to case, as Unicode for text and through a 256-entry table for
 * stored code page 437 bytes. NameMatcher turns the wanted name into folded codes once, so that Of
 * can compare each stored name byte by byte; it falls back on the name as shown when codes cannot
 * express it.
 */
#include "tool/name_match.h"

#include <algorithm>

#include "tool/cp437_text.h"
#include "tool/printable.h"

namespace quill::tool {

char32_t FoldedCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;     // À-Þ, not ×
  if (c == 0x178) return 0xFF;                                // Ÿ
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek capitals
  return c;
}

std::string FoldedText(std::string_view utf8) {
  while (!utf8.empty() && utf8.front() == ' ') utf8.remove_prefix(1);
  while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t start = pos;
    // pos must move on even for bytes that are not UTF-8, or the loop would not end; such bytes
    // are copied as they stand.
    std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (c)
      AppendUtf8(out, FoldedCase(*c));
    else
      out.append(utf8.substr(start, pos - start));
  }
  return out;
}

// Each code maps to the lowest code with the same folded letter: A (65) and a (97) both get 65.
Cp437Fold::Cp437Fold() {
  std::array<char32_t, 256> folded{};
  for (int b = 0; b < 256; ++b) folded[b] = FoldedCase(UnicodeFromCp437(static_cast<std::uint8_t>(b)));
  for (int b = 0; b < 256; ++b)
    fold_[b] = static_cast<std::uint8_t>(std::find(folded.begin(), folded.end(), folded[b]) - folded.begin());
}

NameMatcher::NameMatcher(std::string_view wanted) : wanted_(FoldedText(wanted)) {
  // The wanted name as folded codes; a character that no code shows folded
  // can be in no stored name but one shown with escapes.
  std::string key;
  std::size_t pos = 0;
  while (pos < wanted_.size()) {
    std::optional<char32_t> c = DecodeUtf8(wanted_, pos);
    int code = 1;
    while (c && code < 256 && FoldedCase(UnicodeFromCp437(static_cast<std::uint8_t>(code))) != *c) ++code;
    // Leaves key_ unset, which sends each call of Of to the slower comparison as shown.
    if (!c || code == 256) return;
    key.push_back(static_cast<char>(fold_[static_cast<std::uint8_t>(code)]));
  }
  key_ = std::move(key);
}

// The name must come without its trailing padding, as StoredName gives it: the fast path drops
// only leading blanks.
NameMatcher::Match NameMatcher::Of(std::string_view name) const {
  bool plain = std::find(name.begin(), name.end(), '\0') == name.end();
  if (!plain || !key_) {
    // As shown: a NUL is the text "U+0000".
    std::string shown = FoldedText(Printable(Utf8FromCp437(name)));
    return {shown == wanted_, shown.find(wanted_) != std::string::npos};
  }
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  const std::string_view key = *key_;
  if (key.empty()) return {name.empty(), true};
  if (name.size() < key.size()) return {};
  auto same = [&](std::size_t at) {
    // From the end: names that share a beginning ("STUDENT 00042") differ there.
    for (std::size_t i = key.size(); i-- > 0;)
      if (fold_[static_cast<std::uint8_t>(name[at + i])] != static_cast<std::uint8_t>(key[i])) return false;
    return true;
  };
  if (name.size() == key.size()) {
    bool equal = same(0);
    return {equal, equal};
  }
  // A longer name can contain the key but not equal it: ann is found in JOANNA at 2.
  for (std::size_t at = 0; at + key.size() <= name.size(); ++at)
    if (same(at)) return {false, true};
  return {};
}

}  // namespace quill::tool
