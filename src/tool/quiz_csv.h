#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quiz/file/quiz_entry.h"
#include "tool/source_text.h"

namespace quill::tool {

// A test as a spreadsheet holds it: the header row
//   question,choice1,choice2,choice3,choice4,answer
// then one row per question, the answer as 1 to 4 or A to D. Blank rows
// are passed over. The header names may come in any order and case, with
// spaces or underscores ("Choice 1"); other columns are ignored with a
// note. A line break in a cell becomes a space, with a note.
//
// Without a given separator the header tells it: the comma, or the
// semicolon that spreadsheets write in some languages, or the tab of
// tab-separated text.

inline constexpr std::string_view kQuizCsvHeader = "question,choice1,choice2,choice3,choice4,answer";

SourceRead ReadQuizCsv(std::string_view text, std::optional<char> separator = std::nullopt);

// The entries as CSV (or, with a tab, tab-separated), UTF-8, with the
// header row; answers as digits.
std::string WriteQuizCsv(std::span<const QuizEntry> entries, char separator = ',');

}  // namespace quill::tool
