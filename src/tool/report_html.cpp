/*
 * Renders a finished ReportData as one HTML page with inline style and SVG charts.
 * RenderReportHtml passes a single string through the section writers, which append to it in page
 * order: head, class table, tests, confused pairs, students. Texts from the data go through
 * HtmlEscaped where they are written, while helpers that return ready markup, such as Shown and
 * Number, are inserted as they are. ReportCollector::Finish must have run before, since the
 * scores, latest times and statistics read here are set by it; the statistics decide whether a
 * test's questions are shown.
 */
#include "tool/report_html.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "quiz/run/scoring.h"
#include "tool/cp437_text.h"
#include "tool/scores.h"
#include "tool/text_table.h"

namespace quill::tool {
namespace {

// The class names here are the ones the writers below put on their elements, so a rename has to be
// made on both sides. The bar colours carry meaning: the base colour for an ordinary bar, red for
// a flagged question, orange for a confused pair. The colour-adjust rule asks the browser to keep
// them in print.
constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; color: #111; margin: 2em auto; max-width: 58em; padding: 0 1em; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.3em; border-bottom: 2px solid #345; margin-top: 1.6em; break-after: avoid; }
h3 { font-size: 1.1em; margin-bottom: 0.3em; break-after: avoid; }
h4 { font-size: 0.95em; margin: 0.8em 0 0.2em; break-after: avoid; }
section { break-inside: avoid; margin-bottom: 1.2em; }
p.note { color: #444; font-size: 0.9em; }
table { border-collapse: collapse; margin: 0.4em 0; font-size: 0.9em; }
th, td { border: 1px solid #aab; padding: 2px 8px; text-align: left; vertical-align: top; }
th { background: #e8ecf2; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
td.q { min-width: 16em; }
svg { display: block; margin: 0.3em 0; }
svg text { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 11px; fill: #111; }
.bar { fill: #4a78b0; }
.bar.flagged { fill: #c0392b; }
.bar.confused { fill: #d98c1f; }
.axis { stroke: #555; stroke-width: 1; }
.flag { color: #b0281b; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@media print { body { margin: 0; max-width: none; } h2 { break-before: auto; } }
)";

std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

std::string Num(double value) { return Fixed(value, 1); }

std::string CrcText(std::uint32_t crc) {
  // Eight hexadecimal digits, with leading zeros, and the closing zero byte.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

std::string Question(const ReportQuiz& test, int entry) {
  // Entries are numbered from 1, hence the step down. The test must have its file, which holds
  // wherever its stats are set, as callers check first.
  return Utf8FromCp437(test.file->entries[static_cast<std::size_t>(entry - 1)].question.view());
}

// Columns of runs by score: 0-9 %, 10-19 %, ..., 90-100 %.
void ScoreDistribution(std::string& html, const ReportQuiz& test) {
  const std::array<int, 10>& bins = test.bins;
  // At least 1, so that a test with all bins empty does not divide by zero below.
  int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
  constexpr int kLeft = 30, kBarWidth = 38, kGap = 6, kTop = 12, kHeight = 120;
  // Ten columns of 38 with gaps of 6 take 440, so the chart is 480 wide; the last column spans 432
  // to 470 and ends before the axis does, at 474.
  const int width = kLeft + 10 * (kBarWidth + kGap) + 10;
  const int height = kTop + kHeight + 34;
  html += "<svg class=\"chart distribution\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
          std::to_string(width) + "\" height=\"" + std::to_string(height) +
          "\" role=\"img\" aria-label=\"Runs of " + HtmlEscaped(test.name) + " by score\">\n";
  const int base = kTop + kHeight;
  html += "<line class=\"axis\" x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(base) +
          "\" x2=\"" + std::to_string(width - 6) + "\" y2=\"" + std::to_string(base) + "\"/>\n";
  html += "<text x=\"2\" y=\"" + std::to_string(kTop + 8) + "\">" + std::to_string(most) + "</text>\n";
  for (int i = 0; i < 10; ++i) {
    int x = kLeft + kGap + i * (kBarWidth + kGap);
    // The fullest bin takes the whole 120 and the others their share, rounded down: 3 runs where
    // the most is 7 give 51.
    int h = bins[static_cast<std::size_t>(i)] * kHeight / most;
    if (h > 0)
      html += "<rect class=\"bar\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(base - h) +
              "\" width=\"" + std::to_string(kBarWidth) + "\" height=\"" + std::to_string(h) + "\"><title>" +
              std::to_string(bins[static_cast<std::size_t>(i)]) + " runs</title></rect>\n";
    // Tested on the count, not the height: 1 run beside a bin of 121 has height 0 and so no bar,
    // but its number is still written.
    if (bins[static_cast<std::size_t>(i)] > 0)
      html += "<text x=\"" + std::to_string(x + kBarWidth / 2 - 4) + "\" y=\"" +
              std::to_string(base - h - 2) + "\">" + std::to_string(bins[static_cast<std::size_t>(i)]) +
              "</text>\n";
    // The last label reads 90-100, since a full score is counted in that bin.
    html += "<text x=\"" + std::to_string(x + 2) + "\" y=\"" + std::to_string(base + 14) + "\">" +
            std::to_string(i * 10) + (i == 9 ? "-100" : "-" + std::to_string(i * 10 + 9)) + "</text>\n";
  }
  html += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(base + 30) +
          "\">score in per cent; bar height: number of runs</text>\n</svg>\n";
}

// One bar per question: the share right, flagged questions in red.
void FacilityBars(std::string& html, const ReportQuiz& test) {
  constexpr int kLabel = 300, kBar = 260, kRow = 20, kTop = 6;
  const int rows = static_cast<int>(test.stats->items.size());
  const int width = kLabel + kBar + 160;
  // The 22 below the rows hold the end of the axis and the legend: with 10 rows the axis ends at
  // 208, the legend stands at 222 and the chart is 228 high.
  const int height = kTop + rows * kRow + 22;
  html += "<svg class=\"chart facility\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
          std::to_string(width) + "\" height=\"" + std::to_string(height) +
          "\" role=\"img\" aria-label=\"Share right per question of " + HtmlEscaped(test.name) + "\">\n";
  for (int r = 0; r < rows; ++r) {
    const ItemStats& item = test.stats->items[static_cast<std::size_t>(r)];
    int y = kTop + r * kRow;
    bool flagged = item.flags.Any();
    // The text is cut before it is escaped. The other way round, a cut could fall inside an entity
    // such as &amp; and leave a broken one, and entities would count as several columns of width.
    html += "<text x=\"0\" y=\"" + std::to_string(y + 13) + "\">" + std::to_string(item.entry) + ". " +
            HtmlEscaped(CutToWidth(Question(test, item.entry), 44)) + "</text>\n";
    // Rounded to the nearest unit: a third right gives 86.67 and so a bar of 87.
    int w = static_cast<int>(item.facility * kBar + 0.5);
    // A question no one got right still has a bar one unit wide, so that its colour and its hover
    // title remain.
    html += "<rect class=\"bar" + std::string(flagged ? " flagged" : "") + "\" x=\"" +
            std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
            std::to_string(std::max(w, 1)) + "\" height=\"" + std::to_string(kRow - 6) + "\"><title>" +
            std::to_string(item.right) + " of " + std::to_string(item.asked) + " right</title></rect>\n";
    // The text follows the bar's end. After a full bar it starts at 564 of 720, which leaves 156
    // for the percentage and the short flags.
    html += "<text x=\"" + std::to_string(kLabel + std::max(w, 1) + 4) + "\" y=\"" + std::to_string(y + 13) +
            "\">" + Fixed(100 * item.facility, 0) + " %" +
            (flagged ? " \u2691 " + HtmlEscaped(item.flags.Short()) : std::string()) + "</text>\n";
  }
  int axis = kTop + rows * kRow + 2;
  html += "<line class=\"axis\" x1=\"" + std::to_string(kLabel) + "\" y1=\"" + std::to_string(kTop) +
          "\" x2=\"" + std::to_string(kLabel) + "\" y2=\"" + std::to_string(axis) + "\"/>\n";
  html += "<text x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(axis + 14) +
          "\">share right; red \u2691: a question to look at</text>\n</svg>\n";
}

void ItemTable(std::string& html, const ReportQuiz& test) {
  html +=
      "<table class=\"items\"><tr><th>Entry</th><th>Question</th><th>Right</th><th>Facility</th>"
      "<th>Discrimination</th><th>1</th><th>2</th><th>3</th><th>4</th><th>To look at</th></tr>\n";
  for (const ItemStats& item : test.stats->items) {
    // A question without a discrimination shows a dash, written as a ready entity and therefore
    // not passed through HtmlEscaped.
    html += "<tr><td class=\"n\">" + std::to_string(item.entry) + "</td><td class=\"q\">" +
            HtmlEscaped(Question(test, item.entry)) + "</td><td class=\"n\">" + std::to_string(item.right) +
            "/" + std::to_string(item.asked) + "</td><td class=\"n\">" + Fixed(item.facility, 2) +
            "</td><td class=\"n\">" + (item.discrimination ? Fixed(*item.discrimination, 2) : "&ndash;") +
            "</td>";
    // Choices are numbered from 1 and picks from 0. A key of 0 matches no column, so that row has
    // no star.
    for (int c = 1; c <= 4; ++c)
      html += "<td class=\"n\">" + std::to_string(item.picks[static_cast<std::size_t>(c - 1)]) +
              (c == item.key ? "*" : "") + "</td>";
    std::string flags;
    // The separator goes before each flag but the first, so a question without flags gets an empty
    // cell.
    for (const std::string& flag : item.flags.Long())
      flags += (flags.empty() ? "" : "; ") + HtmlEscaped(flag);
    html += "<td class=\"flag\">" + flags + "</td></tr>\n";
  }
  html +=
      "</table>\n<p class=\"note\">Facility: the share right. Discrimination: corrected point-biserial, "
      "each question against the rest of the test. 1 to 4: how often each choice was picked, * the "
      "key.</p>\n";
}

// One wrong choice for one question, with its picks summed over the tests. The texts are UTF-8 and
// not yet escaped; ConfusedChart cuts them to width first and escapes them after.
struct Confusion {
  std::string question;
  std::string chosen;
  std::string right;
  int count = 0;
};

// Wrong answers of every test, by question and the choice taken instead:
// how often each wrong choice was picked.
std::vector<Confusion> MostConfused(const ReportData& data, std::size_t most) {
  // Keyed by the texts of question and choice, not by test, so the same pair in two tests or two
  // versions becomes one line: 3 picks in one and 2 in the other count as 5.
  std::map<std::pair<std::string, std::string>, Confusion> pairs;
  for (const ReportQuiz& test : data.tests) {
    // Stats are set only for a version whose file was found, so this check also covers the use of
    // test.file below.
    if (!test.stats) continue;
    for (const ItemStats& item : test.stats->items) {
      const QuizEntry& entry = test.file->entries[static_cast<std::size_t>(item.entry - 1)];
      for (int chosen = 1; chosen <= 4; ++chosen) {
        int picks = item.picks[static_cast<std::size_t>(chosen - 1)];
        // Choices no one picked are left out, so a pair in the list has a count of at least 1 and
        // an empty list means there is nothing to chart.
        if (chosen == item.key || picks == 0) continue;
        Confusion c{
            Utf8FromCp437(entry.question.view()),
            Utf8FromCp437(entry.choices[static_cast<std::size_t>(chosen - 1)].view()),
            item.key ? Utf8FromCp437(entry.choices[static_cast<std::size_t>(item.key - 1)].view()) : "", 0};
        // The pair starts at count 0 and the picks are added whether it is new or already there.
        // An existing pair keeps the right answer it was first stored with.
        pairs.try_emplace({c.question, c.chosen}, c).first->second.count += picks;
      }
    }
  }
  std::vector<Confusion> list;
  for (auto& [key, c] : pairs) list.push_back(c);
  // The map yields pairs sorted by question and choice, and a stable sort keeps that order among
  // equal counts, so the same data gives the same page and the same pairs survive the cut below.
  std::stable_sort(list.begin(), list.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  if (list.size() > most) list.resize(most);
  return list;
}

void ConfusedChart(std::string& html, const std::vector<Confusion>& pairs) {
  constexpr int kLabel = 470, kBar = 200, kRow = 20, kTop = 4;
  // Starting at 1 keeps the division below defined whatever the counts.
  int most = 1;
  for (const Confusion& c : pairs) most = std::max(most, c.count);
  const int height = kTop + static_cast<int>(pairs.size()) * kRow + 6;
  html += "<svg class=\"chart confused\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
          std::to_string(kLabel + kBar + 40) + "\" height=\"" + std::to_string(height) +
          "\" role=\"img\" aria-label=\"Most confused word pairs\">\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Confusion& c = pairs[i];
    int y = kTop + static_cast<int>(i) * kRow;
    // Both parts are shortened to fit the 470 left of the bars; the hover title gives the wrong
    // choice in full, together with the right one.
    std::string label = CutToWidth(c.question, 36) + " \u2192 " + CutToWidth(c.chosen, 20);
    html += "<text x=\"0\" y=\"" + std::to_string(y + 13) + "\">" + HtmlEscaped(label) + "</text>\n";
    // Scaled to the largest count: 3 where the most is 8 gives 75 of 200. The floor of 2 keeps
    // rare pairs visible, as 1 beside 150 would come to 1.
    int w = std::max(2, c.count * kBar / most);
    html += "<rect class=\"bar confused\" x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 3) +
            "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(kRow - 6) + "\"><title>" +
            HtmlEscaped(c.chosen) + " taken for " + HtmlEscaped(c.right) + "</title></rect>\n";
    html += "<text x=\"" + std::to_string(kLabel + w + 4) + "\" y=\"" + std::to_string(y + 13) + "\">" +
            std::to_string(c.count) + "</text>\n";
  }
  html += "</svg>\n";
}

// Returns cell content that is already markup, so it must not be escaped again. An empty score
// means no test run, which differs from a score of 0.
std::string Shown(const std::optional<RunScore>& score) {
  if (!score) return "&ndash;";
  return ShownScore(score->right, score->asked);
}

std::string Number(int n) { return "<td class=n>" + std::to_string(n) + "</td>"; }

// The second argument asks for local time, hence the negation; the table headings add (UTC) under
// the same flag.
std::string Time(const std::string& finished, const ReportData& data) {
  return "<td>" + HtmlEscaped(ShownTime(finished, !data.utc)) + "</td>";
}

// The whole class at a glance: a row per student.
void ClassTable(std::string& html, const ReportData& data) {
  const std::string zone = data.utc ? " (UTC)" : "";
  html +=
      "<table class=\"class\"><tr><th>Student</th><th>Test runs</th><th>Best</th><th>Last</th>"
      "<th>Practice</th><th>Abandoned</th><th>First run" +
      zone + "</th><th>Latest" + zone + "</th></tr>\n";
  // first() reads the student's first group, which exists because Add makes a group in the same
  // call that makes the student.
  for (const ReportStudent& student : data.students)
    html += "<tr><td>" + HtmlEscaped(student.name) + "</td>" + Number(student.tests) + "<td class=n>" +
            Shown(student.best) + "</td><td class=n>" + Shown(student.last) + "</td>" +
            Number(student.practice) + Number(student.abandoned) + Time(student.first(), data) +
            Time(student.latest(), data) + "</tr>\n";
  html += "</table>\n";
}

// The runs by test of each student who took more than one test (or one
// in more than one folder): how many of each kind, the best and last
// score, the first and the latest; a row per student and test, however
// many runs. For the others the class table says it all.
void StudentTable(std::string& html, const ReportData& data) {
  const std::string zone = data.utc ? " (UTC)" : "";
  // Rows are gathered first, since whether a table is needed at all is known only after every
  // student has been looked at.
  std::string rows;
  for (const ReportStudent& student : data.students) {
    if (student.groups.size() < 2) continue;
    bool firstRow = true;
    for (const ReportGroup& group : student.groups) {
      // The name stands only in a student's first row. The source cell depends on the same flag as
      // its heading below; if the two differed, the columns would shift.
      rows += "<tr><td>" + (firstRow ? HtmlEscaped(student.name) : std::string()) + "</td>" +
              (data.multipleSources ? "<td>" + HtmlEscaped(group.source) + "</td>" : std::string()) + "<td>" +
              HtmlEscaped(group.test) + "</td>" + Number(group.tests) + "<td class=n>" + Shown(group.best) +
              "</td><td class=n>" + Shown(group.last) + "</td>" + Number(group.practice) +
              Number(group.abandoned) + Time(group.first, data) + Time(group.latest, data) + "</tr>\n";
      firstRow = false;
    }
  }
  if (rows.empty()) {
    html +=
        "<p class=\"note\">Every student took one test in one folder: the class table above says it "
        "all.</p>\n";
    return;
  }
  html +=
      "<p class=\"note\">Each student who took more than one test, or one in more than one folder: the runs "
      "by test.</p>\n<table class=\"students\"><tr><th>Student</th>" +
      std::string(data.multipleSources ? "<th>Source</th>" : "") +
      "<th>Test</th><th>Test runs</th><th>Best</th><th>Last</th><th>Practice</th><th>Abandoned</th>"
      "<th>First run" +
      zone + "</th><th>Latest" + zone + "</th></tr>\n" + rows + "</table>\n";
}

// The page's head, its style, and where its runs come from.
void PageTop(std::string& html, const ReportData& data) {
  // The policy blocks everything except inline style, so a script, an image file or a web font
  // added to the page would not load unless the policy is changed too.
  html +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Quillmark class report</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<h1>Class report</h1>\n";
  std::string sources;
  for (const std::string& source : data.sources)
    sources += (sources.empty() ? "" : ", ") + HtmlEscaped(source);
  html += "<p class=\"note\">From " + sources + ": " + std::to_string(data.runs) + " runs (" +
          std::to_string(data.testRuns) + " tests) of " + std::to_string(data.students.size()) +
          " students.</p>\n";
}

void ClassSection(std::string& html, const ReportData& data) {
  html += "<h2>Class</h2>\n";
  if (data.students.empty()) {
    html += "<p>No one has taken a test yet.</p>\n";
    return;
  }
  html +=
      "<p class=\"note\">A row per student: test runs (practice and abandoned attempts apart), the best "
      "and the last score, the first and the latest run of any kind. A student's own runs are one "
      "<code>quilltool history --name NAME</code> away, "
      "and each of them question by question one <code>quilltool review --name NAME --run N</code>.</p>\n";
  ClassTable(html, data);
}

// One test: its runs and scores, and, while the version taken is still in
// its folder, how each question fared.
void QuizSection(std::string& html, const ReportQuiz& test, const ReportData& data) {
  html += "<section class=\"test\"><h3>" + HtmlEscaped(test.name) +
          (data.multipleSources ? " <small>(" + HtmlEscaped(test.source) + ")</small>" : "") + "</h3>\n";
  // A listed test can have no counted runs, when each of them was refused for contradicting the
  // test. Otherwise scores of 35 and 85 give a mean of 60.0.
  double mean = test.runs > 0 ? test.percentSum / test.runs : 0;
  html += "<p>" + std::to_string(test.runs) + " test runs, mean score " + Num(mean) + " %";
  if (test.stats)
    html += ", standard deviation " + Fixed(test.stats->spread, 2) + " questions, KR-20 " +
            (test.stats->kr20 ? Fixed(*test.stats->kr20, 2) : "&ndash;");
  html += ". <span class=\"note\">CRC-32 " + CrcText(test.crc) + "</span></p>\n";
  html += "<h4>Score distribution</h4>\n";
  ScoreDistribution(html, test);
  // The distribution above needs only the bins, which are filled without the file; what follows
  // needs the questions. This early return has to close the section itself.
  if (!test.stats) {
    html += "<p class=\"note\">This version of " + HtmlEscaped(test.name) +
            ".TST is no longer in its folder, so its questions cannot be shown.</p></section>\n";
    return;
  }
  html += "<h4>Share right per question</h4>\n";
  FacilityBars(html, test);
  ItemTable(html, test);
  html += "</section>\n";
}

void ConfusedSection(std::string& html, const ReportData& data) {
  html += "<h2>Most confused word pairs</h2>\n";
  // At most 12 pairs, which makes a chart up to 250 high.
  std::vector<Confusion> confused = MostConfused(data, 12);
  if (confused.empty()) {
    html += "<p>No wrong answers yet.</p>\n";
    return;
  }
  html += "<p class=\"note\">The question and the wrong choice taken for its answer, by how often.</p>\n";
  ConfusedChart(html, confused);
}

}  // namespace

// Works byte by byte, which suits UTF-8: the five characters are ASCII, and the bytes of longer
// sequences do not coincide with them. Both quotes are replaced so that the result also fits
// inside an attribute, such as the charts' aria-label. It must be applied once to a text, as a
// second pass would turn &amp; into &amp;amp;.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string RenderReportHtml(const ReportData& data) {
  std::string html;
  // About what it will take, so that the page is not copied as it grows.
  std::size_t rows = data.students.size();
  for (const ReportStudent& student : data.students) rows += student.groups.size();
  // 25 students with 30 groups and 2 tests reserve 16384 + 11000 + 24000 = 51384 bytes. A wrong
  // estimate costs memory or a copy, not correctness.
  html.reserve(16384 + 200 * rows + 12000 * data.tests.size());
  PageTop(html, data);
  ClassSection(html, data);
  html += "<h2>Tests</h2>\n";
  if (data.tests.empty()) html += "<p>No test has been taken yet.</p>\n";
  for (const ReportQuiz& test : data.tests) QuizSection(html, test, data);
  ConfusedSection(html, data);
  html += "<h2>Students</h2>\n";
  // Skipped without students, because StudentTable would then find no rows and say that every
  // student took one test.
  if (!data.students.empty()) StudentTable(html, data);
  return html;
}

}  // namespace quill::tool
