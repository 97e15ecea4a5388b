/*
 * Reads a test from CSV text into source questions and writes test entries back as CSV.
 * ReadTestCsv picks the separator, has the text cut into records, requires the header as the first
 * row that is not blank, then moves each six-field row into a question. It judges only the shape
 * of the rows; the texts and answers are passed on unchecked, with their positions.
 */
#include "tool/test_csv.h"

#include <array>

#include "tool/cp437.h"
#include "tool/csv.h"

namespace quill::tool {
namespace {

// The order here is also the order of the field indexes used below: 0 the question, 1 to 4 the
// choices, 5 the answer.
constexpr std::array<std::string_view, 6> kColumns = {"question", "choice1", "choice2",
                                                      "choice3",  "choice4", "answer"};

// Only `a` is folded to lower case, so `b` must be given in lower case: "Choice1" matches
// "choice1".
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

bool IsHeader(const CsvRecord& record) {
  if (record.fields.size() != kColumns.size()) return false;
  for (std::size_t i = 0; i < kColumns.size(); ++i)
    if (!SameWord(record.fields[i].value.text, kColumns[i])) return false;
  return true;
}

// The separator of the file, told by its first line.
char SeparatorOf(std::string_view text) {
  std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  bool semicolons = first.find(';') != std::string_view::npos;
  bool commas = first.find(',') != std::string_view::npos;
  // A first line with both marks, or neither, is taken as comma-separated.
  return semicolons && !commas ? ';' : ',';
}

}  // namespace

SourceRead ReadTestCsv(std::string_view text) {
  SourceRead result;
  CsvRead csv = ReadCsv(text, SeparatorOf(text));
  bool headerSeen = false;
  for (CsvRecord& record : csv.records) {
    if (record.Blank()) continue;
    if (!headerSeen) {
      if (!IsHeader(record)) {
        result.problems.push_back(
            {record.pos, "the first row must be the header " + std::string(kTestCsvHeader)});
        // Without the header the columns are unknown, so no row is read.
        return result;
      }
      headerSeen = true;
      continue;
    }
    if (record.fields.size() != kColumns.size()) {
      std::size_t count = record.fields.size();
      result.problems.push_back(
          {record.pos, "this row has " + std::to_string(count) + (count == 1 ? " field" : " fields") +
                           "; each row needs the question, exactly four choices and the answer (6 fields)"});
      // A row of the wrong length is left out but reading goes on, so faults in later rows are
      // told in the same pass.
      continue;
    }
    SourceQuestion question;
    question.pos = record.pos;
    question.question = std::move(record.fields[0].value);
    for (std::size_t j = 0; j < 4; ++j) question.choices[j] = std::move(record.fields[j + 1].value);
    question.answer = std::move(record.fields[5].value);
    result.questions.push_back(std::move(question));
  }
  // A fault of the CSV itself comes after those of the rows, and keeps a missing header from being
  // reported as well.
  if (csv.problem) {
    result.problems.push_back(*csv.problem);
  } else if (!headerSeen) {
    result.problems.push_back({{}, "no header row " + std::string(kTestCsvHeader) + " and no questions"});
  }
  return result;
}

std::string WriteTestCsv(std::span<const TestEntry> entries) {
  std::string out(kTestCsvHeader);
  out += '\n';
  for (const TestEntry& entry : entries) {
    std::array<std::string, 6> fields;
    fields[0] = Utf8FromCp437(entry.question.view());
    for (std::size_t j = 0; j < 4; ++j) fields[j + 1] = Utf8FromCp437(entry.choices[j].view());
    fields[5] = Utf8FromCp437(entry.answer.view());
    AppendCsvRecord(out, fields);
  }
  return out;
}

}  // namespace quill::tool
