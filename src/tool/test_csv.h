#pragma once

#include <span>
#include <string>
#include <string_view>

#include "testfile/test_entry.h"
#include "tool/source_text.h"

namespace quill::tool {

// A test as a spreadsheet holds it: the header row
//   question,choice1,choice2,choice3,choice4,answer
// then one row per question, the answer as 1 to 4 or A to D. Blank rows
// are passed over. A header separated by semicolons, as spreadsheets write
// CSV in some languages, makes the semicolon the separator of the file.

inline constexpr std::string_view kTestCsvHeader = "question,choice1,choice2,choice3,choice4,answer";

SourceRead ReadTestCsv(std::string_view text);

// The entries as CSV, UTF-8, with the header row; answers as digits.
std::string WriteTestCsv(std::span<const TestEntry> entries);

}  // namespace quill::tool
