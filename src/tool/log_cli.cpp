#include "tool/log_cli.h"

#include <CLI/CLI.hpp>

namespace quill::tool {
namespace {

void AddCsvOptions(CLI::App* command, ReportFormat& format) {
  CLI::Option* csv = command->add_flag("--csv", format.csv, "CSV for a spreadsheet");
  command->add_flag("--bom", format.bom, "Put a UTF-8 byte order mark before the CSV")->needs(csv);
}

void AddLogs(CLI::App* command, std::vector<std::string>& logs, std::string_view what) {
  command->add_option("LOG", logs,
                      std::string(what) +
                          " logs or folders holding one (default: the current folder); "
                          "several are merged, with a column naming the source");
}

void AddUtc(CLI::App* command, bool& utc) {
  command->add_flag("--utc", utc, "Times in UTC, as stored (default: the local time zone, named)");
}

}  // namespace

LogCommandLine::LogCommandLine(CLI::App& app) {
  // Each command is parsed on its own, so they can share the option fields.
  scores_ = app.add_subcommand("scores", "List the score log");
  AddLogs(scores_, logs_, "Score");
  scores_->add_flag("--csv", format_.csv, "CSV with the header name,test,score, for a spreadsheet");
  scores_->add_flag("--bom", format_.bom, "Put a UTF-8 byte order mark before the CSV")
      ->needs(scores_->get_option("--csv"));

  history_ = app.add_subcommand("history", "List every run of the answers log with its date and time");
  AddLogs(history_, logs_, "Answers");
  history_->add_option("--name", choice_.filter.name,
                       "Only the student of this name (or names containing it)");
  history_->add_option("--test", choice_.filter.test, "Only this test (its base name)");
  AddCsvOptions(history_, format_);
  AddUtc(history_, format_.utc);

  review_ = app.add_subcommand("review", "Show one run question by question, fit to print");
  AddLogs(review_, logs_, "Answers");
  review_->add_option("--name", choice_.filter.name, "The student")->required();
  review_->add_option("--test", choice_.filter.test, "Only runs of this test");
  review_->add_option("--run", choice_.run, "The student's N-th run (1 the first; default the last)")
      ->check(CLI::PositiveNumber);
  AddUtc(review_, choice_.utc);

  retry_ = app.add_subcommand("retry", "Make a test of the questions a student got wrong");
  AddLogs(retry_, logs_, "Answers");
  retry_->add_option("--name", choice_.filter.name, "The student")->required();
  retry_->add_option("--test", choice_.filter.test, "The test")->required();
  retry_->add_option("--run", choice_.run, "The student's N-th run of it (1 the first; default the last)")
      ->check(CLI::PositiveNumber);
  retry_->add_option("-o,--output", output_, "The test file to write: 1 to 8 letters or digits and .TST")
      ->required();
  retry_->add_flag("-f,--force", replace_, "Replace the test file if it exists");
  AddUtc(retry_, choice_.utc);

  stats_ = app.add_subcommand("stats", "Item analysis of a test over its runs");
  stats_->add_option("TEST", testPath_, "The test file (.TST); only runs of these very bytes count")
      ->required();
  stats_->add_option("LOG", logs_,
                     "Answers logs or folders holding one (default: the test's folder); several are merged");
  AddCsvOptions(stats_, format_);

  report_ = app.add_subcommand("report", "Write the class report as one HTML page");
  report_->add_option("FOLDER", logs_,
                      "Folders with an answers log and the tests (default: the current folder); several are "
                      "merged");
  report_->add_option("-o,--output", output_, "The HTML file to write")->required();
  AddUtc(report_, format_.utc);
}

std::optional<int> LogCommandLine::Run(std::ostream& out, std::ostream& err) const {
  if (scores_->parsed()) return Scores(logs_, format_, out, err);
  if (history_->parsed()) return History(logs_, choice_.filter, format_, out, err);
  if (review_->parsed()) return Review(logs_, choice_, out, err);
  if (retry_->parsed()) return Retry(logs_, choice_, output_, replace_, out, err);
  if (stats_->parsed()) return Stats(testPath_, logs_, format_, out, err);
  if (report_->parsed()) return Report(logs_, output_, out, err, format_.utc);
  return std::nullopt;
}

}  // namespace quill::tool
