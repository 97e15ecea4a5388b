#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "quiz/file/quiz_entry.h"
#include "tool/source_text.h"

namespace quill::tool {

// The answer as a teacher writes it: 1 to 4 or A to D, either case, blanks
// around it ignored; 0 for anything else.
int ParseAnswer(std::string_view text);

// The questions of a source file as test entries, each text in code page
// 437, or every reason they cannot be: a character the code page lacks, a
// text too long for its field, an empty question or choice, an answer that
// is not one of the four, more questions than a test holds, or none.
// Typographic quotes, dashes, the ellipsis and no-break spaces are put in
// their plain forms, and an answer written as the text of exactly one
// choice is taken as that choice; each such question gets a note.
struct BuiltQuiz {
  std::vector<QuizEntry> entries;
  std::vector<Problem> problems;
  std::vector<Problem> notes;
};
BuiltQuiz BuildQuiz(std::span<const SourceQuestion> questions);

}  // namespace quill::tool
