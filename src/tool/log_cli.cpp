/*
 * Declares the six log commands on the tool's command line and sends the one given to the function
 * that does it. The constructor binds options to this object's fields, which are filled when the
 * app parses, so the object must stay in place until then and Run must come after. Run calls the
 * functions that take log paths, unless --db was given: then FromDatabase opens the database as a
 * RunSource and calls the forms that take one. Both return none when the command was not one of
 * these.
 */
#include "tool/log_cli.h"

#include <CLI/CLI.hpp>

#include "tool/database_runs.h"
#include "tool/teacher_commands.h"

namespace quill::tool {
namespace {

// A --bom without --csv is refused while parsing, so the commands need not look for that pair.
void AddCsvOptions(CLI::App* command, ReportFormat& format) {
  CLI::Option* csv = command->add_flag("--csv", format.csv, "CSV for a spreadsheet");
  command->add_flag("--bom", format.bom, "Put a UTF-8 byte order mark before the CSV")->needs(csv);
}

// Returns the option because AddDatabase needs it to rule out giving both.
CLI::Option* AddLogs(CLI::App* command, std::vector<std::string>& logs, std::string_view what) {
  return command->add_option("LOG", logs,
                             std::string(what) +
                                 " logs or folders holding one (default: the current folder); "
                                 "several are merged, with a column naming the source");
}

// --db in place of the logs: what `collect` put in a database.
void AddDatabase(CLI::App* command, std::optional<std::string>& db, CLI::Option* logs) {
  // Logs and --db together are a parse error, which is why Run can pass over logs_ once db_ is
  // set.
  command
      ->add_option("--db", db,
                   "Read what quilltool collect put in this database (a SQLite file or a postgresql:// "
                   "connection string) in place of logs")
      ->excludes(logs);
}

void AddUtc(CLI::App* command, bool& utc) {
  command->add_flag("--utc", utc, "Times in UTC, as stored (default: the local time zone, named)");
}

}  // namespace

LogCommandLine::LogCommandLine(CLI::App& app) {
  // Each command is parsed on its own, so they can share the option fields.
  // In the order the tool's help lists them.
  AddScores(app);
  AddHistory(app);
  AddReview(app);
  AddRetry(app);
  AddStats(app);
  AddReport(app);
}

void LogCommandLine::AddScores(CLI::App& app) {
  scores_ = app.add_subcommand("scores", "List the score log");
  AddDatabase(scores_, db_, AddLogs(scores_, logs_, "Score"));
  // Written out here and not left to AddCsvOptions because this help text names the columns. The
  // --csv option has to exist before --bom looks it up by name.
  scores_->add_flag("--csv", format_.csv, "CSV with the header name,test,score, for a spreadsheet");
  scores_->add_flag("--bom", format_.bom, "Put a UTF-8 byte order mark before the CSV")
      ->needs(scores_->get_option("--csv"));
}

void LogCommandLine::AddHistory(CLI::App& app) {
  history_ = app.add_subcommand("history", "List every run of the answers log with its date and time");
  AddDatabase(history_, db_, AddLogs(history_, logs_, "Answers"));
  // Optional here, where review and retry require it: a history without a name lists all students.
  history_->add_option("--name", choice_.filter.name,
                       "Only the student of this name (or names containing it)");
  history_->add_option("--test", choice_.filter.test, "Only this test (its base name)");
  AddCsvOptions(history_, format_);
  AddUtc(history_, format_.utc);
}

void LogCommandLine::AddReview(CLI::App& app) {
  review_ = app.add_subcommand("review", "Show one run question by question, fit to print");
  AddDatabase(review_, db_, AddLogs(review_, logs_, "Answers"));
  review_->add_option("--name", choice_.filter.name, "The student")->required();
  review_->add_option("--test", choice_.filter.test, "Only runs of this test");
  // Zero and negative numbers are refused while parsing. Whether the student has that many runs is
  // known only once the logs are read, so ChooseRun checks that. Without --test, N counts over the
  // runs of all tests.
  review_->add_option("--run", choice_.run, "The student's N-th run (1 the first; default the last)")
      ->check(CLI::PositiveNumber);
  // Bound to the run choice, while history and report bind theirs to the format: each goes to the
  // struct its command is handed.
  AddUtc(review_, choice_.utc);
}

void LogCommandLine::AddRetry(CLI::App& app) {
  retry_ = app.add_subcommand("retry", "Make a test of the questions a student got wrong");
  AddDatabase(retry_, db_, AddLogs(retry_, logs_, "Answers"));
  retry_->add_option("--name", choice_.filter.name, "The student")->required();
  // Required here, unlike in review, since the questions of one test go into the new file.
  retry_->add_option("--test", choice_.filter.test, "The test")->required();
  retry_->add_option("--run", choice_.run, "The student's N-th run of it (1 the first; default the last)")
      ->check(CLI::PositiveNumber);
  retry_->add_option("-o,--output", output_, "The test file to write: 1 to 8 letters or digits and .TST")
      ->required();
  retry_->add_flag("-f,--force", replace_, "Replace the test file if it exists");
  AddUtc(retry_, choice_.utc);
}

void LogCommandLine::AddStats(CLI::App& app) {
  stats_ = app.add_subcommand("stats", "Item analysis of a test over its runs");
  // Added before LOG because positional arguments are filled in the order they are declared: the
  // first is the test, the rest are logs.
  stats_->add_option("TEST", quizPath_, "The test file (.TST); only runs of these very bytes count")
      ->required();
  AddDatabase(stats_, db_,
              stats_->add_option(
                  "LOG", logs_,
                  "Answers logs or folders holding one (default: the test's folder); several are merged"));
  AddCsvOptions(stats_, format_);
}

void LogCommandLine::AddReport(CLI::App& app) {
  report_ = app.add_subcommand("report", "Write the class report as one HTML page");
  AddDatabase(report_, db_,
              report_->add_option("FOLDER", logs_,
                                  "Folders with an answers log and the tests (default: the current folder); "
                                  "several are merged"));
  report_->add_option("-o,--output", output_, "The HTML file to write")->required();
  AddUtc(report_, format_.utc);
}

// None lets the caller go on to its other commands. The database is looked at first because its
// commands are the same ones, read from elsewhere.
std::optional<int> LogCommandLine::Run(std::ostream& out, std::ostream& err) const {
  if (db_) return FromDatabase(*db_, out, err);
  if (scores_->parsed()) return Scores(logs_, format_, out, err);
  if (history_->parsed()) return History(logs_, choice_.filter, format_, out, err);
  if (review_->parsed()) return Review(logs_, choice_, out, err);
  if (retry_->parsed()) return Retry(logs_, choice_, output_, replace_, out, err);
  if (stats_->parsed()) return Stats(quizPath_, logs_, format_, out, err);
  if (report_->parsed()) return Report(logs_, output_, out, err, format_.utc);
  return std::nullopt;
}

std::optional<int> LogCommandLine::FromDatabase(const std::string& target, std::ostream& out,
                                                std::ostream& err) const {
  // Tells the database what the command is about. For scores and report it stays as it is made,
  // with no name, test or test file.
  DatabaseQuestion question;
  if (history_->parsed() || review_->parsed() || retry_->parsed()) {
    question.name = choice_.filter.name;
    question.test = choice_.filter.test;
  }
  if (stats_->parsed()) question.testFile = quizPath_;
  // Without this check a command of another kind would fall through to the report at the end,
  // which is reached by elimination.
  if (!scores_->parsed() && !history_->parsed() && !review_->parsed() && !retry_->parsed() &&
      !stats_->parsed() && !report_->parsed())
    return std::nullopt;
  // A retry refuses its output before anything is read, as from the logs.
  if (retry_->parsed())
    if (std::optional<int> refused = RefusedOutput("retry", output_, replace_, err)) return *refused;
  std::unique_ptr<RunSource> source = OpenDatabaseRuns(target, question, err);
  // No source ends the command here; OpenDatabaseRuns was given err for its messages.
  if (!source) return kExitBadData;
  if (scores_->parsed()) return Scores(*source, format_, out, err);
  if (history_->parsed()) return History(*source, choice_.filter, format_, out, err);
  if (review_->parsed()) return Review(*source, choice_, out, err);
  if (retry_->parsed()) return Retry(*source, choice_, output_, replace_, out, err);
  if (stats_->parsed()) return Stats(*source, quizPath_, format_, out, err);
  return Report(*source, output_, out, err, format_.utc);
}

}  // namespace quill::tool
