#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill::tool {

// A letter in lower case where it has a case pair among the letters of
// code page 437 as written in any language: A-Z, the accented Latin letters
// (so Ú matches ú, though the code page has only the small one) and Greek
// (Σ and σ); any other character as it is.
char32_t FoldedCase(char32_t c);

// UTF-8 text without blanks at either end, each character folded.
std::string FoldedText(std::string_view utf8);

// Each code page 437 code's folded form, as a code: the smallest code of
// the same folded character, so that comparing folded codes compares
// folded text.
class Cp437Fold {
 public:
  Cp437Fold();
  std::uint8_t operator[](std::uint8_t code) const { return fold_[code]; }

 private:
  std::array<std::uint8_t, 256> fold_{};
};

// How a name that a teacher gives (--name) matches a student's name as a
// record holds it: the same without regard to case, or containing it.
// Names are compared as code page 437 bytes when they can be, without
// making a string for each record.
class NameMatcher {
 public:
  explicit NameMatcher(std::string_view wanted);
  struct Match {
    bool equal = false;
    bool contains = false;
  };
  // `name`: code page 437 bytes, the record's padding already taken off.
  Match Of(std::string_view name) const;

 private:
  std::string wanted_;              // folded UTF-8, for names shown with escapes
  std::optional<std::string> key_;  // folded code page 437; none when no stored name can match
  Cp437Fold fold_;
};

}  // namespace quill::tool
