#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quill::bench {

// What a key of the whole run is measured as.
enum class KeyKind : std::uint8_t { kOther, kMenu, kLineEditor, kAnswer };

// One key code as the program reads it.
struct ScriptedKey {
  std::uint8_t code;
  KeyKind kind;     // set on the first code of a measured key
  bool secondCode;  // the scan code of an extended key: one key with the 0
};

// The whole run the figures are taken on: the title, the Open, Test and
// Exit pull-downs, Open of ENGLISH.TST (20 questions), the sign-in, every
// question answered 1 (five right), the warning for the poor score, Exit.
// The same keys go to the program on a pseudo-terminal as bytes.
std::vector<ScriptedKey> WholeRunKeys();

// The same run as terminal input: chunks sent one at a time, each after the
// screen has settled.
std::vector<std::string_view> WholeRunInput();

}  // namespace quill::bench
