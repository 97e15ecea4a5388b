// quilltool's CSV import: any text read as a spreadsheet's test.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/import_checks.h"
#include "tool/csv.h"
#include "tool/quiz_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Read as the header tells; written back with each separator the tool
  // writes, and read again as its header tells.
  for (char separator : {',', ';', '\t'})
    quill::fuzz::CheckImport(
        text, [](std::string_view t) { return quill::tool::ReadQuizCsv(t); },
        [separator](std::span<const quill::QuizEntry> entries) {
          return quill::tool::WriteQuizCsv(entries, separator);
        });

  // The plain reader, on either separator: a field's places are one per
  // byte, and what it read comes back the same through the tool's own
  // writing of CSV (after the byte order mark, which the reader passes over).
  for (char separator : {',', ';'}) {
    quill::tool::CsvRead csv = quill::tool::ReadCsv(text, separator);
    std::string written = "\xEF\xBB\xBF";
    for (const quill::tool::CsvRecord& record : csv.records) {
      std::vector<std::string> values;
      for (const quill::tool::CsvField& field : record.fields) {
        FUZZ_CHECK(field.value.where.size() == field.value.text.size());
        values.push_back(field.value.text);
      }
      quill::tool::AppendCsvRecord(written, values, separator);
    }
    if (csv.problem) continue;
    quill::tool::CsvRead again = quill::tool::ReadCsv(written, separator);
    FUZZ_CHECK(!again.problem && again.records.size() == csv.records.size());
    for (std::size_t r = 0; r < csv.records.size(); ++r) {
      FUZZ_CHECK(again.records[r].fields.size() == csv.records[r].fields.size());
      for (std::size_t f = 0; f < csv.records[r].fields.size(); ++f)
        FUZZ_CHECK(again.records[r].fields[f].value.text == csv.records[r].fields[f].value.text);
    }
  }
  return 0;
}
