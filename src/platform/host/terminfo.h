#pragma once

#include <array>
#include <cstddef>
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
// capability); nullopt if the bytes are no terminfo entry.
std::optional<bool> TerminfoCursorAddressing(std::span<const unsigned char> entry);

// The folders that hold the terminfo database, in the order curses searches
// them, from the values of TERMINFO, HOME and TERMINFO_DIRS (null where
// unset).
std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home, const char* terminfoDirs);

// A compiled terminfo entry as read from the database.
struct TerminfoEntry {
  std::array<unsigned char, 4096> bytes{};
  std::size_t size = 0;
  std::span<const unsigned char> view() const { return {bytes.data(), size}; }
};

// `term`'s entry in the first of `folders` that has it.
std::optional<TerminfoEntry> FindTerminfoEntry(std::string_view term,
                                               const std::vector<std::string>& folders);

// The colours of `term`'s entry in the first of `folders` that has it.
std::optional<int> LookUpTerminfoColours(std::string_view term, const std::vector<std::string>& folders);

}  // namespace quill
