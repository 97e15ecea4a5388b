#include "tool/csv.h"

#include "tool/plain_text.h"

namespace quill::tool {
namespace {

// A blank that is not the separator: around a field, not between two.
bool IsPadding(char c, char separator) { return IsBlank(c) && c != separator; }

// Walks the text byte by byte and knows the line and character column.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {
    if (text_.starts_with(kUtf8ByteOrderMark)) at_ = kUtf8ByteOrderMark.size();
  }
  bool Done() const { return at_ >= text_.size(); }
  char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  bool AtLineEnd() const { return !Done() && (Peek() == '\n' || Peek() == '\r'); }
  SourcePos Pos() const { return {line_, column_ + 1}; }
  // The byte at the cursor, moving past it.
  char Take() {
    char c = text_[at_++];
    if (StartsCharacter(c)) ++column_;
    if (c == '\n' || (c == '\r' && Peek() != '\n')) NewLine();
    return c;
  }
  // Passes over one line break of any kind.
  void TakeLineEnd() {
    if (Peek() == '\r') ++at_;
    if (Peek() == '\n') ++at_;
    NewLine();
  }

 private:
  void NewLine() {
    ++line_;
    column_ = 0;
  }
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  int column_ = 0;
};

// A field in quotes, the cursor at its opening quote: its text, quotes
// doubled inside it taken as one, then the blanks after it. A problem when
// it is never closed or text follows the closing quote.
std::optional<Problem> ReadQuotedField(Cursor& in, char separator, CsvField& field) {
  const SourcePos opening = in.Pos();
  in.Take();
  field.quoted = true;
  field.value.start = opening;
  for (;;) {
    if (in.Done()) return Problem{opening, "the quoted field that starts here is never closed"};
    SourcePos pos = in.Pos();
    char c = in.Take();
    if (c != '"') {
      field.value.Append(c, pos);
    } else if (in.Peek() == '"') {
      field.value.Append(in.Take(), pos);
    } else {
      break;
    }
  }
  while (IsPadding(in.Peek(), separator)) in.Take();
  if (!in.Done() && !in.AtLineEnd() && in.Peek() != separator)
    return Problem{in.Pos(),
                   "text after a closing quote; a quote inside a quoted field is written twice (\"\")"};
  return std::nullopt;
}

// A field without quotes, up to the separator or the end of its line,
// without the blanks around it.
void ReadPlainField(Cursor& in, char separator, CsvField& field) {
  while (!in.Done() && !in.AtLineEnd() && in.Peek() != separator) {
    SourcePos pos = in.Pos();
    field.value.Append(in.Take(), pos);
  }
  field.value = Trimmed(field.value);
}

// The field at the cursor, quoted or not; the cursor left at what ends it.
std::optional<Problem> ReadField(Cursor& in, char separator, CsvField& field) {
  field.value.start = in.Pos();
  // Blanks before an opening quote are not part of anything.
  std::size_t blanks = 0;
  while (IsPadding(in.Peek(blanks), separator)) ++blanks;
  if (in.Peek(blanks) != '"') {
    ReadPlainField(in, separator, field);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < blanks; ++i) in.Take();
  return ReadQuotedField(in, separator, field);
}

}  // namespace

bool CsvRecord::Blank() const {
  for (const CsvField& field : fields)
    if (!field.value.text.empty()) return false;
  return true;
}

CsvRead ReadCsv(std::string_view text, char separator) {
  CsvRead result;
  Cursor in(text);
  while (!in.Done()) {
    CsvRecord record;
    record.pos = {in.Pos().line, 0};
    for (;;) {
      CsvField field;
      if (std::optional<Problem> problem = ReadField(in, separator, field)) {
        result.problem = problem;
        return result;
      }
      record.fields.push_back(std::move(field));
      if (in.Peek() == separator && !in.Done()) {
        in.Take();
        continue;
      }
      if (in.AtLineEnd()) in.TakeLineEnd();
      break;
    }
    result.records.push_back(std::move(record));
  }
  return result;
}

std::string CsvQuote(std::string_view field, char separator) {
  bool quote = !field.empty() && (IsBlank(field.front()) || IsBlank(field.back()));
  for (char c : field)
    if (c == separator || c == '"' || c == '\n' || c == '\r') quote = true;
  if (!quote) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void AppendCsvRecord(std::string& out, std::span<const std::string> fields, char separator) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(separator);
    out += CsvQuote(fields[i], separator);
  }
  out.push_back('\n');
}

namespace {

bool IsPlainNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
  auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(whole) && digits(fraction);
}

}  // namespace

std::string SpreadsheetCell(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos ||
      IsPlainNumber(text))
    return std::string(text);
  std::string cell = "'";
  cell += text;
  return cell;
}

void AppendReportRecord(std::string& out, std::span<const std::string> cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += CsvQuote(SpreadsheetCell(cells[i]));
  }
  out.push_back('\n');
}

}  // namespace quill::tool
