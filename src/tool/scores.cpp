#include "tool/scores.h"

#include <array>
#include <cstdint>

#include "testing/score_record.h"
#include "tool/cp437.h"
#include "tool/csv.h"
#include "tool/printable.h"
#include "tool/source_text.h"

namespace quill::tool {
namespace {

std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if (StartsCharacter(c)) ++n;
  return n;
}

void Column(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  out.append(width - Characters(text), ' ');
}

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
                         Printable(Utf8FromCp437(record.score.view()))});
  }
  return log;
}

std::string FormatScoreTable(std::span<const ScoreLine> lines) {
  constexpr std::string_view kName = "Name", kTest = "Test", kScore = "Score";
  std::size_t nameWidth = kName.size();
  std::size_t testWidth = kTest.size();
  std::size_t scoreWidth = 6;  // as the program writes it
  for (const ScoreLine& line : lines) {
    nameWidth = std::max(nameWidth, Characters(line.name));
    testWidth = std::max(testWidth, Characters(line.test));
    scoreWidth = std::max(scoreWidth, Characters(line.score));
  }
  std::string out;
  auto row = [&](std::string_view name, std::string_view test, std::string_view score) {
    Column(out, name, nameWidth + 2);
    Column(out, test, testWidth + 2);
    out.append(scoreWidth - Characters(score), ' ');
    out += score;
    out += '\n';
  };
  row(kName, kTest, kScore);
  for (const ScoreLine& line : lines) row(line.name, line.test, line.score);
  return out;
}

std::string FormatScoreCsv(std::span<const ScoreLine> lines) {
  std::string out;
  std::array<std::string, 3> header = {"name", "test", "score"};
  AppendCsvRecord(out, header);
  for (const ScoreLine& line : lines) {
    std::array<std::string, 3> fields = {line.name, line.test, std::string(TrimStart(line.score))};
    AppendCsvRecord(out, fields);
  }
  return out;
}

}  // namespace quill::tool
