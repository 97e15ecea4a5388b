// A score log's bytes, as quilltool lists and checks them and as the
// program reads its records.
#include <array>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "quiz/run/score_record.h"
#include "tool/checks.h"
#include "tool/csv.h"
#include "tool/scores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quill::ScoreRecord;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  quill::tool::ScoreLog log = quill::tool::DecodeScoreLog(bytes);
  FUZZ_CHECK(log.lines.size() == size / ScoreRecord::kSize);
  FUZZ_CHECK(log.tornBytes == size % ScoreRecord::kSize);
  quill::tool::CheckResult check = quill::tool::CheckScoreBytes(bytes);
  FUZZ_CHECK(check.count == log.lines.size());
  quill::tool::FormatScoreTable(log.lines);
  // The spreadsheet's rows: the header and one of three fields per record.
  quill::tool::CsvRead rows = quill::tool::ReadCsv(quill::tool::FormatScoreCsv(log.lines));
  FUZZ_CHECK(!rows.problem && rows.records.size() == log.lines.size() + 1);
  for (const quill::tool::CsvRecord& row : rows.records) FUZZ_CHECK(row.fields.size() == 3);

  // A record read and written again reads as the same record, and its
  // bytes past each field's length are zeros.
  for (std::size_t offset = 0; offset + ScoreRecord::kSize <= size; offset += ScoreRecord::kSize) {
    ScoreRecord record;
    record.Read(std::span<const std::uint8_t, ScoreRecord::kSize>(data + offset, ScoreRecord::kSize));
    std::array<std::uint8_t, ScoreRecord::kSize> written{};
    record.Write(written);
    ScoreRecord again;
    again.Read(written);
    FUZZ_CHECK(again.name == record.name && again.testName == record.testName && again.kind == record.kind &&
               again.score == record.score);
    std::array<std::uint8_t, ScoreRecord::kSize> rewritten{};
    again.Write(rewritten);
    FUZZ_CHECK(rewritten == written);
  }
  return 0;
}
