#pragma once

#include <ostream>
#include <vector>

#include "platform/key.h"

namespace quill {

// A key as the PC keyboard's codes: a character as its code, a named key as
// 0 and then its scan code. The decoder's tables are written so.
inline void AppendPcCodes(Key key, std::vector<int>& codes) {
  if (key.IsCharacter()) {
    codes.push_back(key.character());
  } else {
    codes.push_back(0);
    codes.push_back(key.scanCode());
  }
}

// Shown so in failures.
inline void PrintTo(Key key, std::ostream* os) {
  if (key.IsCharacter())
    *os << "character " << int{key.character()};
  else
    *os << "named key " << static_cast<int>(key.name()) << " (scan code " << int{key.scanCode()} << ")";
}

}  // namespace quill
