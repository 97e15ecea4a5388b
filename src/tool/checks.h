#pragma once

#include <cstddef>
#include <cstdint>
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
CheckResult CheckQuizBytes(std::string_view bytes);

// A score log: whole records, each with a name of length 40, a test name of
// 1 to 8, the kind "TST*" and a score of length 6.
CheckResult CheckScoreBytes(std::string_view bytes);

// An answers log: whole records, each with the magic and version, a name
// of length 40, a test name of 1 to 8, no more right than asked and no more
// than 50 asked, each with an entry number and a key "1" to "4".
CheckResult CheckAnswersBytes(std::string_view bytes);

// The same for one record of a log read a record at a time: its faults,
// each after `where` ("record 7: "), added to `problems`.
void CheckScoreRecord(std::string_view record, const std::string& where, std::vector<std::string>& problems);
void CheckAnswersRecord(std::string_view record, const std::string& where,
                        std::vector<std::string>& problems);
// Whether the record has the magic and a version of the answers log: one
// that has not is the one fault CheckAnswersRecord gives it.
bool IsAnswersRecord(std::string_view record);
inline constexpr std::string_view kNotAnAnswersRecord = "not an answers record of version 1 or 2";

// "size 200 bytes is not a multiple of 192: the last record is torn (8 bytes)".
std::string TornTail(std::uint64_t size, std::size_t unit, std::string_view what);

}  // namespace quill::tool
