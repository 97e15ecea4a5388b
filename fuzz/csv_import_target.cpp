// quilltool's CSV import: any text read as a spreadsheet's test.
#include <cstdint>

#include "fuzz/import_checks.h"
#include "tool/csv.h"
#include "tool/test_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quill::fuzz::CheckImport(text, quill::tool::ReadTestCsv, quill::tool::WriteTestCsv);

  // The plain reader, on either separator: every record it gives lies in
  // the text, and a field's places are one per byte.
  for (char separator : {',', ';'}) {
    quill::tool::CsvRead csv = quill::tool::ReadCsv(text, separator);
    for (const quill::tool::CsvRecord& record : csv.records)
      for (const quill::tool::CsvField& field : record.fields) {
        FUZZ_CHECK(field.value.where.size() == field.value.text.size());
        FUZZ_CHECK(field.value.text.size() <= size);
      }
  }
  return 0;
}
