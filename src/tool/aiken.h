#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quiz/file/quiz_entry.h"
#include "tool/source_text.h"

namespace quill::tool {

// The Aiken format of quiz tools: each question on one line, its four
// choices on the lines below it as "A." (or "A)") to "D.", then the line
// "ANSWER: X"; blank lines between questions.
//
//   What does 'ubiquitous' mean?
//   A. Found everywhere
//   B. Very old
//   C. Hard to see
//   D. Easily broken
//   ANSWER: A

// Questions of an Aiken text (UTF-8); the problems name line and column.
// With OtherKinds::kSkip a question of two, three or more than four choices
// is passed over with a note.
SourceRead ReadAiken(std::string_view text, OtherKinds others = OtherKinds::kFault);

// The entries of a test as Aiken text, UTF-8, one blank line between
// questions.
std::string WriteAiken(std::span<const QuizEntry> entries);

}  // namespace quill::tool
