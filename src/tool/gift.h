#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/gap_marker.h"
#include "quiz/file/quiz_entry.h"
#include "tool/source_text.h"

namespace quill::tool {

// GIFT, the text format of quiz tools, in its multiple-choice form: the
// question, then in braces exactly one right answer (=) and three wrong
// ones (~), questions apart by a blank line.
//
//   // a comment
//   ::terse:: What does 'terse' mean? {
//     =brief
//     ~long
//     ~kind
//     ~wet
//   }
//
//   I {=am ~is ~are ~be} happy today.
//
// The title (::...::) is dropped, and so is a format marker ([moodle],
// [plain], [markdown], [html]) before a question or an answer; an answer
// without one has its question's. A question may run over several lines,
// joined with one space. Braces with text after them make a gap question:
// the gap marker stands where the braces were. A backslash before one of
// ~ = # { } : % or before itself stands for that character.
//
// Quiz tools' exports are taken as they come, each change told in a note:
// the HTML of their rich-text editors is made plain text (see
// html_text.h; what a text screen cannot show is a fault), feedback
// (#...) and $CATEGORY: lines are dropped, and so are penalties on wrong
// answers (~%-50%wrong), since a test gives no partial credit. Every other
// kind of question is a fault at the line where it starts (or, with
// OtherKinds::kSkip, passed over with a note); every fault of a question is
// told.

// The questions of a GIFT text (UTF-8), with the faults and notes; each
// question's answer is its right choice's number. Any text is taken.
SourceRead ReadGift(std::string_view text, OtherKinds others = OtherKinds::kFault);

// The entries as GIFT, UTF-8, one blank line between questions, written so
// that they read back as they are: a question holding the gap marker gets
// its answers in the gap's place (after the question when the gap ends
// it, since braces at the end make no gap), and a question whose texts
// would read as HTML or start with a format marker is marked [plain].
std::string WriteGift(std::span<const QuizEntry> entries);

}  // namespace quill::tool
