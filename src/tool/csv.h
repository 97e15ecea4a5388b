#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/source_text.h"

namespace quill::tool {

// Comma-separated values as RFC 4180 has them, read the way spreadsheets
// write them: records end in CRLF or LF, a field in double quotes may hold
// the separator, line breaks and doubled quotes. An unquoted field is taken
// without the blanks around it; a quoted field exactly as quoted.

struct CsvField {
  SourceText value;
  bool quoted = false;
};

struct CsvRecord {
  SourcePos pos;
  std::vector<CsvField> fields;
  bool Blank() const;  // every field empty
};

struct CsvRead {
  std::vector<CsvRecord> records;
  std::optional<Problem> problem;  // the reading stopped here
};

// A UTF-8 byte order mark at the start is passed over.
CsvRead ReadCsv(std::string_view text, char separator = ',');

// The field as it must be written: in quotes when it holds the separator,
// a quote, a line break or blanks at either end, with quotes doubled.
std::string CsvQuote(std::string_view field, char separator = ',');

// One record of fields and its line break (LF).
void AppendCsvRecord(std::string& out, std::span<const std::string> fields, char separator = ',');

// A cell of a report for a spreadsheet, made safe to open: a text that a
// spreadsheet would take for a formula (one starting with =, +, -, @, a
// tab or a carriage return) gets a single quote in front, so that it shows
// as the text it is. A plain number (digits, perhaps a leading minus and a
// decimal point) is left as it is.
std::string SpreadsheetCell(std::string_view text);

// One record of a report: each cell made safe, then quoted as needed.
void AppendReportRecord(std::string& out, std::span<const std::string> cells);

// Put in front of a report for spreadsheets that guess the encoding.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace quill::tool
