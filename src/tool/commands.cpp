/*
 * Carries out the tool's work on test files and logs: it turns source text into a test file and
 * back, judges files, and makes empty logs. Text being imported passes through a parser, then
 * BuildTest, then WriteTestFile, and the problems of the first two stages are gathered so that one
 * run reports them together. Export has the bytes checked before it decodes them. Results,
 * including the faults Check finds in content, go to `out`, refusals to `err`. The return value is
 * the exit code: kExitBadUsage when the command must be given differently, kExitBadData for
 * trouble with files or what they hold.
 */
#include "tool/commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tool/aiken.h"
#include "tool/answers_log.h"
#include "tool/checks.h"
#include "tool/files.h"
#include "tool/printable.h"
#include "tool/scores.h"
#include "tool/test_builder.h"
#include "tool/test_csv.h"
#include "tool/test_file_io.h"

namespace quill::tool {
namespace {

// Changes the ASCII letters alone, so the result does not depend on the locale and the bytes of
// UTF-8 characters pass through untouched.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// What follows the last dot of the name, in lower case and without the dot: "a.b.CSV" gives "csv".
// A name without a dot and one that ends in a dot both give an empty string, which matches no
// known extension.
std::string ExtensionOf(std::string_view path) {
  std::string_view name = NameOf(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : Lower(name.substr(dot + 1));
}

// An empty folder or "." leaves the name bare, so messages show ENGLISH.TST and not ./ENGLISH.TST.
// A folder that already ends in a slash gets no second one.
std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

std::string Located(const std::string& file, const SourcePos& pos) {
  std::string text = file;
  if (pos.line > 0) text.append(":").append(std::to_string(pos.line));
  if (pos.line > 0 && pos.column > 0) text.append(":").append(std::to_string(pos.column));
  return text;
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Every problem of a source file, in the order of the file.
void ReportProblems(const std::string& file, std::vector<Problem> problems, std::ostream& err) {
  std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  for (const Problem& problem : problems)
    err << Located(file, problem.pos) << ": " << Printable(problem.message) << "\n";
}

// A name in the output's folder that is the output's name in another case:
// the program, which ignores case, could open either.
std::optional<std::string> OtherCaseOf(const std::string& path) {
  std::string name(NameOf(path));
  // The exact name is passed over here, since Import deals with it through `replace`. With
  // English.tst in the folder, an output of ENGLISH.TST returns "English.tst".
  for (const std::string& found : NamesIgnoringCase(FolderOf(path), name))
    if (found != name) return found;
  return std::nullopt;
}

// A test's source text, however it is laid out, has 50 questions of at
// most 174 characters: 1 MiB is room enough and keeps the tool's memory
// small.
constexpr ReadLimit kSourceLimit{1 << 20, "a test's source text"};

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing. A
// failure of any kind reads as "not there"; the later write then has to report its own error.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::optional<TextFormat> FormatFromExtension(std::string_view path) {
  std::string extension = ExtensionOf(path);
  if (extension == "csv") return TextFormat::kCsv;
  if (extension == "txt" || extension == "aiken") return TextFormat::kAiken;
  return std::nullopt;
}

// The checks that need no more than the names come before the source is read, and the output is
// not touched until the list of problems is empty.
int Import(const ImportRequest& request, std::ostream& out, std::ostream& err) {
  // A format given by the caller wins over the extension, so a source with any name can be
  // imported.
  std::optional<TextFormat> format = request.format ? request.format : FormatFromExtension(request.input);
  if (!format) {
    err << "quilltool import: cannot tell the format of " << request.input
        << " from its name; give --format csv or --format aiken\n";
    return kExitBadUsage;
  }
  if (!IsTestFileName(request.output)) {
    err << "quilltool import: the program cannot open a test named " << NameOf(request.output)
        << "; give 1 to 8 letters or digits and .TST, for example ENGLISH.TST\n";
    return kExitBadUsage;
  }
  // `replace` does not lift this refusal: it speaks for a file of exactly the output's name, and
  // writing beside the other spelling could leave two files that the program cannot tell apart.
  if (std::optional<std::string> other = OtherCaseOf(request.output)) {
    err << request.output << ": " << JoinPath(FolderOf(request.output), *other)
        << " is there already, a name the program takes for the same; remove or rename it first\n";
    return kExitBadData;
  }
  if (!request.replace && Exists(request.output)) {
    err << request.output << ": already exists and is kept; give --force to replace it\n";
    return kExitBadData;
  }

  FileRead input = ReadWholeFile(request.input, kSourceLimit);
  if (!input.ok()) {
    err << request.input << ": cannot read: " << input.FailureText() << "\n";
    return kExitBadData;
  }
  SourceRead read = *format == TextFormat::kCsv ? ReadTestCsv(input.bytes) : ReadAiken(input.bytes);
  // Moves out the problems alone; `read.questions` stays whole for BuildTest below.
  std::vector<Problem> problems = std::move(read.problems);
  BuiltTest built;
  // BuildTest is skipped just when the parser found problems and no questions, where its
  // complaints would add nothing. A source with neither still goes in, so that BuildTest judges
  // the empty test.
  if (problems.empty() || !read.questions.empty()) {
    built = BuildTest(read.questions);
    problems.insert(problems.end(), built.problems.begin(), built.problems.end());
  }
  if (!problems.empty()) {
    ReportProblems(request.input, problems, err);
    err << "quilltool import: " << Count(problems.size(), "problem", "problems") << " in " << request.input
        << "; " << request.output << " was not written\n";
    return kExitBadData;
  }

  int error = WriteTestFile(request.output, built.entries, request.replace);
  // The file may have appeared since the Exists check above, so the write can still report EEXIST
  // and gets the same message.
  if (error == EEXIST) {
    err << request.output << ": already exists and is kept; give --force to replace it\n";
    return kExitBadData;
  }
  if (error != 0) {
    err << request.output << ": cannot write: " << ErrorText(error) << "\n";
    return kExitBadData;
  }
  out << request.output << ": " << Count(built.entries.size(), "question", "questions") << " from "
      << request.input << "\n";
  return kExitOk;
}

int Export(const std::string& path, TextFormat format, std::ostream& out, std::ostream& err) {
  FileRead file = ReadWholeFile(path, kTestLimit);
  if (!file.ok()) {
    err << path << ": cannot read: " << file.FailureText() << "\n";
    return kExitBadData;
  }
  CheckResult check = CheckTestBytes(file.bytes);
  if (!check.problems.empty()) {
    for (const std::string& problem : check.problems) err << path << ": " << Printable(problem) << "\n";
    err << "quilltool export: " << path << " is not a sound test file; nothing exported\n";
    return kExitBadData;
  }
  std::vector<TestEntry> entries = DecodeTestFile(file.bytes);
  out << (format == TextFormat::kCsv ? WriteTestCsv(entries) : WriteAiken(entries));
  // A buffered stream can hide a failed write until later. Flushing first lets the test below see,
  // for instance, a full disk while the exit code can still tell of it.
  out.flush();
  if (!out) {
    err << "quilltool export: cannot write the text out\n";
    return kExitBadData;
  }
  return kExitOk;
}

// One bad path does not end the run: it sets `faults`, and the remaining paths are still judged.
// The extension alone, in any case, picks the limit and the checker.
int Check(std::span<const std::string> paths, std::ostream& out, std::ostream& err) {
  bool faults = false;
  for (const std::string& path : paths) {
    std::string extension = ExtensionOf(path);
    bool isTest = extension == "tst";
    bool isAnswers = extension == "ans";
    if (!isTest && !isAnswers && extension != "scr") {
      out << path << ": not a test file (.TST), a score log (.SCR) or an answers log (.ANS)\n";
      faults = true;
      continue;
    }
    FileRead file = ReadWholeFile(path,
                                  isTest      ? kTestLimit
                                  : isAnswers ? kAnswersLogLimit
                                              : kScoreLogLimit,
                                  !isTest);
    if (!file.ok()) {
      err << path << ": cannot read: " << file.FailureText() << "\n";
      faults = true;
      continue;
    }
    CheckResult result = isTest      ? CheckTestBytes(file.bytes)
                         : isAnswers ? CheckAnswersBytes(file.bytes)
                                     : CheckScoreBytes(file.bytes);
    // Put in front so that it is printed before the faults of the content. It also makes the list
    // non-empty, so a file with sound bytes but an unusable name is not reported as ok.
    if (isTest && !IsTestFileName(path))
      result.problems.insert(result.problems.begin(),
                             "the program cannot open this name; a test is named with 1 to 8 letters or "
                             "digits and .TST");
    for (const std::string& problem : result.problems) out << path << ": " << Printable(problem) << "\n";
    if (result.problems.empty())
      out << path << ": ok ("
          << (isTest ? Count(result.count, "entry", "entries") : Count(result.count, "record", "records"))
          << ")\n";
    faults = faults || !result.problems.empty();
  }
  return faults ? kExitBadData : kExitOk;
}

int NewLog(const std::string& folder, bool answers, std::ostream& out, std::ostream& err) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    err << folder << ": " << ErrorText(errno) << "\n";
    return kExitBadData;
  }
  if (!S_ISDIR(st.st_mode)) {
    err << folder << ": not a folder\n";
    return kExitBadData;
  }
  // An answers log is made beside a score log that may be there already.
  struct Log {
    std::string_view name;
    std::string_view what;
    std::string_view article;
    // Whether a log that is there already is left alone instead of causing a refusal. It is true
    // for the score log when an answers log is asked for, and false otherwise.
    bool keep;
  };
  std::vector<Log> logs = {{kScoreLogName, "score log", "a", answers}};
  if (answers) logs.push_back({kAnswersLogName, "answers log", "an", false});
  // Looks for both logs before making either, so that an answers log already there is refused
  // before a new score log is created beside it. A name in another case counts as there.
  for (const Log& log : logs) {
    std::vector<std::string> existing = NamesIgnoringCase(folder, log.name);
    if (!existing.empty() && !log.keep) {
      err << JoinPath(folder, existing.front()) << ": " << log.article << " " << log.what
          << " is there already; it is kept\n";
      return kExitBadData;
    }
  }
  for (const Log& log : logs) {
    if (log.keep && !NamesIgnoringCase(folder, log.name).empty()) continue;
    std::string path = JoinPath(folder, log.name);
    int error = CreateEmptyFile(path);
    // Reached when the file appeared after the lookup above. A failure here does not undo a log
    // created earlier in this loop.
    if (error == EEXIST) {
      err << path << ": " << log.article << " " << log.what << " is there already; it is kept\n";
      return kExitBadData;
    }
    if (error != 0) {
      err << path << ": cannot create: " << ErrorText(error) << "\n";
      return kExitBadData;
    }
    out << path << ": empty " << log.what << " created\n";
  }
  return kExitOk;
}

}  // namespace quill::tool
