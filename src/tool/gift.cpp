#include "tool/gift.h"

#include <array>
#include <optional>
#include <vector>

#include "tool/cp437.h"
#include "tool/source_lines.h"

namespace quill::tool {
namespace {

constexpr std::string_view kSpecial = "~=#{}:";
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i)
    if (Lower(text[i]) != Lower(start[i])) return false;
  return true;
}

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
  while (i < end && IsSpace(c[i].byte)) ++i;
  return i;
}

std::size_t Find(const Chars& c, std::size_t from, std::size_t end, char byte) {
  for (std::size_t i = from; i < end; ++i)
    if (Is(c[i], byte)) return i;
  return kNone;
}

bool HasText(const Chars& c, std::size_t from, std::size_t end) { return SkipSpace(c, from, end) < end; }

// The text of the bytes, its lines joined with one space, without the
// blanks around it.
SourceText TextOf(const Chars& c, std::size_t begin, std::size_t end, SourcePos start) {
  SourceText text;
  text.start = begin < c.size() ? c[begin].pos : start;
  for (std::size_t i = begin; i < end; ++i) text.Append(c[i].byte, c[i].pos);
  JoinLines(text);
  // A no-break space at either end is a blank like the others: the format
  // has no way to write one there.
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

// A text as an HTML question holds it: a paragraph around it all is
// dropped and the common entities are read. A tag anywhere else has no
// plain form, in HTML questions or others.
struct HtmlEntity {
  std::string_view name;
  std::string_view text;
};
constexpr std::array<HtmlEntity, 7> kEntities = {{{"&amp;", "&"},
                                                  {"&lt;", "<"},
                                                  {"&gt;", ">"},
                                                  {"&quot;", "\""},
                                                  {"&#39;", "'"},
                                                  {"&apos;", "'"},
                                                  {"&nbsp;", "\xC2\xA0"}}};

bool IsTagStart(std::string_view text, std::size_t i) {
  if (text[i] != '<' || i + 1 >= text.size()) return false;
  char next = Lower(text[i + 1]);
  return ((next >= 'a' && next <= 'z') || next == '/' || next == '!') &&
         text.find('>', i) != std::string_view::npos;
}

bool MakePlain(SourceText& text, bool html, std::string_view what, SourceRead& result, bool& htmlDropped) {
  if (html && StartsIgnoringCase(text.text, "<p>") && text.text.size() >= 7 &&
      StartsIgnoringCase(std::string_view(text.text).substr(text.text.size() - 4), "</p>")) {
    SourceText inner;
    inner.start = text.start;
    for (std::size_t i = 3; i + 4 < text.text.size(); ++i) inner.Append(text.text[i], text.where[i]);
    text = Trimmed(inner);
    htmlDropped = true;
  }
  for (std::size_t i = 0; i < text.text.size(); ++i) {
    if (!IsTagStart(text.text, i)) continue;
    std::size_t end = text.text.find('>', i);
    std::string tag = text.text.substr(i, std::min<std::size_t>(end - i + 1, 24));
    result.problems.push_back(
        {text.At(i), "HTML tag " + tag + " in " + std::string(what) + "; a test shows plain text only"});
    return false;
  }
  if (!html || text.text.find('&') == std::string::npos) return true;
  SourceText decoded;
  decoded.start = text.start;
  for (std::size_t i = 0; i < text.text.size();) {
    bool found = false;
    for (const HtmlEntity& entity : kEntities) {
      if (text.text.compare(i, entity.name.size(), entity.name) != 0) continue;
      for (char b : entity.text) decoded.Append(b, text.where[i]);
      i += entity.name.size();
      found = true;
      htmlDropped = true;
      break;
    }
    if (!found) {
      decoded.Append(text.text[i], text.where[i]);
      ++i;
    }
  }
  text = std::move(decoded);
  return true;
}

struct Answer {
  bool right;
  SourcePos pos;  // of its = or ~
  std::size_t begin;
  std::size_t end;
};

// Reads the answers between the braces at `open` and `close`: none when
// they are not those of a multiple-choice question with one right and
// three wrong answers, the fault then reported.
class AnswerReader {
 public:
  AnswerReader(const Chars& c, SourcePos question, SourceRead& result)
      : c_(c), question_(question), result_(result) {}

  std::optional<std::vector<Answer>> Read(std::size_t open, std::size_t close) {
    std::size_t i = SkipSpace(c_, open + 1, close);
    if (i >= close)
      return Fault("an essay question ({} with nothing in it) is not a multiple-choice question");
    if (Is(c_[i], '#') && !GeneralFeedbackAt(i, close))
      return Fault("a numerical question ({#...}) is not a multiple-choice question");
    if (IsTrueFalse(i, close))
      return Fault("a true-false question ({T} or {F}) is not a multiple-choice question");

    std::vector<Answer> answers;
    enum class In { kNothing, kAnswer, kFeedback, kGeneralFeedback } in = In::kNothing;
    for (std::size_t j = i; j < close; ++j) {
      const Char& ch = c_[j];
      if (in == In::kGeneralFeedback) continue;
      if (Is(ch, '=') || Is(ch, '~')) {
        if (in == In::kAnswer) answers.back().end = j;
        answers.push_back({ch.byte == '=', ch.pos, j + 1, close});
        in = In::kAnswer;
        continue;
      }
      if (Is(ch, '#')) {
        if (!feedback_) feedback_ = ch.pos;
        if (GeneralFeedbackAt(j, close)) {
          if (in == In::kAnswer) answers.back().end = j;
          in = In::kGeneralFeedback;
        } else if (in == In::kAnswer) {
          answers.back().end = j;
          in = In::kFeedback;
        }
        continue;
      }
      if (in == In::kNothing && !IsSpace(ch.byte)) {
        result_.problems.push_back(
            {ch.pos, "text before the first answer; each answer starts with = (right) or ~ (wrong)"});
        return std::nullopt;
      }
    }

    int right = 0, wrong = 0;
    bool matching = false;
    for (Answer& answer : answers) {
      (answer.right ? right : wrong) += 1;
      for (std::size_t j = answer.begin; j + 1 < answer.end; ++j)
        matching = matching || (Is(c_[j], '-') && Is(c_[j + 1], '>'));
      std::size_t k = SkipSpace(c_, answer.begin, answer.end);
      if (k < answer.end && Is(c_[k], '%')) {
        std::size_t percent = k + 1;
        std::string weight;
        while (percent < answer.end && !Is(c_[percent], '%')) weight += c_[percent++].byte;
        if (percent < answer.end && IsWeight(weight)) {
          // A full weight on the right answer and none on a wrong one say
          // nothing more than = and ~ do.
          if (weight != (answer.right ? "100" : "0"))
            return Fault(
                "an answer with a weight (%" + weight +
                "%) belongs to a question with several right answers, not a multiple-choice test question");
          answer.begin = percent + 1;
        }
      }
    }
    if (wrong == 0 && matching) return Fault("a matching question (->) is not a multiple-choice question");
    if (wrong == 0)
      return Fault("a short-answer question (only = answers) is not a multiple-choice question");
    if (right != 1 || wrong != 3)
      return Fault(
          "a test question has exactly one right answer (=) and three wrong ones (~); this one has " +
          std::to_string(right) + " right and " + std::to_string(wrong) + " wrong");
    return answers;
  }

  // Where the first feedback of the answers starts, if they have any.
  std::optional<SourcePos> feedback() const { return feedback_; }

 private:
  std::nullopt_t Fault(std::string message) {
    result_.problems.push_back({question_, std::move(message)});
    return std::nullopt;
  }
  bool GeneralFeedbackAt(std::size_t j, std::size_t close) const {
    for (std::size_t k = j; k < j + 4; ++k)
      if (k >= close || !Is(c_[k], '#')) return false;
    return true;
  }
  bool IsTrueFalse(std::size_t i, std::size_t close) const {
    std::string word;
    std::size_t j = i;
    for (; j < close && !IsSpace(c_[j].byte) && !Is(c_[j], '#'); ++j) word += Lower(c_[j].byte);
    if (word != "t" && word != "f" && word != "true" && word != "false") return false;
    j = SkipSpace(c_, j, close);
    return j == close || Is(c_[j], '#');
  }

  const Chars& c_;
  SourcePos question_;
  SourceRead& result_;
  std::optional<SourcePos> feedback_;
};

void ReadQuestion(const Chars& c, int startLine, SourceRead& result) {
  SourcePos questionPos{startLine, 0};
  std::size_t end = c.size();
  std::size_t i = SkipSpace(c, 0, end);
  if (i + 1 < end && Is(c[i], ':') && Is(c[i + 1], ':')) {
    std::size_t j = i + 2;
    while (j + 1 < end && !(Is(c[j], ':') && Is(c[j + 1], ':'))) ++j;
    if (j + 1 >= end) {
      result.problems.push_back({c[i].pos, "the title that starts here with :: is never closed with ::"});
      return;
    }
    i = SkipSpace(c, j + 2, end);
  }
  bool html = false;
  if (i < end && c[i].byte == '[') {
    std::string word;
    std::size_t j = i + 1;
    for (; j < end && j < i + 10 && c[j].byte != ']'; ++j) word += Lower(c[j].byte);
    if (j < end && c[j].byte == ']' &&
        (word == "moodle" || word == "plain" || word == "markdown" || word == "html")) {
      html = word == "html";
      i = j + 1;
    }
  }

  std::size_t open = Find(c, i, end, '{');
  if (open == kNone) {
    result.problems.push_back(
        {questionPos, "a question with no answers in braces (a description) is not a test question"});
    return;
  }
  std::size_t close = Find(c, open + 1, end, '}');
  if (close == kNone) {
    result.problems.push_back({c[open].pos, "the answers that start here with { are never closed with }"});
    return;
  }
  if (std::size_t second = Find(c, close + 1, end, '{'); second != kNone) {
    result.problems.push_back({c[second].pos, "a second set of answers; a test question has one"});
    return;
  }
  AnswerReader reader(c, questionPos, result);
  std::optional<std::vector<Answer>> answers = reader.Read(open, close);
  if (!answers) return;

  // The question, with the gap marker in place of the braces when text
  // follows them.
  Chars text(c.begin() + static_cast<std::ptrdiff_t>(i), c.begin() + static_cast<std::ptrdiff_t>(open));
  if (HasText(c, close + 1, end)) {
    for (char m : kGapMarker) text.push_back({m, c[open].pos, true});
    text.insert(text.end(), c.begin() + static_cast<std::ptrdiff_t>(close + 1), c.end());
  }
  SourcePos textStart = i < end ? c[i].pos : questionPos;
  SourceQuestion question;
  question.pos = questionPos;
  question.question = TextOf(text, 0, text.size(), textStart);
  bool htmlDropped = false;
  bool plain = MakePlain(question.question, html, "the question", result, htmlDropped);
  int rightChoice = 0;
  for (std::size_t j = 0; j < answers->size(); ++j) {
    const Answer& answer = (*answers)[j];
    question.choices[j] = TextOf(c, answer.begin, answer.end, answer.pos);
    if (question.choices[j].text.empty()) question.choices[j].start = answer.pos;
    plain =
        MakePlain(question.choices[j], html, "choice " + std::to_string(j + 1), result, htmlDropped) && plain;
    if (answer.right) {
      rightChoice = static_cast<int>(j + 1);
      question.answer.start = answer.pos;
      question.answer.Append(static_cast<char>('0' + rightChoice), answer.pos);
    }
  }
  if (!plain) return;
  if (reader.feedback())
    result.notes.push_back({*reader.feedback(), "feedback (#...) dropped; a test shows none"});
  if (htmlDropped) result.notes.push_back({textStart, "HTML paragraph marks and entities made plain text"});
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

SourceRead ReadGift(std::string_view text) {
  SourceRead result;
  Chars chunk;
  int startLine = 0;
  auto finish = [&] {
    if (!chunk.empty()) ReadQuestion(chunk, startLine, result);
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

std::string WriteGift(std::span<const TestEntry> entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TestEntry& entry = entries[i];
    if (i > 0) out += '\n';
    // The answers on lines of their own after a question, on the line
    // itself in a gap.
    std::string question = Utf8FromCp437(entry.question.view());
    std::size_t gap = question.find(kGapMarker);
    std::string_view apart = gap == std::string::npos ? "\n" : " ";
    std::string block = "{";
    char right = entry.answer.empty() ? '?' : static_cast<char>(entry.answer[0]);
    for (std::size_t j = 0; j < entry.choices.size(); ++j) {
      block += j == 0 && gap != std::string::npos ? "" : apart;
      block += right == static_cast<char>('1' + j) ? '=' : '~';
      std::string choice = Escaped(Utf8FromCp437(entry.choices[j].view()));
      block += choice.starts_with('%') ? "\\" + choice : choice;
    }
    block += gap == std::string::npos ? "\n}" : "}";
    std::string line = gap == std::string::npos
                           ? Escaped(question) + " " + block
                           : Escaped(question.substr(0, gap)) + block +
                                 Escaped(std::string_view(question).substr(gap + kGapMarker.size()));
    // A line that would read as a comment or a format marker gets an
    // empty title before it.
    if (line.starts_with("//") || line.starts_with("[")) line = "::::" + line;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace quill::tool
