#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/source_text.h"

namespace quill::tool {

// What quiz tools' rich-text editors write, read as a text screen can show
// it, on one line:
// - inline formatting (b, i, u, em, strong, span, sub, sup, font, a and the
//   like, and a word processor's prefixed elements such as <o:p>) is
//   dropped and its text kept;
// - paragraphs and line breaks (p, div, br, headings, with any attributes)
//   become one space between the texts they part;
// - comments (<!-- ... -->) are dropped;
// - named (&eacute;) and numeric (&#233; &#xE9;) character references are
//   read; &nbsp; is a space.
// What a text screen cannot show (img, audio, video, table, lists, math) is
// a fault. A '<' that starts no tag, an element name HTML does not have
// (<noun>) and an unknown reference stay as they are written.
struct PlainText {
  SourceText text;
  std::vector<std::string> dropped;  // the tags and references made plain, each once: "<p>", "&eacute;"
  std::vector<Problem> faults;
};
PlainText PlainFromHtml(const SourceText& html, std::string_view what);

// True when PlainFromHtml would change the text or find a fault in it: such
// a text must be written as plain text to read back as itself.
bool ReadsAsHtml(std::string_view text);

}  // namespace quill::tool
