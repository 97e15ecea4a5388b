#include "tool/quiz_csv.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tool/cp437_text.h"
#include "tool/csv.h"

namespace quill::tool {
namespace {

constexpr std::size_t kColumnCount = 6;
constexpr std::array<std::string_view, kColumnCount> kColumns = {"question", "choice1", "choice2",
                                                                 "choice3",  "choice4", "answer"};
constexpr std::array<std::string_view, kColumnCount> kWhat = {"the question", "choice 1", "choice 2",
                                                              "choice 3",     "choice 4", "the answer"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A header name as the teacher may have typed it: "Choice 1", "CHOICE_1"
// and "choice1" are one name.
std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '\t') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

std::optional<std::size_t> ColumnNamed(std::string_view name) {
  std::string normalised = Normalised(name);
  for (std::size_t i = 0; i < kColumnCount; ++i)
    if (normalised == kColumns[i]) return i;
  return std::nullopt;
}

// The first line that holds anything, without a byte order mark.
std::string_view FirstLine(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(" \t,;") != std::string_view::npos) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

// How many of the six names the line holds when cut at `separator`.
std::size_t NamesFound(std::string_view line, char separator) {
  std::size_t found = 0;
  for (;;) {
    std::size_t end = line.find(separator);
    std::string_view name = line.substr(0, end);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (ColumnNamed(name)) ++found;
    if (end == std::string_view::npos) return found;
    line.remove_prefix(end + 1);
  }
}

// The separator of the file, told by its header: the one that cuts it into
// the most of the six names; on a tie a tab, then a semicolon, then a comma.
char SeparatorOf(std::string_view text) {
  std::string_view header = FirstLine(text);
  char best = ',';
  std::size_t most = NamesFound(header, ',');
  for (char separator : {';', '\t'}) {
    std::size_t found = NamesFound(header, separator);
    if (found > most || (found == most && found > 0 && header.find(separator) != std::string_view::npos)) {
      best = separator;
      most = found;
    }
  }
  return best;
}

// Where each of the six columns is in the file's rows.
struct Layout {
  std::array<std::size_t, kColumnCount> index{};
  std::size_t width = 0;   // the number of fields of the header
  std::size_t needed = 0;  // the fields a row must have to reach every column
};

// Where each of the six names stands in the header row, and the other
// columns.
struct HeaderColumns {
  std::array<std::optional<std::size_t>, kColumnCount> found;
  std::vector<std::size_t> extra;
  bool namedTwice = false;
};

// The header's columns, with a problem for each name given twice.
HeaderColumns FindColumns(const CsvRecord& record, SourceRead& result) {
  HeaderColumns columns;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const SourceText& name = record.fields[i].value;
    std::optional<std::size_t> column = ColumnNamed(name.text);
    if (!column) {
      columns.extra.push_back(i);
    } else if (columns.found[*column]) {
      result.problems.push_back(
          {name.start, "the column " + std::string(kColumns[*column]) + " is named twice in the header"});
      columns.namedTwice = true;
    } else {
      columns.found[*column] = i;
    }
  }
  return columns;
}

// Whether all six names are there; a problem with the header when not.
bool HasEveryColumn(const HeaderColumns& columns, const CsvRecord& record, SourceRead& result) {
  std::string missing;
  std::size_t missingCount = 0;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    if (columns.found[c]) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(kColumns[c]);
    ++missingCount;
  }
  if (missingCount == kColumnCount) {
    result.problems.push_back(
        {record.pos, "the first row must be the header " + std::string(kQuizCsvHeader)});
    return false;
  }
  if (missingCount > 0) {
    result.problems.push_back({record.pos, "the header has no column " + missing +
                                               "; the first row must be the header " +
                                               std::string(kQuizCsvHeader)});
    return false;
  }
  return true;
}

// A note of the other columns that have a name: they are passed over.
void NoteOtherColumns(const CsvRecord& record, const std::vector<std::size_t>& extra, SourceRead& result) {
  std::string names;
  std::size_t named = 0;
  for (std::size_t i : extra) {
    if (record.fields[i].value.text.empty()) continue;
    names += (names.empty() ? "'" : ", '") + record.fields[i].value.text + "'";
    ++named;
  }
  if (named > 0)
    result.notes.push_back({record.fields[extra.front()].value.start,
                            (named == 1 ? "the column " + names + " is" : "the columns " + names + " are") +
                                " not part of a test; ignored"});
}

// Reads the header row: the six names in any order, each once; other
// columns are passed over with a note.
std::optional<Layout> ReadHeader(const CsvRecord& record, SourceRead& result) {
  const HeaderColumns columns = FindColumns(record, result);
  if (!HasEveryColumn(columns, record, result) || columns.namedTwice) return std::nullopt;
  Layout layout;
  layout.width = record.fields.size();
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    layout.index[c] = *columns.found[c];
    layout.needed = std::max(layout.needed, *columns.found[c] + 1);
  }
  NoteOtherColumns(record, columns.extra, result);
  return layout;
}

std::string FieldCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

}  // namespace

SourceRead ReadQuizCsv(std::string_view text, std::optional<char> separator) {
  SourceRead result;
  CsvRead csv = ReadCsv(text, separator.value_or(SeparatorOf(text)));
  std::optional<Layout> layout;
  bool headerSeen = false;
  for (CsvRecord& record : csv.records) {
    if (record.Blank()) continue;
    if (!headerSeen) {
      headerSeen = true;
      layout = ReadHeader(record, result);
      if (!layout) return result;
      continue;
    }
    std::size_t count = record.fields.size();
    bool beyond = false;
    for (std::size_t i = layout->width; i < count; ++i)
      beyond = beyond || !record.fields[i].value.text.empty();
    if (count < layout->needed || beyond) {
      result.problems.push_back({record.pos, "this row has " + FieldCount(count) +
                                                 "; each row needs the question, exactly four choices and "
                                                 "the answer (" +
                                                 FieldCount(layout->width) + ", as in the header)"});
      continue;
    }
    SourceQuestion question;
    question.pos = record.pos;
    std::array<SourceText*, kColumnCount> cells = {&question.question,   &question.choices[0],
                                                   &question.choices[1], &question.choices[2],
                                                   &question.choices[3], &question.answer};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      *cells[c] = std::move(record.fields[layout->index[c]].value);
      SourcePos start = cells[c]->start;
      if (JoinLines(*cells[c]))
        result.notes.push_back({start, "a line break in " + std::string(kWhat[c]) + " became a space"});
    }
    result.questions.push_back(std::move(question));
  }
  if (csv.problem) {
    result.problems.push_back(*csv.problem);
  } else if (!headerSeen) {
    result.problems.push_back({{}, "no header row " + std::string(kQuizCsvHeader) + " and no questions"});
  }
  return result;
}

std::string WriteQuizCsv(std::span<const QuizEntry> entries, char separator) {
  std::string out;
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    if (c > 0) out += separator;
    out += kColumns[c];
  }
  out += '\n';
  for (const QuizEntry& entry : entries) {
    std::array<std::string, 6> fields;
    fields[0] = Utf8FromCp437(entry.question.view());
    for (std::size_t j = 0; j < 4; ++j) fields[j + 1] = Utf8FromCp437(entry.choices[j].view());
    fields[5] = Utf8FromCp437(entry.answer.view());
    AppendCsvRecord(out, fields, separator);
  }
  return out;
}

}  // namespace quill::tool
