#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/test_data.h"

namespace quill::testing {

inline std::string GoodEntry() {
  return EntryBytes("What does 'terse' mean?", {"Brief", "Long", "Kind", "Wet"}, "1");
}

// The bytes of one score record as the program writes it: the name padded
// to 40 characters.
inline std::string ScoreBytes(std::string_view name, std::string_view test, std::string_view score) {
  std::string padded(name);
  padded.resize(40, ' ');
  return ScoreRecordBytes(padded, test, score);
}

inline std::string SamplePath(std::string_view name) {
  return std::string(QUILL_SOURCE_DIR) + "/examples/" + std::string(name);
}

}  // namespace quill::testing
