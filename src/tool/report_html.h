#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/report_data.h"

namespace quill::tool {

// The class report as one HTML page that needs nothing else: no script, no
// file or address outside it (its security policy forbids both), charts as
// inline SVG, laid out to print. It opens with the whole class in one
// table, a row per student, then each test, then each student's runs by
// test: as large as the class and its tests, whatever the number of runs.
std::string RenderReportHtml(const ReportData& data);

// Text made safe inside HTML and SVG elements and attribute values.
std::string HtmlEscaped(std::string_view text);

}  // namespace quill::tool
