/*
 * Carries out the commands on the score and answers logs: listings, the review of one run, a retry
 * test, the item analysis and the class report. Each command has a form that takes a RunSource and
 * does the work, and one that takes paths, opens them as a source and calls the first. Records
 * come one at a time through callbacks. Where something must be known before the first row is
 * written, such as column widths, the source is read twice and the messages of the second pass are
 * thrown away, so that faults are told once. The value returned is the exit code of the tool.
 */
#include "tool/log_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "quiz/run/scoring.h"
#include "tool/cp437_text.h"
#include "tool/csv.h"
#include "tool/files.h"
#include "tool/item_analysis.h"
#include "tool/log_files.h"
#include "tool/plain_text.h"
#include "tool/printable.h"
#include "tool/quiz_file_io.h"
#include "tool/report_html.h"
#include "tool/scores.h"
#include "tool/stream_table.h"
#include "tool/teacher_commands.h"
#include "tool/text_table.h"

namespace quill::tool {
namespace {

using Align = TextTable::Align;

// Rounds to the digits asked for: 0.666 with 2 gives 0.67. Text longer than the buffer would be
// cut, not overrun it.
std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// Eight digits and the closing null. Leading zeros are kept, so 1A2B is written 00001A2B.
std::string CrcText(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

// The score of an abandoned attempt: none.
constexpr std::string_view kNoScore = "-";

std::string ScoreOf(const LoggedRun& run) {
  return run.kind == RunKind::kAbandoned ? std::string(kNoScore) : ShownScore(run.right, run.asked);
}

// Writes a report and says whether it all went out.
int Emit(std::ostream& out, const std::string& text, const ReportFormat& format, bool sound) {
  // The mark is for CSV alone; a table goes out without it even if bom is set.
  if (format.csv && format.bom) out << kUtf8ByteOrderMark;
  out << text;
  // Flushed before the stream is tested, so that a write failing at the very end still shows in
  // the exit code.
  out.flush();
  return out && sound ? kExitOk : kExitBadData;
}

// Output in pieces, so that a long listing is never held whole.
class Output {
 public:
  // The byte order mark goes into the buffer first, ahead of whatever the caller appends. Nothing
  // reaches the stream before the first Spill or Finish.
  Output(std::ostream& out, const ReportFormat& format) : out_(out) {
    // Room for twice a piece, since a row is appended whole before Spill looks at the size.
    text_.reserve(2 * kPiece);
    if (format.csv && format.bom) text_ += kUtf8ByteOrderMark;
  }
  std::string& text() { return text_; }
  // To be called after each row. It does nothing until 65536 bytes have gathered, then writes them
  // all.
  void Spill() {
    if (text_.size() < kPiece) return;
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }
  // The exit code once it has all gone out.
  int Finish(bool sound) {
    // Writes what is left over. No destructor does this, so a caller that returns without Finish
    // drops the rest of its text, as the listings do when no log could be read.
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    out_.flush();
    return out_ && sound ? kExitOk : kExitBadData;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  std::ostream& out_;
  std::string text_;
};

// A run's fields as shown in a listing, in strings kept from one run to
// the next.
struct RunCells {
  std::string finished, shownTime, name, test, kind, right, asked, score, rightOfAsked, csvScore;

  // The order matters: shownTime is made from finished, and rightOfAsked from right and asked. CSV
  // uses finished as it is, a table the time as shown.
  void Fill(const AnswersRecord& record, bool local) {
    finished.clear();
    AppendShown(finished, record.finishedText());
    shownTime = ShownTime(finished, local);
    name.clear();
    AppendShown(name, StoredName(record));
    test.clear();
    AppendShown(test, record.testName.view());
    kind = KindText(record.kind);
    right = std::to_string(record.rightCount);
    asked = std::to_string(record.askedCount);
    // An attempt left before its end was given no score.
    score = record.kind == RunKind::kAbandoned ? std::string(kNoScore)
                                               : ShownScore(record.rightCount, record.askedCount);
    rightOfAsked = right + "/" + asked;
    // An abandoned run has a dash in a table but an empty cell in CSV, where a dash would be text
    // in a column of numbers.
    csvScore = record.kind == RunKind::kAbandoned ? std::string() : score;
  }
};

int NoScoreLog(const PassResult& pass, bool hintNewLog, std::ostream& err) {
  // The hint is given only when the pass reports a missing log and the caller allows it, which the
  // forms taking paths do when no path was named.
  if (hintNewLog && pass.missing) err << "quilltool scores: make an empty score log with quilltool new-log\n";
  return kExitBadData;
}

int NoAnswersLog(bool hintNewLog, std::ostream& err) {
  if (hintNewLog)
    err << "quilltool: make an empty answers log with quilltool new-log (a score log there is kept)\n";
  return kExitBadData;
}

// The second list, for score logs, is left empty: these commands read runs only.
std::unique_ptr<RunSource> AnswersLogs(std::span<const std::string> logs) {
  return OpenLogFiles(ResolveLogs(logs, kAnswersLogName), {});
}

// The one student's run that a review or a retry is about, found in one
// pass: for names equal to the one asked and for names containing it, how
// many runs, of which students, and the one asked for.
struct ChosenRun {
  // Set when the choice succeeded. Otherwise it is empty, the reason has gone to err, and exitCode
  // is what the command returns.
  std::optional<LoggedRun> run;
  std::size_t number = 0;  // 1-based among that student's matching runs
  std::size_t of = 0;
  int exitCode = kExitOk;
  bool read = false;  // some log could be read
};
// The runs of names equal to the one asked for, or of those containing it:
// how many, of which students, and the n-th asked for and the last.
struct MatchingRuns {
  std::size_t count = 0;
  std::set<std::string> names;
  std::optional<LoggedRun> nth, last;

  // Keeps at most two decoded runs however many match. A number beyond the last run leaves nth
  // empty, which ChooseRun checks before using it.
  void Take(const SourcedRun& run, std::optional<int> n) {
    // Raised before the comparison below, which makes n count from 1.
    ++count;
    LoggedRun decoded = DecodeRun(run.record, run.origin, run.number);
    names.insert(decoded.name);
    if (n && count == static_cast<std::size_t>(*n)) nth = decoded;
    // Moved from last, once its name and a possible copy for nth have been taken.
    last = std::move(decoded);
  }
};

ChosenRun ChooseRun(RunSource& source, const RunChoice& choice, std::string_view command, std::ostream& err,
                    bool hintNewLog) {
  LearnTimeZone();
  // Both groups are filled in the same pass because only its end shows whether some name equals
  // the one asked for. Asked for Ann in logs of Ann and Anna, the first group holds Ann alone and
  // is the one used.
  MatchingRuns equal, containing;
  RunSelector selector(choice.filter);
  PassResult pass = source.ForEachRun(
      [&](const SourcedRun& run) {
        if (!selector.QuizMatches(run.record)) return;
        NameMatcher::Match match = selector.NameMatches(run.record);
        if (match.equal) equal.Take(run, choice.run);
        if (match.contains) containing.Take(run, choice.run);
      },
      err);
  ChosenRun chosen;
  chosen.read = pass.anyRead;
  // Logs that could not be read are told apart from logs that hold no such run.
  if (!pass.anyRead) {
    chosen.exitCode = NoAnswersLog(hintNewLog, err);
    return chosen;
  }
  MatchingRuns& matching = equal.count > 0 ? equal : containing;
  std::string asked = Printable("--name '" + choice.filter.name.value_or("") + "'" +
                                (choice.filter.test ? " --test '" + *choice.filter.test + "'" : ""));
  if (matching.count == 0) {
    err << "quilltool " << command << ": no run matches " << asked << "\n";
    chosen.exitCode = kExitBadData;
    return chosen;
  }
  // Run numbers count within one student, so with several students matching neither N nor the last
  // run would mean anything. All the names are listed for the user to pick from.
  if (matching.names.size() > 1) {
    err << "quilltool " << command << ": " << asked << " matches " << matching.names.size() << " students:";
    for (const std::string& name : matching.names) err << " '" << name << "'";
    err << "; give the whole name\n";
    chosen.exitCode = kExitBadUsage;
    return chosen;
  }
  chosen.of = matching.count;
  // Without --run the last run is taken, so its number equals the count.
  chosen.number = choice.run.value_or(static_cast<int>(matching.count));
  // Values below 1 are tested first, so that a negative number is not turned into a huge unsigned
  // one. With 3 runs, --run 5 is refused here.
  if (choice.run && (*choice.run < 1 || static_cast<std::size_t>(*choice.run) > matching.count)) {
    err << "quilltool " << command << ": --run " << *choice.run << " is beyond the "
        << Count(matching.count, "run", "runs") << " of " << asked << "\n";
    chosen.exitCode = kExitBadUsage;
    return chosen;
  }
  // The range check above makes sure that the n-th run was met, and the count above 0 that there
  // is a last one.
  chosen.run = choice.run ? std::move(matching.nth) : std::move(matching.last);
  return chosen;
}

// The flag is turned round for ShownTime, which asks whether to show local time. The zone is
// written here for UTC only.
std::string Describe(const LoggedRun& run, bool utc) {
  return run.name + ", " + run.test + (run.kind == RunKind::kAbandoned ? ", left " : ", finished ") +
         ShownTime(run.finished, !utc) + (utc ? " UTC" : "");
}

// Choices count from 1, and choice must be 1 to 4 as it indexes the entry's texts. The student's
// own choice is marked ">" even when it is the key; the note at the end then says it was right.
std::string ChoiceLine(const QuizEntry& entry, int choice, int chosen, int key) {
  std::string text = Utf8FromCp437(entry.choices[static_cast<std::size_t>(choice - 1)].view());
  std::string line = std::string(choice == chosen ? "  > "
                                 : choice == key  ? "  * "
                                                  : "    ") +
                     std::to_string(choice) + ". " + text;
  std::string note;
  if (choice == chosen)
    note = choice == key ? "(your choice, right)" : "(your choice)";
  else if (choice == key)
    note = "(right answer)";
  if (!note.empty()) line += std::string(std::max<std::size_t>(2, 28 - CharacterCount(text)), ' ') + note;
  return line;
}

}  // namespace

namespace {

// The score log(s) as CSV, a row per record as it is read.
int ScoresCsv(RunSource& source, Output& output, std::ostream& err, bool hintNewLog) {
  // The source column appears only when there is more than one log, so the header and all rows
  // below depend on this one answer.
  const bool withSource = source.ScoreOrigins().size() > 1;
  std::vector<std::string> header = {"name", "test", "score"};
  if (withSource) header.insert(header.begin(), "source");
  AppendReportRecord(output.text(), header);
  // The cells of a record, in strings kept from one record to the next.
  std::string name, quiz, score;
  // Sized by the header, so the index counted up below ends at the last cell with or without a
  // source.
  std::vector<std::string> row(header.size());
  PassResult pass = source.ForEachScore(
      [&](const SourcedScore& line) {
        name.clear();
        AppendShown(name, WithoutTrailingBlanks(line.record.name.view()));
        quiz.clear();
        AppendShown(quiz, line.record.testName.view());
        score.clear();
        AppendShown(score, line.record.score.view());
        std::size_t at = 0;
        if (withSource) row[at++] = line.origin.label;
        row[at++] = name;
        row[at++] = quiz;
        // Spaces before the stored score are taken off for CSV, so that the cell holds the figure
        // alone.
        row[at] = std::string(WithoutLeadingSpaces(score));
        AppendReportRecord(output.text(), row);
        output.Spill();
      },
      err);
  // The header row is still in the buffer at this point and is dropped with it, so nothing is
  // printed when no log could be read.
  if (!pass.anyRead) return NoScoreLog(pass, hintNewLog, err);
  return output.Finish(pass.sound);
}

// The score log(s) as a table: the widths first, from the records' bytes;
// then the rows straight from them.
int ScoresTable(RunSource& source, Output& output, std::ostream& err, bool hintNewLog) {
  const bool withSource = source.ScoreOrigins().size() > 1;
  std::vector<TextTable::Column> columns = {{"Name"}, {"Test"}, {"Score", Align::kRight, 6}};
  if (withSource) columns.insert(columns.begin(), {"Source"});
  StreamTable table(std::move(columns));
  // The column of the name, moved one to the right by a source column. The other columns are
  // counted from it.
  const std::size_t first = withSource ? 1 : 0;
  auto storedName = [](const ScoreRecord& record) { return WithoutTrailingBlanks(record.name.view()); };
  PassResult pass = source.ForEachScore(
      [&](const SourcedScore& line) {
        // The label is ready text and is measured in characters; the record's fields are raw bytes
        // and are measured by the width they will have when shown.
        if (withSource) table.Widen(0, CharacterCount(line.origin.label));
        table.Widen(first, ShownWidth(storedName(line.record)));
        table.Widen(first + 1, ShownWidth(line.record.testName.view()));
        table.Widen(first + 2, ShownWidth(line.record.score.view()));
      },
      err);
  if (!pass.anyRead) return NoScoreLog(pass, hintNewLog, err);
  // Comes after the first pass, as the heading is set to the widths learnt there.
  table.Heading(output.text());
  // Takes the messages of the second pass, which the first has already given to err.
  std::ostringstream unused;
  source.ForEachScore(
      [&](const SourcedScore& line) {
        std::string& text = output.text();
        const std::array<std::string_view, 3> cells = {storedName(line.record), line.record.testName.view(),
                                                       line.record.score.view()};
        // The three cells are first tried as one plain row. With a source column they would not
        // line up with the columns, and where AddPlainRow declines the row is built cell by cell
        // from the same texts.
        if (withSource || !table.AddPlainRow(text, cells)) {
          const std::size_t start = text.size();
          if (withSource) table.AddCell(text, 0, {line.origin.label, CharacterCount(line.origin.label)});
          for (std::size_t i = 0; i < cells.size(); ++i) table.AddShownCell(text, first + i, cells[i]);
          table.End(text, start);
        }
        output.Spill();
      },
      unused);
  // Soundness is taken from the first pass; the result of the second is not looked at.
  return output.Finish(pass.sound);
}

}  // namespace

int Scores(RunSource& source, const ReportFormat& format, std::ostream& out, std::ostream& err,
           bool hintNewLog) {
  Output output(out, format);
  return format.csv ? ScoresCsv(source, output, err, hintNewLog)
                    : ScoresTable(source, output, err, hintNewLog);
}

int Scores(std::span<const std::string> logs, const ReportFormat& format, std::ostream& out,
           std::ostream& err) {
  std::unique_ptr<RunSource> source = OpenLogFiles({}, ResolveLogs(logs, kScoreLogName));
  // The hint to make a new log is given only when the user named no log and the default was read.
  return Scores(*source, format, out, err, logs.empty());
}

// A form for a single log. Without a path the list stays empty, which means the default log and
// the hint that goes with it.
int Scores(const std::optional<std::string>& path, bool csv, std::ostream& out, std::ostream& err) {
  std::vector<std::string> logs;
  if (path) logs.push_back(*path);
  return Scores(logs, ReportFormat{csv}, out, err);
}

namespace {

// The listing of a history: a first pass learns whether some name equals
// the one asked for (then only those count) and, for a table, the widths of
// either choice. It keeps the runs listed, while they are few, so that there
// is no second pass for one student's runs.
class HistoryListing {
 public:
  // The source and the format are held by reference and must outlive the listing. The filter is
  // handed to the selector and not kept here.
  HistoryListing(RunSource& source, const RunFilter& filter, const ReportFormat& format)
      : source_(source),
        format_(format),
        withSource_(source.RunOrigins().size() > 1),
        first_(withSource_ ? 1 : 0),
        selector_(filter),
        equalTable_(Columns()),
        containingTable_(Columns()) {}

  // Must run before Write: it settles which of the two groups is listed, how wide the columns are
  // and whether the runs were kept.
  PassResult Learn(std::ostream& err) {
    return source_.ForEachRun(
        [&](const SourcedRun& run) {
          if (!selector_.QuizMatches(run.record)) return;
          NameMatcher::Match match = selector_.NameMatches(run.record);
          if (!(match.equal || match.contains)) return;
          // True once any equal name is met, which may be at the last run. Until then both groups
          // have to be prepared.
          anyEqual_ = anyEqual_ || match.equal;
          if (keeping_) Keep(run, match);
          // CSV has no widths to learn, so the costlier formatting of the fields is passed over.
          if (format_.csv) return;
          cells_.Fill(run.record, !format_.utc);
          // A run can match both ways and then widens both tables, as either may turn out to be
          // the one written.
          if (match.equal) Widen(equalTable_, run.origin);
          if (match.contains) Widen(containingTable_, run.origin);
        },
        err);
  }

  // The heading and the runs learnt, from those kept or a second pass.
  void Write(Output& output) {
    if (format_.csv) {
      row_ = {"finished", "name", "test", "kind", "right", "asked", "score"};
      if (withSource_) row_.insert(row_.begin(), "source");
      AppendReportRecord(output.text(), row_);
    } else {
      Table().Heading(output.text());
    }
    // When the runs were kept the source is not read again. An empty list writes the heading
    // alone.
    if (keeping_) {
      for (const Kept& kept : anyEqual_ ? equalRuns_ : containingRuns_)
        List(output, kept.record, *kept.origin);
      return;
    }
    std::ostringstream told;  // the first pass told the faults
    source_.ForEachRun(
        [&](const SourcedRun& run) {
          if (!selector_.QuizMatches(run.record)) return;
          NameMatcher::Match match = selector_.NameMatches(run.record);
          // The same choice as between the two kept lists above, so both ways list the same runs.
          if (anyEqual_ ? match.equal : match.contains) List(output, run.record, run.origin);
        },
        told);
  }

 private:
  struct Kept {
    AnswersRecord record;
    // Only the address is kept, so the source must leave its LogSource objects in place until
    // Write is done.
    const LogSource* origin;
  };
  static constexpr std::size_t kMostKept = 8192;  // about 1.6 MB

  std::vector<TextTable::Column> Columns() const {
    std::vector<TextTable::Column> columns = {{format_.utc ? "Finished (UTC)" : "Finished"},
                                              {"Name"},
                                              {"Test"},
                                              {"Kind"},
                                              {"Right", Align::kRight},
                                              {"Score", Align::kRight, 6}};
    if (withSource_) columns.insert(columns.begin(), {"Source"});
    return columns;
  }

  // Heading and rows must come from the same table. The answer is final only once Learn has
  // finished.
  const StreamTable& Table() const { return anyEqual_ ? equalTable_ : containingTable_; }

  // Until there are too many to keep: then none is, and the listing takes
  // a second pass.
  void Keep(const SourcedRun& run, NameMatcher::Match match) {
    // A run that matches both ways is stored twice and counts twice towards kMostKept.
    if (match.equal) equalRuns_.push_back({run.record, &run.origin});
    if (match.contains) containingRuns_.push_back({run.record, &run.origin});
    if (equalRuns_.size() + containingRuns_.size() > kMostKept) {
      // Final: keeping is not taken up again, as the lists would then lack the runs dropped here.
      keeping_ = false;
      // Swapping with an empty vector gives the memory back, where clear() could leave it
      // reserved.
      std::vector<Kept>().swap(equalRuns_);
      std::vector<Kept>().swap(containingRuns_);
    }
  }

  // The table's columns as wide as the cells of the run just filled.
  void Widen(StreamTable& table, const LogSource& origin) {
    if (withSource_) table.Widen(0, CharacterCount(origin.label));
    // The order here must be that of Columns() and of the cells in List, or widths and texts would
    // part ways.
    table.Widen(first_, CharacterCount(cells_.shownTime));
    table.Widen(first_ + 1, CharacterCount(cells_.name));
    table.Widen(first_ + 2, CharacterCount(cells_.test));
    table.Widen(first_ + 3, CharacterCount(cells_.kind));
    table.Widen(first_ + 4, CharacterCount(cells_.rightOfAsked));
    table.Widen(first_ + 5, CharacterCount(cells_.score));
  }

  void List(Output& output, const AnswersRecord& record, const LogSource& origin) {
    cells_.Fill(record, !format_.utc);
    if (format_.csv) {
      std::size_t at = 0;
      if (withSource_) row_[at++] = origin.label;
      // Same order as the header set in Write, which also gave row_ its length; List relies on
      // that having been done.
      for (const std::string* cell : {&cells_.finished, &cells_.name, &cells_.test, &cells_.kind,
                                      &cells_.right, &cells_.asked, &cells_.csvScore})
        row_[at++] = *cell;
      AppendReportRecord(output.text(), row_);
    } else {
      // Room for the six columns and a source. Only the cells filled are handed on to the table.
      std::array<StreamTable::Cell, 7> shown;
      std::size_t at = 0;
      if (withSource_) shown[at++] = {origin.label, CharacterCount(origin.label)};
      for (const std::string* cell :
           {&cells_.shownTime, &cells_.name, &cells_.test, &cells_.kind, &cells_.rightOfAsked, &cells_.score})
        shown[at++] = {*cell, CharacterCount(*cell)};
      Table().Row(output.text(), std::span(shown).first(at));
    }
    output.Spill();
  }

  RunSource& source_;
  const ReportFormat& format_;
  const bool withSource_;
  const std::size_t first_;
  RunSelector selector_;
  RunCells cells_;
  // Declared after format_ and withSource_ because members are built in this order and Columns()
  // reads both.
  StreamTable equalTable_, containingTable_;
  bool anyEqual_ = false;
  std::vector<Kept> equalRuns_, containingRuns_;
  bool keeping_ = true;
  std::vector<std::string> row_;  // a CSV row, kept from one run to the next
};

}  // namespace

int History(RunSource& source, const RunFilter& filter, const ReportFormat& format, std::ostream& out,
            std::ostream& err, bool hintNewLog) {
  LearnTimeZone();
  HistoryListing listing(source, filter, format);
  PassResult pass = listing.Learn(err);
  // Checked before anything is written, so no heading appears over logs that could not be read.
  if (!pass.anyRead) return NoAnswersLog(hintNewLog, err);
  Output output(out, format);
  listing.Write(output);
  return output.Finish(pass.sound);
}

int History(std::span<const std::string> logs, const RunFilter& filter, const ReportFormat& format,
            std::ostream& out, std::ostream& err) {
  // The source is a temporary that lives until the whole statement ends, so it outlasts the call
  // that reads it.
  return History(*AnswersLogs(logs), filter, format, out, err, logs.empty());
}

int Review(RunSource& source, const RunChoice& choice, std::ostream& out, std::ostream& err,
           bool hintNewLog) {
  ChosenRun chosen = ChooseRun(source, choice, "review", err, hintNewLog);
  // ChooseRun has already told the reason.
  if (!chosen.run) return chosen.exitCode;
  const LoggedRun& run = *chosen.run;

  std::string text = Describe(run, choice.utc) + "\n";
  text += KindText(run.kind) + ", run " + std::to_string(chosen.number) + " of " + std::to_string(chosen.of) +
          (source.RunOrigins().size() > 1 ? ", from " + run.source : "") + "\n";
  // For an abandoned run the questions asked are those answered before leaving, so the line says
  // so and gives no score.
  if (run.kind == RunKind::kAbandoned)
    text += "left after " + std::to_string(run.asked) + " answered, " + std::to_string(run.right) +
            " of them right; no score\n";
  else
    text += std::to_string(run.right) + " of " + std::to_string(run.asked) + " right, score " + ScoreOf(run) +
            "\n";

  // Asked for with the CRC-32 as well as the name, since a test changed after the run would show
  // questions the student did not have. Finding none does not end the review.
  std::optional<TakenQuiz> quiz = source.FindQuiz(run.folder, run.test, run.testCrc);
  if (!quiz)
    text += "\nThe test as taken (" + run.test + ".TST with CRC-32 " + CrcText(run.testCrc) + ") is not in " +
            Printable(run.folder) + " any more; the questions are shown by entry number.\n";
  for (std::size_t i = 0; i < run.answers.size(); ++i) {
    const AnsweredQuestion& answer = run.answers[i];
    int chosenChoice = ChoiceOfKey(answer.key);
    std::string heading = "\nQuestion " + std::to_string(i + 1) + " of " + std::to_string(run.answers.size());
    // The fallback also serves an entry number outside the test, and it has to come before the
    // index below.
    if (!quiz || answer.entry < 1 || answer.entry > quiz->entries.size()) {
      text += heading + ": entry " + std::to_string(answer.entry) + ", choice " +
              std::to_string(chosenChoice) + "\n";
      continue;
    }
    const QuizEntry& entry = quiz->entries[answer.entry - 1u];
    int key = entry.RightChoice();
    // A question without a key is shown as wrong whatever was chosen; the test for 0 stops a
    // missing key from equalling a missing choice.
    text += heading + (key != 0 && key == chosenChoice ? ": right\n" : ": WRONG\n");
    text += "  " + Utf8FromCp437(entry.question.view()) + "\n";
    for (int c = 1; c <= 4; ++c) text += ChoiceLine(entry, c, chosenChoice, key) + "\n";
  }
  // The exit code of a review tells only whether the text went out, since the run it is about was
  // found.
  return Emit(out, text, {}, true);
}

int Review(std::span<const std::string> logs, const RunChoice& choice, std::ostream& out, std::ostream& err) {
  return Review(*AnswersLogs(logs), choice, out, err, logs.empty());
}

int Retry(RunSource& source, const RunChoice& choice, const std::string& output, bool replace,
          std::ostream& out, std::ostream& err, bool hintNewLog) {
  // Comes first so that a bad output name is refused before the logs are read.
  if (std::optional<int> refused = RefusedOutput("retry", output, replace, err)) return *refused;
  ChosenRun chosen = ChooseRun(source, choice, "retry", err, hintNewLog);
  if (!chosen.run) return chosen.exitCode;
  const LoggedRun& run = *chosen.run;
  std::optional<TakenQuiz> quiz = source.FindQuiz(run.folder, run.test, run.testCrc);
  // Unlike a review, this cannot go on with entry numbers: the new file is made of the entries
  // themselves.
  if (!quiz) {
    err << "quilltool retry: the test as taken (" << run.test << ".TST with CRC-32 " << CrcText(run.testCrc)
        << ") is not in " << Printable(run.folder) << " any more; no test written\n";
    return kExitBadData;
  }
  // A set puts the questions in the order of the test, each once, whatever order the run asked
  // them in: 7, 2, 7 becomes 2, 7.
  std::set<int> missed;
  for (const AnsweredQuestion& answer : run.answers) {
    // An entry number outside the test has no question to copy and is passed over.
    if (answer.entry < 1 || answer.entry > quiz->entries.size()) continue;
    int key = quiz->entries[answer.entry - 1u].RightChoice();
    // A question without a key counts as missed, just as the review shows it as wrong.
    if (key == 0 || ChoiceOfKey(answer.key) != key) missed.insert(answer.entry);
  }
  // Stops here so that no test file without questions is written.
  if (missed.empty()) {
    err << "quilltool retry: " << Describe(run, choice.utc) << ": nothing was wrong; no test written\n";
    return kExitBadData;
  }
  std::vector<QuizEntry> entries;
  for (int entry : missed) entries.push_back(quiz->entries[static_cast<std::size_t>(entry - 1)]);
  // The code of a failed write is passed on, and the line naming the new file is not printed.
  if (int code = WriteQuiz(output, entries, replace, err); code != kExitOk) return code;
  out << Printable(output) << ": " << Count(entries.size(), "question", "questions") << " missed in "
      << Describe(run, choice.utc) << "\n";
  return kExitOk;
}

int Retry(std::span<const std::string> logs, const RunChoice& choice, const std::string& output, bool replace,
          std::ostream& out, std::ostream& err) {
  return Retry(*AnswersLogs(logs), choice, output, replace, out, err, logs.empty());
}

namespace {

// The quiz analysed: its entries and the CRC-32 that names its version.
struct AnalysedQuiz {
  std::string name;  // its base name, which its runs give
  std::vector<QuizEntry> entries;
  std::uint32_t crc = 0;
};

std::optional<AnalysedQuiz> ReadAnalysedQuiz(const std::string& path, std::ostream& err) {
  FileRead file = ReadWholeFile(path, kQuizLimit);
  if (!file.ok()) {
    err << Printable(path) << ": cannot read: " << file.FailureText() << "\n";
    return std::nullopt;
  }
  // An empty file or a last entry cut short is refused: 362 bytes are two entries, 400 are two and
  // a rest of 38.
  if (file.bytes.empty() || file.bytes.size() % QuizEntry::kSize != 0) {
    err << Printable(path) << ": not a test file of whole 181-byte entries\n";
    return std::nullopt;
  }
  AnalysedQuiz quiz;
  quiz.name = std::string(NameOf(path));
  // The name ends at its first dot, so ALGEBRA.TST gives ALGEBRA. A name without a dot stays
  // whole.
  quiz.name = quiz.name.substr(0, quiz.name.find('.'));
  quiz.entries = DecodeQuizFile(file.bytes);
  // Taken from the bytes as read, not from the decoded entries, to be compared with the value
  // stored in each run.
  quiz.crc = QuizCrcOf(file.bytes);
  return quiz;
}

// The analysis of the quiz's graded runs of its very version, with how
// many runs went in and how many of another version of the same name were
// left out.
struct AnalysedRuns {
  PassResult pass;
  // Refused records are in neither this count nor the next one.
  std::size_t count = 0;
  std::size_t otherVersions = 0;
  QuizStats stats;
};

// One pass of the quiz's graded runs into `analysis`, in the order asked
// for: runs of its version counted, refused ones noted on `refused`, those
// of another version of its name counted apart.
PassResult AnalysisPass(RunSource& source, bool anyOrder, const AnalysedQuiz& quiz, ItemAnalysis& analysis,
                        RefusedRuns& refused, AnalysedRuns& runs, std::ostream& err) {
  // Filters by test name alone; no student is named.
  RunSelector sameName({std::nullopt, quiz.name});
  auto each = [&](const SourcedRun& run) {
    // Runs of other kinds are left out and not counted anywhere.
    if (run.record.kind != RunKind::kTest) return;
    // The CRC-32 alone decides: a run with the right one counts even under another test name. The
    // name is used only to tell older or newer versions of this test from unrelated tests, which
    // are passed over in silence.
    if (run.record.testCrc != quiz.crc) {
      if (sameName.QuizMatches(run.record)) ++runs.otherVersions;
      return;
    }
    // AddRecord counts the run itself when it returns none, so the record must not be added again.
    if (std::optional<std::string> why = analysis.AddRecord(run.record)) {
      refused.Note(run, *why);
      return;
    }
    ++runs.count;
  };
  return anyOrder ? source.ForEachRunAnyOrder(each, err) : source.ForEachRun(each, err);
}

// In one pass, in any order: the figures are whole-number sums. Records
// that contradict the quiz are told and left out, in the order of the logs:
// a source that gave them in another order is read again, in order, for
// those alone.
AnalysedRuns AnalyseRuns(RunSource& source, const AnalysedQuiz& quiz, std::ostream& err) {
  AnalysedRuns runs;
  ItemAnalysis analysis(quiz.entries);
  RefusedRuns refused;
  // The first pass provides the figures, whatever order the runs came in.
  runs.pass = AnalysisPass(source, true, quiz, analysis, refused, runs, err);
  if (!runs.pass.anyRead) return runs;
  // A second pass is made only when there are refusals to put in order. Its analysis and counts
  // are scratch objects and are dropped; only its list of refusals replaces the first.
  if (!runs.pass.inOrder && refused.count() > 0) {
    ItemAnalysis again(quiz.entries);
    RefusedRuns inOrder;
    AnalysedRuns counted;
    PassResult pass = AnalysisPass(source, false, quiz, again, inOrder, counted, err);
    // A fault met only in the second pass makes the result unsound as well.
    runs.pass.sound = runs.pass.sound && pass.sound;
    refused = std::move(inOrder);
  }
  refused.Tell(err);
  // Refused records lead to kExitBadData although the figures of the remaining runs are still
  // written.
  runs.pass.sound = runs.pass.sound && refused.count() == 0;
  runs.stats = analysis.Result();
  return runs;
}

// Entries are numbered from 1, the vector from 0.
std::string QuestionText(const AnalysedQuiz& quiz, const ItemStats& item) {
  return Utf8FromCp437(quiz.entries[static_cast<std::size_t>(item.entry - 1)].question.view());
}

// The analysis as CSV, one row per question.
std::string StatsCsv(const AnalysedQuiz& quiz, const QuizStats& stats) {
  std::string text;
  AppendReportRecord(
      text, std::vector<std::string>{"entry", "question", "asked", "right", "facility", "discrimination",
                                     "choice1", "choice2", "choice3", "choice4", "key", "flags"});
  for (const ItemStats& item : stats.items) {
    // What is not known is an empty cell here: the facility of a question nobody was asked, a
    // discrimination that could not be worked out, a missing key. The question is given in full,
    // where the table cuts it.
    std::vector<std::string> row = {std::to_string(item.entry),
                                    QuestionText(quiz, item),
                                    std::to_string(item.asked),
                                    std::to_string(item.right),
                                    item.asked ? Fixed(item.facility, 2) : "",
                                    item.discrimination ? Fixed(*item.discrimination, 2) : "",
                                    std::to_string(item.picks[0]),
                                    std::to_string(item.picks[1]),
                                    std::to_string(item.picks[2]),
                                    std::to_string(item.picks[3]),
                                    item.key ? std::to_string(item.key) : "",
                                    item.flags.Short()};
    AppendReportRecord(text, row);
  }
  return text;
}

// The figures of the whole quiz, and what the table's columns mean.
std::string StatsSummary(const QuizStats& stats) {
  // The maximum avoids dividing by zero for a test without questions. A mean of 12.5 of 50 gives
  // 25.0.
  double percent = 100.0 * stats.meanRight / std::max(1, stats.questions);
  return "Mean " + Fixed(stats.meanRight, 2) + " of " + std::to_string(stats.questions) + " right (" +
         Fixed(percent, 1) + " %), standard deviation " + Fixed(stats.spread, 2) + ", KR-20 " +
         (stats.kr20 ? Fixed(*stats.kr20, 2) : std::string("-")) +
         "\n"
         "Facility: share right. Discrimination: corrected point-biserial (each question against the rest).\n"
         "Choices: how often each was picked, * the key.\n\n";
}

// One row per question: its figures, its choices' picks and its flags.
std::string ItemTable(const AnalysedQuiz& quiz, const QuizStats& stats) {
  TextTable table({{"Entry", Align::kRight},
                   {"Question"},
                   {"Right", Align::kRight},
                   {"Facility", Align::kRight},
                   {"Discr.", Align::kRight},
                   {"1", Align::kRight},
                   {"2", Align::kRight},
                   {"3", Align::kRight},
                   {"4", Align::kRight},
                   {"Flags"}});
  for (const ItemStats& item : stats.items) {
    // Cut to 30 so that one long question does not push the figures off the line.
    std::vector<std::string> row = {std::to_string(item.entry), CutToWidth(QuestionText(quiz, item), 30),
                                    std::to_string(item.right) + "/" + std::to_string(item.asked),
                                    Fixed(item.facility, 2),
                                    item.discrimination ? Fixed(*item.discrimination, 2) : std::string("-")};
    // A blank stands where the key has its star, which keeps the digits under each other in a
    // column set to the right.
    for (int c = 1; c <= 4; ++c)
      row.push_back(std::to_string(item.picks[static_cast<std::size_t>(c - 1)]) +
                    (c == item.key ? "*" : " "));
    row.push_back(item.flags.Short());
    table.AddRow(std::move(row));
  }
  return table.Render();
}

// The questions flagged, each with its flags in words.
std::string LookAt(const QuizStats& stats) {
  std::string lookAt;
  for (const ItemStats& item : stats.items) {
    std::string flags;
    for (const std::string& flag : item.flags.Long()) flags += (flags.empty() ? "" : "; ") + flag;
    if (!flags.empty()) lookAt += "  entry " + std::to_string(item.entry) + ": " + flags + "\n";
  }
  // Returns nothing, not even the heading, when no question is flagged.
  if (lookAt.empty()) return lookAt;
  std::string text = "\nTo look at:\n";
  return text += lookAt;
}

}  // namespace

int Stats(RunSource& source, const std::string& quizPath, const ReportFormat& format, std::ostream& out,
          std::ostream& err) {
  // Read before the runs, because its CRC-32 decides which of them count.
  std::optional<AnalysedQuiz> quiz = ReadAnalysedQuiz(quizPath, err);
  if (!quiz) return kExitBadData;
  AnalysedRuns runs = AnalyseRuns(source, *quiz, err);
  if (!runs.pass.anyRead) return NoAnswersLog(runs.pass.missing, err);
  // CSV gets its rows even when no run counted. The lines on versions and runs below belong to the
  // text form only, as they would break the columns.
  if (format.csv) return Emit(out, StatsCsv(*quiz, runs.stats), format, runs.pass.sound);

  std::string text = Printable(NameOf(quizPath)) + " (CRC-32 " + CrcText(quiz->crc) +
                     "): " + Count(quiz->entries.size(), "question", "questions") + ", " +
                     Count(runs.count, "test run", "test runs") + "\n";
  if (runs.otherVersions > 0)
    text += Count(runs.otherVersions, "run", "runs") + " of another version of " + Printable(quiz->name) +
            " left out\n";
  // With no run counted the table would hold nothing but zeros, so one sentence takes its place.
  // The line on other versions stays, as it may explain why.
  if (runs.count == 0)
    return Emit(out, text + "No test runs of this version yet.\n", format, runs.pass.sound);
  text += StatsSummary(runs.stats) + ItemTable(*quiz, runs.stats) + LookAt(runs.stats);
  return Emit(out, text, format, runs.pass.sound);
}

int Stats(const std::string& quizPath, std::span<const std::string> logs, const ReportFormat& format,
          std::ostream& out, std::ostream& err) {
  std::vector<std::string> named(logs.begin(), logs.end());
  // The default is the folder of the test, not the current one, so it is filled in before
  // ResolveLogs would see an empty list.
  if (named.empty()) named.push_back(FolderOf(quizPath));
  return Stats(*OpenLogFiles(ResolveLogs(named, kAnswersLogName), {}), quizPath, format, out, err);
}

int Report(RunSource& source, const std::string& output, std::ostream& out, std::ostream& err, bool utc) {
  LearnTimeZone();
  ReportData data;
  data.utc = utc;
  data.multipleSources = source.RunOrigins().size() > 1;
  for (const LogSource& origin : source.RunOrigins()) data.sources.push_back(origin.label);
  // Works on data and source by turns with the code below, so both are set up before it and
  // outlive it.
  ReportCollector collector(data, source);
  RefusedRuns refused;
  // One callback for both ways of reading, so that runs are added and refused alike.
  const auto add = [&](const SourcedRun& run) { collector.Add(run, refused); };
  PassResult loaded;
  // A source that finds tests as it goes needs one pass. Otherwise the first pass only notes which
  // tests the runs name, FindQuizzes looks for them, and a second pass adds the runs; that order
  // must be kept.
  if (source.FindsTestsDuringPass()) {
    loaded = source.ForEachRun(add, err);
    if (!loaded.anyRead) return NoAnswersLog(loaded.missing, err);
  } else {
    loaded = source.ForEachRun([&](const SourcedRun& run) { collector.NoteQuiz(run); }, err);
    if (!loaded.anyRead) return NoAnswersLog(loaded.missing, err);
    collector.FindQuizzes();
    std::ostringstream told;  // the first pass told the faults
    source.ForEachRun(add, told);
  }
  refused.Tell(err);
  // Comes after the last run and before the page is made from data.
  collector.Finish();

  // The page is made whole in memory before the file is touched. An error of 0 means it was
  // written.
  int error = WriteFileWhole(output, RenderReportHtml(data), true);
  if (error != 0) {
    err << Printable(output) << ": cannot write: " << ErrorText(error) << "\n";
    return kExitBadData;
  }
  out << Printable(output) << ": " << Count(data.runs, "run", "runs") << " of "
      << Count(data.tests.size(), "test", "tests") << "\n";
  // The page is written even when a log had faults or records were refused; the exit code alone
  // then tells a script of it.
  return loaded.sound && refused.count() == 0 ? kExitOk : kExitBadData;
}

int Report(std::span<const std::string> folders, const std::string& output, std::ostream& out,
           std::ostream& err, bool utc) {
  std::vector<std::string> named(folders.begin(), folders.end());
  // Without a folder the current one is named outright.
  if (named.empty()) named.push_back(".");
  return Report(*OpenLogFiles(ResolveLogs(named, kAnswersLogName), {}), output, out, err, utc);
}

}  // namespace quill::tool
