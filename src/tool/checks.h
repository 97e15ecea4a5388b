#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quill::tool {

// What is wrong with a file's bytes, one line per fault with the number of
// the entry or record it is in, and how many whole entries or records the
// file holds.
struct CheckResult {
  std::vector<std::string> problems;
  std::size_t count = 0;
};

// A test file as the program reads it: whole entries, at most 50, each
// with a question and four choices that fit their fields and are not
// empty, text without control codes, and the answer "1" to "4".
CheckResult CheckTestBytes(std::string_view bytes);

// A score log: whole records, each with a name of length 40, a test name of
// 1 to 8, the kind "TST*" and a score of length 6.
CheckResult CheckScoreBytes(std::string_view bytes);

// An answers log: whole records, each with the magic and version, a name
// of length 40, a test name of 1 to 8, no more right than asked and no more
// than 50 asked, each with an entry number and a key "1" to "4".
CheckResult CheckAnswersBytes(std::string_view bytes);

}  // namespace quill::tool
