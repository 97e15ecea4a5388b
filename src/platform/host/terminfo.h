#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// The number of colours (the "colors" capability) in a compiled terminfo
// entry, 0 where it has none; nullopt if the bytes are no terminfo entry.
std::optional<int> TerminfoColours(std::span<const unsigned char> entry);

// Whether a compiled terminfo entry has cursor addressing (the "cup"
// capability); nullopt if the bytes are no terminfo entry or are cut short
// before it.
std::optional<bool> TerminfoCursorAddressing(std::span<const unsigned char> entry);

// What the presenter takes from a terminal's terminfo entry.
struct TerminfoFacts {
  int colours = 0;                // "colors", 0 where absent
  bool backColourErase = false;   // "bce": erasing fills with the current background
  bool cursorAddressing = false;  // "cup": the cursor can be placed
};

// The facts of a compiled terminfo entry; nullopt if the bytes are no
// terminfo entry.
std::optional<TerminfoFacts> ReadTerminfo(std::span<const unsigned char> entry);

// The folders that hold the terminfo database, in the order curses searches
// them, from the values of TERMINFO, HOME and TERMINFO_DIRS (null where
// unset).
std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home, const char* terminfoDirs);

// The facts of `term`'s entry in the first of `folders` that has it.
std::optional<TerminfoFacts> LookUpTerminfo(std::string_view term, const std::vector<std::string>& folders);

// The colours of `term`'s entry in the first of `folders` that has it.
inline std::optional<int> LookUpTerminfoColours(std::string_view term,
                                                const std::vector<std::string>& folders) {
  std::optional<TerminfoFacts> facts = LookUpTerminfo(term, folders);
  if (!facts) return std::nullopt;
  return facts->colours;
}

}  // namespace quill
