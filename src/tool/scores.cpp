/*
 * Turns the bytes of a score log into lines of text, and such lines into an aligned table or CSV.
 * Decoding steps through the log a record at a time and fills name, test and score. It leaves
 * source empty, so a caller that asks for the source column must fill it in before formatting.
 */
#include "tool/scores.h"

#include <array>
#include <cstdint>

#include "quiz/run/score_record.h"
#include "tool/cp437_text.h"
#include "tool/csv.h"
#include "tool/printable.h"
#include "tool/text_table.h"

namespace quill::tool {
namespace {

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimStart(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

ScoreLog DecodeScoreLog(std::string_view bytes) {
  ScoreLog log;
  std::size_t count = bytes.size() / ScoreRecord::kSize;
  // The bytes after the last whole record are counted, not decoded: with 62-byte records, a log of
  // 129 bytes gives two lines and 5 torn bytes.
  log.tornBytes = bytes.size() % ScoreRecord::kSize;
  std::array<std::uint8_t, ScoreRecord::kSize> raw;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < raw.size(); ++k)
      raw[k] = static_cast<std::uint8_t>(bytes[i * ScoreRecord::kSize + k]);
    ScoreRecord record;
    record.Read(raw);
    // Printable: a forged record must not reach the terminal as controls.
    log.lines.push_back({Printable(Utf8FromCp437(TrimEnd(record.name.view()))),
                         Printable(Utf8FromCp437(record.testName.view())),
                         Printable(Utf8FromCp437(record.score.view())),
                         {}});
  }
  return log;
}

std::string FormatScoreTable(std::span<const ScoreLine> lines, bool withSource) {
  using Align = TextTable::Align;
  std::vector<TextTable::Column> columns = {{"Name"}, {"Test"}, {"Score", Align::kRight, 6}};
  // The heading and each row below must put the source at the same place, or the cells would stand
  // under the wrong columns.
  if (withSource) columns.insert(columns.begin(), {"Source"});
  TextTable table(std::move(columns));
  for (const ScoreLine& line : lines) {
    std::vector<std::string> row = {line.name, line.test, line.score};
    if (withSource) row.insert(row.begin(), line.source);
    table.AddRow(std::move(row));
  }
  return table.Render();
}

std::string FormatScoreCsv(std::span<const ScoreLine> lines, bool withSource) {
  std::string out;
  std::vector<std::string> header = {"name", "test", "score"};
  if (withSource) header.insert(header.begin(), "source");
  AppendReportRecord(out, header);
  for (const ScoreLine& line : lines) {
    // The score is stored padded on the left for the table; here "   80%" becomes "80%", so that
    // no blanks end up in the cell.
    std::vector<std::string> fields = {line.name, line.test, std::string(TrimStart(line.score))};
    if (withSource) fields.insert(fields.begin(), line.source);
    AppendReportRecord(out, fields);
  }
  return out;
}

}  // namespace quill::tool
