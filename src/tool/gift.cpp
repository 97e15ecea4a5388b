#include "tool/gift.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "tool/cp437_text.h"
#include "tool/html_text.h"
#include "tool/plain_text.h"
#include "tool/source_lines.h"

namespace quill::tool {
namespace {

constexpr std::string_view kSpecial = "~=#{}:";
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One byte of a question's lines with its escape resolved: an escaped byte
// stands for itself, never for the syntax of the format.
struct Char {
  char byte;
  SourcePos pos;
  bool escaped = false;
};
using Chars = std::vector<Char>;

bool Is(const Char& c, char byte) { return c.byte == byte && !c.escaped; }

// The number between the percent signs of a weighted answer: 50, -33.3.
bool IsWeight(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  bool digits = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

void AppendLine(const SourceLine& line, Chars& out) {
  int column = 0;
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    char c = line.text[i];
    if (StartsCharacter(c)) ++column;
    SourcePos pos{line.number, column};
    if (c == '\\' && i + 1 < line.text.size()) {
      char next = line.text[i + 1];
      // \% too, which the export writes before an answer that starts with
      // what would read as a weight.
      if (kSpecial.find(next) != std::string_view::npos || next == '\\' || next == '%') {
        out.push_back({next, pos, true});
        ++i;
        ++column;
        continue;
      }
      if (next == 'n') {  // a line break written out, as some tools do
        out.push_back({'\n', pos});
        ++i;
        ++column;
        continue;
      }
    }
    out.push_back({c, pos});
  }
}

std::size_t SkipSpace(const Chars& c, std::size_t i, std::size_t end) {
  while (i < end && IsBlankOrBreak(c[i].byte)) ++i;
  return i;
}

std::size_t Find(const Chars& c, std::size_t from, std::size_t end, char byte) {
  for (std::size_t i = from; i < end; ++i)
    if (Is(c[i], byte)) return i;
  return kNone;
}

bool HasText(const Chars& c, std::size_t from, std::size_t end) { return SkipSpace(c, from, end) < end; }

// The text without blanks at either end. A no-break space there is a blank
// like the others: the format has no way to write one there.
SourceText WithoutBlanksAround(SourceText text) {
  constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
  for (;;) {
    text = Trimmed(text);
    if (text.text.starts_with(kNoBreakSpace)) {
      text.text.erase(0, kNoBreakSpace.size());
      text.where.erase(text.where.begin(), text.where.begin() + kNoBreakSpace.size());
    } else if (text.text.ends_with(kNoBreakSpace)) {
      text.text.resize(text.text.size() - kNoBreakSpace.size());
      text.where.resize(text.where.size() - kNoBreakSpace.size());
    } else {
      return text;
    }
  }
}

// The text of the bytes, its lines joined with one space, without the
// blanks around it.
SourceText TextOf(const Chars& c, std::size_t begin, std::size_t end, SourcePos start) {
  SourceText text;
  text.start = begin < c.size() ? c[begin].pos : start;
  for (std::size_t i = begin; i < end; ++i) text.Append(c[i].byte, c[i].pos);
  JoinLines(text);
  return WithoutBlanksAround(std::move(text));
}

// The end of a format marker ([moodle], [plain], [markdown], [html], any
// case) at the start of the text, and whether it says plain text.
struct FormatMarker {
  std::size_t length;
  bool plain;
};
std::optional<FormatMarker> FormatMarkerAt(std::string_view text) {
  for (std::string_view word : {"[moodle]", "[plain]", "[markdown]", "[html]"})
    if (StartsIgnoringCase(text, word)) return FormatMarker{word.size(), word == "[plain]"};
  return std::nullopt;
}
std::optional<FormatMarker> FormatMarkerAt(const Chars& c, std::size_t i, std::size_t end) {
  std::string start;
  for (std::size_t j = i; j < end && j < i + 10 && !c[j].escaped; ++j) start += c[j].byte;
  return FormatMarkerAt(start);
}

struct Answer {
  bool right;
  SourcePos pos;  // of its = or ~
  std::size_t begin;
  std::size_t end;
  bool plain;  // its text is plain text, not HTML
};

// A question of another kind than a test's: what it is, for the note that
// skips it, and the fault that refuses it.
struct OtherKind {
  std::string kind;
  std::string fault;
};
OtherKind NotMultipleChoice(std::string kind) { return {kind, kind + " is not a multiple-choice question"}; }

// What the answers between a question's braces are.
struct Answers {
  std::vector<Answer> list;           // empty when they could not be told apart
  std::optional<OtherKind> other;     // of another kind than a test's
  std::optional<Problem> fault;       // not even that can be told
  std::optional<SourcePos> feedback;  // where the first feedback starts
  std::optional<SourcePos> penalty;   // where the first weight on a wrong answer starts
  std::string penalties;              // those weights, each once: "%-50%, %-100%"
};

// Reads the answers between the braces at `open` and `close`.
class AnswerReader {
 public:
  AnswerReader(const Chars& c, bool plain) : c_(c), plain_(plain) {}

  Answers Read(std::size_t open, std::size_t close) {
    Answers answers;
    std::size_t i = SkipSpace(c_, open + 1, close);
    answers.other = KindBeforeAnswers(i, close);
    if (answers.other) return answers;
    if (!List(i, close, answers)) return answers;
    // The kind from the answers as written, before their weights and
    // formats are taken off.
    std::optional<OtherKind> listed = KindOfList(answers.list);
    ReadEachAnswer(answers);
    if (!answers.other) answers.other = std::move(listed);
    return answers;
  }

 private:
  // A question of another kind told by what its braces start with.
  std::optional<OtherKind> KindBeforeAnswers(std::size_t i, std::size_t close) const {
    if (i >= close) return NotMultipleChoice("an essay question ({} with nothing in it)");
    if (Is(c_[i], '#') && !GeneralFeedbackAt(i, close))
      return NotMultipleChoice("a numerical question ({#...})");
    if (IsTrueFalse(i, close)) return NotMultipleChoice("a true-false question ({T} or {F})");
    return std::nullopt;
  }

  // The answers from `i` to the closing brace, each from its = or ~ to the
  // next answer or feedback, and where the first feedback starts; false,
  // with the fault, when text comes before the first answer.
  bool List(std::size_t i, std::size_t close, Answers& answers) const {
    std::vector<Answer>& list = answers.list;
    enum class In { kNothing, kAnswer, kFeedback, kGeneralFeedback } in = In::kNothing;
    for (std::size_t j = i; j < close; ++j) {
      const Char& ch = c_[j];
      if (in == In::kGeneralFeedback) continue;
      if (Is(ch, '=') || Is(ch, '~')) {
        if (in == In::kAnswer) list.back().end = j;
        list.push_back({ch.byte == '=', ch.pos, j + 1, close, plain_});
        in = In::kAnswer;
        continue;
      }
      if (Is(ch, '#')) {
        if (!answers.feedback) answers.feedback = ch.pos;
        if (GeneralFeedbackAt(j, close)) {
          if (in == In::kAnswer) list.back().end = j;
          in = In::kGeneralFeedback;
        } else if (in == In::kAnswer) {
          list.back().end = j;
          in = In::kFeedback;
        }
        continue;
      }
      if (in == In::kNothing && !IsBlankOrBreak(ch.byte)) {
        answers.fault =
            Problem{ch.pos, "text before the first answer; each answer starts with = (right) or ~ (wrong)"};
        list.clear();
        return false;
      }
    }
    return true;
  }

  // Each answer's weight and its own format, after its weight, as quiz
  // tools write them.
  void ReadEachAnswer(Answers& answers) const {
    for (Answer& answer : answers.list) {
      ReadWeight(answer, answers);
      std::size_t k = SkipSpace(c_, answer.begin, answer.end);
      if (std::optional<FormatMarker> marker = FormatMarkerAt(c_, k, answer.end)) {
        answer.plain = marker->plain;
        answer.begin = k + marker->length;
      }
    }
  }

  // A question of another kind told by its answers: how many are right
  // and wrong, and whether they pair things off (->).
  std::optional<OtherKind> KindOfList(std::span<const Answer> list) const {
    int right = 0, wrong = 0;
    bool matching = false;
    for (const Answer& answer : list) {
      (answer.right ? right : wrong) += 1;
      for (std::size_t j = answer.begin; j + 1 < answer.end; ++j)
        matching = matching || (Is(c_[j], '-') && Is(c_[j + 1], '>'));
    }
    if (wrong == 0 && matching) return NotMultipleChoice("a matching question (->)");
    if (wrong == 0) return NotMultipleChoice("a short-answer question (only = answers)");
    if (right == 1 && wrong == 3) return std::nullopt;
    std::string counts = std::to_string(right) + " right and " + std::to_string(wrong) + " wrong";
    return OtherKind{
        "a multiple-choice question with " + counts + " answers",
        "a test question has exactly one right answer (=) and three wrong ones (~); this one has " + counts};
  }

  // A weight (%50%) at the start of the answer: a full one on the right
  // answer and none on a wrong one say nothing more than = and ~; a penalty
  // on a wrong one is dropped with a note, since a test gives no partial
  // credit; any other belongs to a question with several right answers.
  void ReadWeight(Answer& answer, Answers& answers) const {
    std::size_t k = SkipSpace(c_, answer.begin, answer.end);
    if (k >= answer.end || !Is(c_[k], '%')) return;
    std::size_t percent = k + 1;
    std::string weight;
    while (percent < answer.end && !Is(c_[percent], '%')) weight += c_[percent++].byte;
    if (percent >= answer.end || !IsWeight(weight)) return;
    answer.begin = percent + 1;
    if (weight == (answer.right ? "100" : "0")) return;
    if (!answer.right && weight.starts_with('-')) {
      if (!answers.penalty) answers.penalty = c_[k].pos;
      std::string written = "%" + weight + "%";
      if (answers.penalties.find(written) == std::string::npos)
        answers.penalties += (answers.penalties.empty() ? "" : ", ") + written;
      return;
    }
    if (!answers.other)
      answers.other =
          OtherKind{"a question with several right answers (an answer with a weight of %" + weight + "%)",
                    "an answer with a weight (%" + weight +
                        "%) belongs to a question with several right answers, not a multiple-choice "
                        "test question"};
  }
  bool GeneralFeedbackAt(std::size_t j, std::size_t close) const {
    for (std::size_t k = j; k < j + 4; ++k)
      if (k >= close || !Is(c_[k], '#')) return false;
    return true;
  }
  bool IsTrueFalse(std::size_t i, std::size_t close) const {
    std::string word;
    std::size_t j = i;
    for (; j < close && !IsBlankOrBreak(c_[j].byte) && !Is(c_[j], '#'); ++j) word += AsciiLower(c_[j].byte);
    if (word != "t" && word != "f" && word != "true" && word != "false") return false;
    j = SkipSpace(c_, j, close);
    return j == close || Is(c_[j], '#');
  }

  const Chars& c_;
  bool plain_;
};

// The tags and references one question's texts had made plain, for its note.
class HtmlDropped {
 public:
  // The text as a test shows it, its faults added to `faults`.
  SourceText Plain(const SourceText& text, bool plain, std::string_view what, std::vector<Problem>& faults) {
    if (plain) return text;
    PlainText made = PlainFromHtml(text, what);
    faults.insert(faults.end(), made.faults.begin(), made.faults.end());
    for (std::string& item : made.dropped)
      if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(std::move(item));
    // What a tag parted from the text may be a blank at its end now.
    return WithoutBlanksAround(std::move(made.text));
  }
  bool any() const { return !items_.empty(); }
  std::string Note() const {
    constexpr std::size_t kListed = 6;
    std::string note = "HTML made plain text:";
    for (std::size_t i = 0; i < items_.size() && i < kListed; ++i) note += (i == 0 ? " " : ", ") + items_[i];
    if (items_.size() > kListed) note += " and " + std::to_string(items_.size() - kListed) + " more";
    return note;
  }

 private:
  std::vector<std::string> items_;
};

// Where a question's parts are: its own text, after the title (::...::)
// and a format marker, and the braces of its answers.
struct QuestionParts {
  std::size_t text = 0;
  bool plain = false;        // a format marker says plain text
  std::size_t open = kNone;  // kNone: no answers in braces, a description
  std::size_t close = kNone;
  std::optional<Problem> fault;  // the parts cannot be told apart
};
QuestionParts PartsOf(const Chars& c) {
  QuestionParts parts;
  std::size_t end = c.size();
  std::size_t i = SkipSpace(c, 0, end);
  if (i + 1 < end && Is(c[i], ':') && Is(c[i + 1], ':')) {
    std::size_t j = i + 2;
    while (j + 1 < end && !(Is(c[j], ':') && Is(c[j + 1], ':'))) ++j;
    if (j + 1 >= end) {
      parts.fault = Problem{c[i].pos, "the title that starts here with :: is never closed with ::"};
      return parts;
    }
    i = SkipSpace(c, j + 2, end);
  }
  if (std::optional<FormatMarker> marker = FormatMarkerAt(c, i, end)) {
    parts.plain = marker->plain;
    i += marker->length;
  }
  parts.text = i;

  parts.open = Find(c, i, end, '{');
  if (parts.open == kNone) return parts;
  parts.close = Find(c, parts.open + 1, end, '}');
  if (parts.close == kNone) {
    parts.fault = Problem{c[parts.open].pos, "the answers that start here with { are never closed with }"};
  } else if (std::size_t second = Find(c, parts.close + 1, end, '{'); second != kNone) {
    parts.fault = Problem{c[second].pos, "a second set of answers; a test question has one"};
  }
  return parts;
}

// The question's own bytes, with the gap marker in place of the braces
// when text follows them.
Chars QuestionChars(const Chars& c, const QuestionParts& parts) {
  Chars text(c.begin() + static_cast<std::ptrdiff_t>(parts.text),
             c.begin() + static_cast<std::ptrdiff_t>(parts.open));
  if (HasText(c, parts.close + 1, c.size())) {
    for (char m : kGapMarker) text.push_back({m, c[parts.open].pos, true});
    text.insert(text.end(), c.begin() + static_cast<std::ptrdiff_t>(parts.close + 1), c.end());
  }
  return text;
}

// The question as a test shows it: its text and choices made plain, and
// its right choice's number; what in them a test cannot show is added to
// `faults`.
SourceQuestion QuestionOf(const Chars& c, const QuestionParts& parts, const Answers& answers, SourcePos pos,
                          SourcePos textStart, HtmlDropped& html, std::vector<Problem>& faults) {
  SourceQuestion question;
  question.pos = pos;
  Chars text = QuestionChars(c, parts);
  question.question =
      html.Plain(TextOf(text, 0, text.size(), textStart), parts.plain, "the question", faults);
  for (std::size_t j = 0; j < answers.list.size(); ++j) {
    const Answer& answer = answers.list[j];
    SourceText choice = TextOf(c, answer.begin, answer.end, answer.pos);
    if (choice.text.empty()) choice.start = answer.pos;
    choice = html.Plain(choice, answer.plain, "choice " + std::to_string(j + 1), faults);
    if (j >= question.choices.size()) continue;
    question.choices[j] = std::move(choice);
    if (answer.right) {
      question.answer.start = answer.pos;
      question.answer.Append(static_cast<char>('1' + j), answer.pos);
    }
  }
  return question;
}

// The notes of what a question taken from a quiz tool lost on the way.
void NoteDropped(const Answers& answers, const HtmlDropped& html, SourcePos textStart,
                 std::vector<Problem>& notes) {
  if (answers.feedback) notes.push_back({*answers.feedback, "feedback (#...) dropped; a test shows none"});
  if (answers.penalty)
    notes.push_back({*answers.penalty, "weights on wrong answers (" + answers.penalties +
                                           ") dropped; a test gives no partial credit"});
  if (html.any()) notes.push_back({textStart, html.Note()});
}

void ReadQuestion(const Chars& c, int startLine, OtherKinds others, SourceRead& result) {
  SourcePos questionPos{startLine, 0};
  auto other = [&](const OtherKind& kind) {
    if (others == OtherKinds::kSkip)
      result.notes.push_back({questionPos, std::string(kSkippedNote) + kind.kind});
    else
      result.problems.push_back({questionPos, kind.fault});
  };
  QuestionParts parts = PartsOf(c);
  if (parts.fault) {
    result.problems.push_back(*parts.fault);
    return;
  }
  if (parts.open == kNone) {
    other({"a description (no answers in braces)",
           "a question with no answers in braces (a description) is not a test question"});
    return;
  }
  Answers answers = AnswerReader(c, parts.plain).Read(parts.open, parts.close);
  if (answers.fault) {
    result.problems.push_back(*answers.fault);
    return;
  }
  if (answers.other && (others == OtherKinds::kSkip || answers.list.empty())) {
    other(*answers.other);
    return;
  }
  // Every fault of the question is told at once: its kind and what in its
  // texts a test cannot show.
  std::vector<Problem> faults;
  if (answers.other) faults.push_back({questionPos, answers.other->fault});
  HtmlDropped html;
  SourcePos textStart = parts.text < c.size() ? c[parts.text].pos : questionPos;
  SourceQuestion question = QuestionOf(c, parts, answers, questionPos, textStart, html, faults);
  if (!faults.empty()) {
    result.problems.insert(result.problems.end(), faults.begin(), faults.end());
    return;
  }
  NoteDropped(answers, html, textStart, result.notes);
  result.questions.push_back(std::move(question));
}

// A text written so that it reads back as itself.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

SourceRead ReadGift(std::string_view text, OtherKinds others) {
  SourceRead result;
  Chars chunk;
  int startLine = 0;
  auto finish = [&] {
    if (!chunk.empty()) ReadQuestion(chunk, startLine, others, result);
    chunk.clear();
  };
  for (const SourceLine& line : SplitLines(text)) {
    std::size_t first = line.FirstNonBlank();
    std::string_view rest = line.text.substr(first);
    if (line.Blank()) {
      finish();
      continue;
    }
    if (rest.starts_with("//")) continue;
    if (chunk.empty() && StartsIgnoringCase(rest, "$CATEGORY:")) {
      result.notes.push_back({{line.number, line.ColumnOf(first)}, "category line ignored; a test has none"});
      continue;
    }
    if (chunk.empty()) {
      startLine = line.number;
    } else {
      SourcePos last = chunk.back().pos;
      chunk.push_back({'\n', {last.line, last.column + 1}});
    }
    AppendLine(line, chunk);
  }
  finish();
  return result;
}

std::string WriteGift(std::span<const QuizEntry> entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QuizEntry& entry = entries[i];
    if (i > 0) out += '\n';
    std::string question = Utf8FromCp437(entry.question.view());
    std::array<std::string, 4> choices;
    // Texts that would read as HTML are marked plain, the answers with
    // their question; a question starting with what reads as a marker too.
    bool plain = FormatMarkerAt(question) || ReadsAsHtml(question);
    for (std::size_t j = 0; j < choices.size(); ++j) {
      choices[j] = Utf8FromCp437(entry.choices[j].view());
      plain = plain || ReadsAsHtml(choices[j]);
    }
    // The answers on lines of their own after a question, on the line
    // itself in a gap. Braces at the end make no gap, so there the marker
    // stays in the question and the answers follow it.
    std::size_t gap = question.find(kGapMarker);
    if (gap != std::string::npos &&
        question.find_first_not_of(' ', gap + kGapMarker.size()) == std::string::npos)
      gap = std::string::npos;
    std::string_view apart = gap == std::string::npos ? "\n" : " ";
    std::string block = "{";
    const std::size_t right = static_cast<std::size_t>(entry.RightChoice());
    for (std::size_t j = 0; j < choices.size(); ++j) {
      block += j == 0 && gap != std::string::npos ? "" : apart;
      block += right == j + 1 ? '=' : '~';
      // An answer of its own format marker's text gets one that is read
      // in its place.
      if (FormatMarkerAt(choices[j])) block += "[plain]";
      std::string choice = Escaped(choices[j]);
      block += choice.starts_with('%') ? "\\" + choice : choice;
    }
    block += gap == std::string::npos ? "\n}" : "}";
    std::string line = gap == std::string::npos
                           ? Escaped(question) + " " + block
                           : Escaped(question.substr(0, gap)) + block +
                                 Escaped(std::string_view(question).substr(gap + kGapMarker.size()));
    // A line that would read as a comment gets an empty title before it.
    if (plain)
      line = "[plain]" + line;
    else if (line.starts_with("//"))
      line = "::::" + line;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace quill::tool
