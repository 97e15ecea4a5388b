#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "tool/logged_runs.h"
#include "tool/run_source.h"

namespace quill::tool {

// The teacher's commands on the score and answers logs. Each takes the
// logs named on the command line (files, or folders holding the log; none
// means the current folder) and merges them; with more than one log a
// column names the source of each line. Each also reads from any other
// RunSource (run_source.h) with the same output; `hintNewLog` adds, when no
// log could be read, the command that makes one.

struct ReportFormat {
  bool csv = false;
  bool bom = false;  // a UTF-8 byte order mark before the CSV
  bool utc = false;  // times as stored, in UTC, not in the local zone
};

// The score log(s): name, test and score, as a table or CSV.
int Scores(std::span<const std::string> logs, const ReportFormat& format, std::ostream& out,
           std::ostream& err);
int Scores(RunSource& source, const ReportFormat& format, std::ostream& out, std::ostream& err,
           bool hintNewLog = false);

// Every run of the answers log(s), oldest first: when it finished, who,
// which test, right of asked and the score.
int History(std::span<const std::string> logs, const RunFilter& filter, const ReportFormat& format,
            std::ostream& out, std::ostream& err);
int History(RunSource& source, const RunFilter& filter, const ReportFormat& format, std::ostream& out,
            std::ostream& err, bool hintNewLog = false);

// Which of a student's runs: the n-th (1 = the first) of those that match,
// by default the last.
struct RunChoice {
  RunFilter filter;
  std::optional<int> run;
  bool utc = false;  // times as stored, in UTC, not in the local zone
};

// One run question by question, with the choice made and the right one.
int Review(std::span<const std::string> logs, const RunChoice& choice, std::ostream& out, std::ostream& err);
int Review(RunSource& source, const RunChoice& choice, std::ostream& out, std::ostream& err,
           bool hintNewLog = false);

// A test of the questions the student got wrong in that run, from the test
// file of the same bytes.
int Retry(std::span<const std::string> logs, const RunChoice& choice, const std::string& output, bool replace,
          std::ostream& out, std::ostream& err);
int Retry(RunSource& source, const RunChoice& choice, const std::string& output, bool replace,
          std::ostream& out, std::ostream& err, bool hintNewLog = false);

// Item analysis of a test over the test runs of that very version (same
// CRC-32); by default from the answers log in the test's folder.
int Stats(const std::string& quizPath, std::span<const std::string> logs, const ReportFormat& format,
          std::ostream& out, std::ostream& err);
int Stats(RunSource& source, const std::string& quizPath, const ReportFormat& format, std::ostream& out,
          std::ostream& err);

// The class report, one HTML file, from the answers logs and tests of the
// folders (the current folder when none is given).
int Report(std::span<const std::string> folders, const std::string& output, std::ostream& out,
           std::ostream& err, bool utc);
int Report(RunSource& source, const std::string& output, std::ostream& out, std::ostream& err, bool utc);

}  // namespace quill::tool
