#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/answers_log.h"
#include "tool/item_analysis.h"

namespace quill::tool {

// One version of a test in one folder, with its test runs.
struct ReportTest {
  std::string name;
  std::string source;
  std::uint32_t crc = 0;
  std::optional<TakenTest> file;  // none when that version is no longer there
  std::vector<const LoggedRun*> runs;
  std::optional<TestStats> stats;  // with the file
};

struct ReportData {
  std::vector<std::string> sources;
  bool multipleSources = false;
  bool utc = false;             // times in UTC, not the local zone
  std::vector<LoggedRun> runs;  // every run, oldest first
  std::vector<ReportTest> tests;
};

// The class report as one HTML page that needs nothing else: no script, no
// file or address outside it (its security policy forbids both), charts as
// inline SVG, laid out to print.
std::string RenderReportHtml(const ReportData& data);

// Text made safe inside HTML and SVG elements and attribute values.
std::string HtmlEscaped(std::string_view text);

}  // namespace quill::tool
