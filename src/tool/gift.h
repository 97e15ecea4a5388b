#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/gap_marker.h"
#include "testfile/test_entry.h"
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
// [plain], [markdown], [html]); a question may run over several lines,
// joined with one space. Braces with text after them make a gap question:
// the gap marker stands where the braces were. A backslash before one of
// ~ = # { } : % or before itself stands for that character. Feedback (#...) and $CATEGORY: lines are
// dropped with a note. Every other kind of question is a fault at the line
// where it starts, and so is an HTML tag in a text.

// The questions of a GIFT text (UTF-8), with the faults and notes; each
// question's answer is its right choice's number. Any text is taken.
SourceRead ReadGift(std::string_view text);

// The entries as GIFT, UTF-8, one blank line between questions; a question
// holding the gap marker gets its answers in the gap's place.
std::string WriteGift(std::span<const TestEntry> entries);

}  // namespace quill::tool
