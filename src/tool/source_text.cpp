/*
 * Tidies text taken from a source file by building it anew, each kept byte carried over with its
 * place, which needs one entry in where for each byte given.
 */
#include "tool/source_text.h"

#include "tool/plain_text.h"

namespace quill::tool {
namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool JoinLines(SourceText& text) {
  if (text.text.find_first_of("\r\n") == std::string::npos) return false;
  SourceText joined;
  joined.start = text.start;
  std::size_t i = 0;
  while (i < text.text.size()) {
    if (!IsLineBreak(text.text[i])) {
      joined.Append(text.text[i], text.where[i]);
      ++i;
      continue;
    }
    SourcePos at = text.where[i];
    // Blanks before the break are already copied, so they come off text and where together to keep
    // the two in step: "a \n b" becomes "a b".
    while (!joined.text.empty() && IsBlank(joined.text.back())) {
      joined.text.pop_back();
      joined.where.pop_back();
    }
    while (i < text.text.size() && IsBlankOrBreak(text.text[i])) ++i;
    if (!joined.text.empty() && i < text.text.size()) joined.Append(' ', at);
  }
  text = std::move(joined);
  return true;
}

SourceText Trimmed(const SourceText& text) {
  std::size_t begin = 0;
  std::size_t end = text.text.size();
  while (begin < end && IsBlankOrBreak(text.text[begin])) ++begin;
  while (end > begin && IsBlankOrBreak(text.text[end - 1])) --end;
  SourceText trimmed;
  // Text of blanks alone leaves begin past the last place, so the old start is kept.
  trimmed.start = begin < text.where.size() ? text.where[begin] : text.start;
  for (std::size_t i = begin; i < end; ++i) trimmed.Append(text.text[i], text.where[i]);
  return trimmed;
}

}  // namespace quill::tool
