#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quill::tool {

// A place in a text file a teacher edits: 1-based line and column, the
// column counted in characters. Line 0 means the file as a whole; column 0
// means the line as a whole.
struct SourcePos {
  int line = 0;
  int column = 0;
};

// A piece of a problem report: where, and what is wrong there.
struct Problem {
  SourcePos pos;
  std::string message;
};

// Text taken from a source file, UTF-8, with the place of each of its
// bytes, so that a fault found later can be pointed at exactly.
struct SourceText {
  std::string text;
  std::vector<SourcePos> where;  // one per byte of text
  SourcePos start;               // where the text begins (also when empty)

  void Append(char byte, SourcePos pos) {
    text.push_back(byte);
    where.push_back(pos);
  }
  SourcePos At(std::size_t offset) const { return offset < where.size() ? where[offset] : start; }
};

// One question as read from a CSV or Aiken file, before it becomes a test
// entry; nothing in it has been checked yet.
struct SourceQuestion {
  SourcePos pos;
  SourceText question;
  std::array<SourceText, 4> choices;
  SourceText answer;
};

// What a reader makes of a whole file: the questions, or the problems that
// stop it (then `questions` may hold what was read before them), and notes
// on what it took in a form of its own without losing anything.
struct SourceRead {
  std::vector<SourceQuestion> questions;
  std::vector<Problem> problems;
  std::vector<Problem> notes;
};

// What a reader does with a question of another kind than a test's (one
// right answer and three wrong ones) in a quiz tool's question bank: by
// default it is a fault; skipped, it is passed over with a note naming its
// line and its kind.
enum class OtherKinds { kFault, kSkip };
inline constexpr std::string_view kSkippedNote = "skipped: ";  // how each such note starts

// Each line break of the text, with the blanks around it, made one space;
// one at either end is dropped. False when there was none.
bool JoinLines(SourceText& text);

// The text without blanks (spaces, tabs, line breaks) at either end.
SourceText Trimmed(const SourceText& text);

// The number of a character column: bytes that continue a UTF-8 sequence
// do not start a new one.
constexpr bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace quill::tool
