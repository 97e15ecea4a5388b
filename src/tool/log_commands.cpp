#include "tool/log_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "testing/scoring.h"
#include "tool/commands.h"
#include "tool/cp437.h"
#include "tool/csv.h"
#include "tool/files.h"
#include "tool/item_analysis.h"
#include "tool/printable.h"
#include "tool/report_html.h"
#include "tool/scores.h"
#include "tool/test_file_io.h"
#include "tool/text_table.h"

namespace quill::tool {
namespace {

using Align = TextTable::Align;

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

std::string Fixed(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

std::string CrcText(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

std::string RunScore(const LoggedRun& run) { return Trimmed(ScoreText(run.right, run.asked).view()); }

// Writes a report and says whether it all went out.
int Emit(std::ostream& out, const std::string& text, const ReportFormat& format, bool sound) {
  if (format.csv && format.bom) out << kUtf8ByteOrderMark;
  out << text;
  out.flush();
  return out && sound ? kExitOk : kExitBadData;
}

// The runs of the answers logs named, with a hint when the default log is
// missing; none when no log could be read.
std::optional<LoadedRuns> LoadAnswers(std::span<const std::string> logs, std::ostream& err) {
  std::vector<LogSource> sources = ResolveLogs(logs, kAnswersLogName);
  LoadedRuns loaded = LoadRuns(sources, err);
  if (loaded.anyRead) return loaded;
  if (logs.empty())
    err << "quilltool: make an empty answers log with quilltool new-log (a score log there is kept)\n";
  return std::nullopt;
}

// The one student's runs that a review or a retry is about.
struct ChosenRun {
  const LoggedRun* run = nullptr;
  std::size_t number = 0;  // 1-based among that student's matching runs
  std::size_t of = 0;
  int exitCode = kExitOk;
};
ChosenRun ChooseRun(std::span<const LoggedRun> runs, const RunChoice& choice, std::string_view command,
                    std::ostream& err) {
  ChosenRun chosen;
  std::vector<const LoggedRun*> matching = SelectRuns(runs, choice.filter);
  std::string asked = Printable("--name '" + choice.filter.name.value_or("") + "'" +
                                (choice.filter.test ? " --test '" + *choice.filter.test + "'" : ""));
  if (matching.empty()) {
    err << "quilltool " << command << ": no run matches " << asked << "\n";
    chosen.exitCode = kExitBadData;
    return chosen;
  }
  std::set<std::string> names;
  for (const LoggedRun* run : matching) names.insert(run->name);
  if (names.size() > 1) {
    err << "quilltool " << command << ": " << asked << " matches " << names.size() << " students:";
    for (const std::string& name : names) err << " '" << name << "'";
    err << "; give the whole name\n";
    chosen.exitCode = kExitBadUsage;
    return chosen;
  }
  chosen.of = matching.size();
  chosen.number = choice.run.value_or(static_cast<int>(matching.size()));
  if (choice.run && (*choice.run < 1 || static_cast<std::size_t>(*choice.run) > matching.size())) {
    err << "quilltool " << command << ": --run " << *choice.run << " is beyond the "
        << Count(matching.size(), "run", "runs") << " of " << asked << "\n";
    chosen.exitCode = kExitBadUsage;
    return chosen;
  }
  chosen.run = matching[chosen.number - 1];
  return chosen;
}

std::string Describe(const LoggedRun& run) {
  return run.name + ", " + run.test + ", finished " + ShownTime(run.finished) + " UTC";
}

std::string ChoiceLine(const TestEntry& entry, int choice, int chosen, int key) {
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

int Scores(std::span<const std::string> logs, const ReportFormat& format, std::ostream& out,
           std::ostream& err) {
  std::vector<LogSource> sources = ResolveLogs(logs, kScoreLogName);
  const bool withSource = sources.size() > 1;
  std::vector<ScoreLine> lines;
  std::vector<std::string> torn;
  bool sound = true, anyRead = false;
  for (const LogSource& source : sources) {
    FileRead read = ReadWholeFile(source.path, kScoreLogLimit, true);
    if (!read.ok()) {
      err << Printable(source.path) << ": cannot read: " << read.FailureText() << "\n";
      if (read.error == ENOENT && logs.empty())
        err << "quilltool scores: make an empty score log with quilltool new-log\n";
      sound = false;
      continue;
    }
    anyRead = true;
    ScoreLog log = DecodeScoreLog(read.bytes);
    for (ScoreLine& line : log.lines) line.source = source.label;
    if (log.tornBytes != 0) {
      torn.push_back(Printable(source.path) + ": the last record is torn (" +
                     Count(log.tornBytes, "byte", "bytes") + " after record " +
                     std::to_string(log.lines.size()) + "); it is not listed\n");
      sound = false;
    }
    lines.insert(lines.end(), log.lines.begin(), log.lines.end());
  }
  if (!anyRead) return kExitBadData;
  int code = Emit(out, format.csv ? FormatScoreCsv(lines, withSource) : FormatScoreTable(lines, withSource),
                  format, sound);
  for (const std::string& line : torn) err << line;
  return code;
}

int Scores(const std::optional<std::string>& path, bool csv, std::ostream& out, std::ostream& err) {
  std::vector<std::string> logs;
  if (path) logs.push_back(*path);
  return Scores(logs, ReportFormat{csv}, out, err);
}

int History(std::span<const std::string> logs, const RunFilter& filter, const ReportFormat& format,
            std::ostream& out, std::ostream& err) {
  std::optional<LoadedRuns> loaded = LoadAnswers(logs, err);
  if (!loaded) return kExitBadData;
  const bool withSource = ResolveLogs(logs, kAnswersLogName).size() > 1;
  std::vector<const LoggedRun*> runs = SelectRuns(loaded->runs, filter);

  std::string text;
  if (format.csv) {
    std::vector<std::string> header = {"finished", "name", "test", "kind", "right", "asked", "score"};
    if (withSource) header.insert(header.begin(), "source");
    AppendReportRecord(text, header);
    for (const LoggedRun* run : runs) {
      std::vector<std::string> row = {run->finished,
                                      run->name,
                                      run->test,
                                      KindText(run->kind),
                                      std::to_string(run->right),
                                      std::to_string(run->asked),
                                      RunScore(*run)};
      if (withSource) row.insert(row.begin(), run->source);
      AppendReportRecord(text, row);
    }
  } else {
    std::vector<TextTable::Column> columns = {
        {"Finished (UTC)"},         {"Name"}, {"Test"}, {"Kind"}, {"Right", Align::kRight},
        {"Score", Align::kRight, 6}};
    if (withSource) columns.insert(columns.begin(), {"Source"});
    TextTable table(std::move(columns));
    for (const LoggedRun* run : runs) {
      std::vector<std::string> row = {ShownTime(run->finished),
                                      run->name,
                                      run->test,
                                      KindText(run->kind),
                                      std::to_string(run->right) + "/" + std::to_string(run->asked),
                                      RunScore(*run)};
      if (withSource) row.insert(row.begin(), run->source);
      table.AddRow(std::move(row));
    }
    text = table.Render();
  }
  return Emit(out, text, format, loaded->sound);
}

int Review(std::span<const std::string> logs, const RunChoice& choice, std::ostream& out, std::ostream& err) {
  std::optional<LoadedRuns> loaded = LoadAnswers(logs, err);
  if (!loaded) return kExitBadData;
  ChosenRun chosen = ChooseRun(loaded->runs, choice, "review", err);
  if (!chosen.run) return chosen.exitCode;
  const LoggedRun& run = *chosen.run;

  std::string text = Describe(run) + "\n";
  text += KindText(run.kind) + ", run " + std::to_string(chosen.number) + " of " + std::to_string(chosen.of) +
          (ResolveLogs(logs, kAnswersLogName).size() > 1 ? ", from " + run.source : "") + "\n";
  text += std::to_string(run.right) + " of " + std::to_string(run.asked) + " right, score " + RunScore(run) +
          "\n";

  std::optional<TakenTest> test = FindTakenTest(run.folder, run.test, run.testCrc);
  if (!test)
    text += "\nThe test as taken (" + run.test + ".TST with CRC-32 " + CrcText(run.testCrc) + ") is not in " +
            Printable(run.folder) + " any more; the questions are shown by entry number.\n";
  for (std::size_t i = 0; i < run.answers.size(); ++i) {
    const AnsweredQuestion& answer = run.answers[i];
    int chosenChoice = ChoiceOfKey(answer.key);
    std::string heading = "\nQuestion " + std::to_string(i + 1) + " of " + std::to_string(run.answers.size());
    if (!test || answer.entry < 1 || answer.entry > test->entries.size()) {
      text += heading + ": entry " + std::to_string(answer.entry) + ", choice " +
              std::to_string(chosenChoice) + "\n";
      continue;
    }
    const TestEntry& entry = test->entries[answer.entry - 1u];
    int key = KeyOf(entry);
    text += heading + (key != 0 && key == chosenChoice ? ": right\n" : ": WRONG\n");
    text += "  " + Utf8FromCp437(entry.question.view()) + "\n";
    for (int c = 1; c <= 4; ++c) text += ChoiceLine(entry, c, chosenChoice, key) + "\n";
  }
  return Emit(out, text, {}, true);
}

int Retry(std::span<const std::string> logs, const RunChoice& choice, const std::string& output, bool replace,
          std::ostream& out, std::ostream& err) {
  if (std::optional<int> refused = RefusedOutput("retry", output, replace, err)) return *refused;
  std::optional<LoadedRuns> loaded = LoadAnswers(logs, err);
  if (!loaded) return kExitBadData;
  ChosenRun chosen = ChooseRun(loaded->runs, choice, "retry", err);
  if (!chosen.run) return chosen.exitCode;
  const LoggedRun& run = *chosen.run;
  std::optional<TakenTest> test = FindTakenTest(run.folder, run.test, run.testCrc);
  if (!test) {
    err << "quilltool retry: the test as taken (" << run.test << ".TST with CRC-32 " << CrcText(run.testCrc)
        << ") is not in " << Printable(run.folder) << " any more; no test written\n";
    return kExitBadData;
  }
  std::set<int> missed;
  for (const AnsweredQuestion& answer : run.answers) {
    if (answer.entry < 1 || answer.entry > test->entries.size()) continue;
    int key = KeyOf(test->entries[answer.entry - 1u]);
    if (key == 0 || ChoiceOfKey(answer.key) != key) missed.insert(answer.entry);
  }
  if (missed.empty()) {
    err << "quilltool retry: " << Describe(run) << ": nothing was wrong; no test written\n";
    return kExitBadData;
  }
  std::vector<TestEntry> entries;
  for (int entry : missed) entries.push_back(test->entries[static_cast<std::size_t>(entry - 1)]);
  if (int code = WriteTest(output, entries, replace, err); code != kExitOk) return code;
  out << Printable(output) << ": " << Count(entries.size(), "question", "questions") << " missed in "
      << Describe(run) << "\n";
  return kExitOk;
}

int Stats(const std::string& testPath, std::span<const std::string> logs, const ReportFormat& format,
          std::ostream& out, std::ostream& err) {
  FileRead file = ReadWholeFile(testPath, kTestLimit);
  if (!file.ok()) {
    err << Printable(testPath) << ": cannot read: " << file.FailureText() << "\n";
    return kExitBadData;
  }
  if (file.bytes.empty() || file.bytes.size() % TestEntry::kSize != 0) {
    err << Printable(testPath) << ": not a test file of whole 181-byte entries\n";
    return kExitBadData;
  }
  std::vector<TestEntry> entries = DecodeTestFile(file.bytes);
  std::uint32_t crc = TestCrcOf(file.bytes);
  std::vector<std::string> named(logs.begin(), logs.end());
  if (named.empty()) named.push_back(FolderOf(testPath));
  LoadedRuns loaded = LoadRuns(ResolveLogs(named, kAnswersLogName), err);
  if (!loaded.anyRead) return kExitBadData;

  std::vector<const LoggedRun*> runs;
  std::size_t otherVersions = 0;
  std::string testName = std::string(NameOf(testPath));
  testName = testName.substr(0, testName.find('.'));
  RunFilter sameName{std::nullopt, testName};
  for (const LoggedRun* run : SelectRuns(loaded.runs, sameName))
    if (run->IsTest() && run->testCrc != crc) ++otherVersions;
  for (const LoggedRun& run : loaded.runs)
    if (run.IsTest() && run.testCrc == crc) runs.push_back(&run);
  TestStats stats = AnalyseTest(entries, runs);

  auto discrimination = [](const ItemStats& item) {
    return item.discrimination ? Fixed(*item.discrimination, 2) : std::string("-");
  };
  std::string text;
  if (format.csv) {
    AppendReportRecord(
        text, std::vector<std::string>{"entry", "question", "asked", "right", "facility", "discrimination",
                                       "choice1", "choice2", "choice3", "choice4", "key", "flags"});
    for (const ItemStats& item : stats.items) {
      std::vector<std::string> row = {
          std::to_string(item.entry),
          Utf8FromCp437(entries[static_cast<std::size_t>(item.entry - 1)].question.view()),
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
    return Emit(out, text, format, loaded.sound);
  }

  text += Printable(NameOf(testPath)) + " (CRC-32 " + CrcText(crc) +
          "): " + Count(entries.size(), "question", "questions") + ", " +
          Count(runs.size(), "test run", "test runs") + "\n";
  if (otherVersions > 0)
    text +=
        Count(otherVersions, "run", "runs") + " of another version of " + Printable(testName) + " left out\n";
  if (runs.empty()) return Emit(out, text + "No test runs of this version yet.\n", format, loaded.sound);
  double percent = 100.0 * stats.meanRight / std::max(1, stats.questions);
  text += "Mean " + Fixed(stats.meanRight, 2) + " of " + std::to_string(stats.questions) + " right (" +
          Fixed(percent, 1) + " %), standard deviation " + Fixed(stats.spread, 2) + ", KR-20 " +
          (stats.kr20 ? Fixed(*stats.kr20, 2) : std::string("-")) + "\n";
  text +=
      "Facility: share right. Discrimination: corrected point-biserial (each question against the rest).\n";
  text += "Choices: how often each was picked, * the key.\n\n";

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
    std::vector<std::string> row = {
        std::to_string(item.entry),
        CutToWidth(Utf8FromCp437(entries[static_cast<std::size_t>(item.entry - 1)].question.view()), 30),
        std::to_string(item.right) + "/" + std::to_string(item.asked), Fixed(item.facility, 2),
        discrimination(item)};
    for (int c = 1; c <= 4; ++c)
      row.push_back(std::to_string(item.picks[static_cast<std::size_t>(c - 1)]) +
                    (c == item.key ? "*" : " "));
    row.push_back(item.flags.Short());
    table.AddRow(std::move(row));
  }
  text += table.Render();
  std::string lookAt;
  for (const ItemStats& item : stats.items) {
    std::string flags;
    for (const std::string& flag : item.flags.Long()) flags += (flags.empty() ? "" : "; ") + flag;
    if (!flags.empty()) lookAt += "  entry " + std::to_string(item.entry) + ": " + flags + "\n";
  }
  if (!lookAt.empty()) text += "\nTo look at:\n" + lookAt;
  return Emit(out, text, format, loaded.sound);
}

int Report(std::span<const std::string> folders, const std::string& output, std::ostream& out,
           std::ostream& err) {
  std::vector<std::string> named(folders.begin(), folders.end());
  if (named.empty()) named.push_back(".");
  std::vector<LogSource> sources = ResolveLogs(named, kAnswersLogName);
  LoadedRuns loaded = LoadRuns(sources, err);
  if (!loaded.anyRead) return kExitBadData;

  ReportData data;
  data.multipleSources = sources.size() > 1;
  for (const LogSource& source : sources) data.sources.push_back(source.label);
  data.runs = std::move(loaded.runs);
  // One section per test version per folder, in order of the first run.
  std::map<std::tuple<std::string, std::string, std::uint32_t>, std::size_t> sectionOf;
  for (const LoggedRun& run : data.runs) {
    if (!run.IsTest()) continue;
    auto key = std::make_tuple(run.folder, run.test, run.testCrc);
    auto [at, added] = sectionOf.try_emplace(key, data.tests.size());
    if (added) {
      ReportTest test;
      test.name = run.test;
      test.source = run.source;
      test.crc = run.testCrc;
      test.file = FindTakenTest(run.folder, run.test, run.testCrc);
      data.tests.push_back(std::move(test));
    }
    data.tests[at->second].runs.push_back(&run);
  }
  for (ReportTest& test : data.tests)
    if (test.file) test.stats = AnalyseTest(test.file->entries, test.runs);

  int error = WriteFileWhole(output, RenderReportHtml(data), true);
  if (error != 0) {
    err << Printable(output) << ": cannot write: " << ErrorText(error) << "\n";
    return kExitBadData;
  }
  out << Printable(output) << ": " << Count(data.runs.size(), "run", "runs") << " of "
      << Count(data.tests.size(), "test", "tests") << "\n";
  return loaded.sound ? kExitOk : kExitBadData;
}

}  // namespace quill::tool
