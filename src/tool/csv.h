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

}  // namespace quill::tool
