#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/class_file_names.h"
#include "quiz/run/scoring.h"
#include "tool/plain_text.h"

namespace quill::tool {

// One finished test of the score log, as text for a person: the name
// without its padding, the test's base name, the score as the program
// showed it (right-aligned in 6 characters). UTF-8.
struct ScoreLine {
  std::string name;
  std::string test;
  std::string score;
  std::string source;  // the log it came from, when several are listed
};

struct ScoreLog {
  std::vector<ScoreLine> lines;  // the whole records, oldest first
  std::size_t tornBytes = 0;     // a partial record at the end
};

ScoreLog DecodeScoreLog(std::string_view bytes);

// A score as the program shows it, without its leading blanks: "80%".
inline std::string ShownScore(int right, int asked) {
  return std::string(WithoutLeadingSpaces(ScoreText(right, asked).view()));
}

// Name, test and score in aligned columns under a heading; with
// `withSource`, the source of each line first.
std::string FormatScoreTable(std::span<const ScoreLine> lines, bool withSource = false);

// The header name,test,score and one row per score, the score without its
// leading blanks, for a spreadsheet; with `withSource`, a source column
// first. Cells are made safe for a spreadsheet to open.
std::string FormatScoreCsv(std::span<const ScoreLine> lines, bool withSource = false);

}  // namespace quill::tool
