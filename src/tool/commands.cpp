#include "tool/commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tool/aiken.h"
#include "tool/checks.h"
#include "tool/class_layout.h"
#include "tool/files.h"
#include "tool/printable.h"
#include "tool/scores.h"
#include "tool/test_builder.h"
#include "tool/test_csv.h"
#include "tool/test_file_io.h"

namespace quill::tool {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ExtensionOf(std::string_view path) {
  std::string_view name = NameOf(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : Lower(name.substr(dot + 1));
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
  for (const std::string& found : NamesIgnoringCase(FolderOf(path), name))
    if (found != name) return found;
  return std::nullopt;
}

// What each kind of file may hold at most. A test's source text, however
// it is laid out, has 50 questions of at most 174 characters: 1 MiB is
// room enough and keeps the tool's memory small. A score log grows by 62
// bytes a test; 64 MiB is over a million records.
constexpr ReadLimit kSourceLimit{1 << 20, "a test's source text"};
constexpr ReadLimit kTestLimit{kMaxTestEntries * TestEntry::kSize, "a test of 50 entries"};
constexpr ReadLimit kScoreLogLimit{64 << 20, "a score log the tool reads"};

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

int Import(const ImportRequest& request, std::ostream& out, std::ostream& err) {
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
  std::vector<Problem> problems = std::move(read.problems);
  BuiltTest built;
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
  if (error == EEXIST) {
    err << request.output << ": already exists and is kept; give --force to replace it\n";
    return kExitBadData;
  }
  if (error == EPERM && request.replace) {
    err << request.output << ": cannot give the new test the owner and group of the one it replaces; it is "
        << "kept (replace it as its owner or as root)\n";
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
  out.flush();
  if (!out) {
    err << "quilltool export: cannot write the text out\n";
    return kExitBadData;
  }
  return kExitOk;
}

namespace {

// Checks one test file or score log; true when it is faulty.
bool CheckFile(const std::string& path, std::ostream& out, std::ostream& err) {
  std::string extension = ExtensionOf(path);
  bool isTest = extension == "tst";
  if (!isTest && extension != "scr") {
    out << path << ": not a test file (.TST) or a score log (.SCR)\n";
    return true;
  }
  FileRead file = ReadWholeFile(path, isTest ? kTestLimit : kScoreLogLimit, !isTest);
  if (!file.ok()) {
    err << path << ": cannot read: " << file.FailureText() << "\n";
    return true;
  }
  CheckResult result = isTest ? CheckTestBytes(file.bytes) : CheckScoreBytes(file.bytes);
  if (isTest && !IsTestFileName(path))
    result.problems.insert(result.problems.begin(),
                           "the program cannot open this name; a test is named with 1 to 8 letters or "
                           "digits and .TST");
  for (const std::string& problem : result.problems) out << path << ": " << Printable(problem) << "\n";
  if (result.problems.empty())
    out << path << ": ok ("
        << (isTest ? Count(result.count, "entry", "entries") : Count(result.count, "record", "records"))
        << ")\n";
  return !result.problems.empty();
}

}  // namespace

int Check(std::span<const std::string> paths, std::ostream& out, std::ostream& err) {
  bool faults = false;
  for (const std::string& path : paths) {
    // A folder: its layout, then each test and score log in it. One named
    // like a test or a log is taken as such, and refused.
    std::string extension = ExtensionOf(path);
    if (IsFolder(path) && extension != "tst" && extension != "scr") {
      for (const std::string& warning : FolderWarnings(path)) out << path << ": warning: " << warning << "\n";
      for (const std::string& file : ProgramFilesIn(path)) faults = CheckFile(file, out, err) || faults;
      continue;
    }
    faults = CheckFile(path, out, err) || faults;
    for (const std::string& warning : FileWarnings(path)) out << path << ": warning: " << warning << "\n";
  }
  return faults ? kExitBadData : kExitOk;
}

int NewLog(const std::string& folder, std::ostream& out, std::ostream& err) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    err << folder << ": " << ErrorText(errno) << "\n";
    return kExitBadData;
  }
  if (!S_ISDIR(st.st_mode)) {
    err << folder << ": not a folder\n";
    return kExitBadData;
  }
  std::string path = JoinPath(folder, kScoreLogName);
  std::vector<std::string> existing = NamesIgnoringCase(folder, kScoreLogName);
  if (!existing.empty()) {
    err << JoinPath(folder, existing.front()) << ": a score log is there already; it is kept\n";
    return kExitBadData;
  }
  int error = CreateEmptyFile(path);
  if (error == EEXIST) {
    err << path << ": a score log is there already; it is kept\n";
    return kExitBadData;
  }
  if (error != 0) {
    err << path << ": cannot create: " << ErrorText(error) << "\n";
    return kExitBadData;
  }
  out << path << ": empty score log created\n";
  return kExitOk;
}

int Scores(const std::optional<std::string>& path, bool csv, std::ostream& out, std::ostream& err) {
  std::string file = path.value_or(std::string(kScoreLogName));
  if (!path) {
    std::vector<std::string> found = NamesIgnoringCase(".", kScoreLogName);
    std::sort(found.begin(), found.end());
    if (!found.empty() && std::find(found.begin(), found.end(), file) == found.end()) file = found.front();
  }
  FileRead read = ReadWholeFile(file, kScoreLogLimit, true);
  if (!read.ok()) {
    err << file << ": cannot read: " << read.FailureText() << "\n";
    if (read.error == ENOENT && !path)
      err << "quilltool scores: make an empty score log with quilltool new-log\n";
    return kExitBadData;
  }
  ScoreLog log = DecodeScoreLog(read.bytes);
  out << (csv ? FormatScoreCsv(log.lines) : FormatScoreTable(log.lines));
  out.flush();
  if (log.tornBytes != 0) {
    err << file << ": the last record is torn (" << Count(log.tornBytes, "byte", "bytes") << " after record "
        << log.lines.size() << "); it is not listed\n";
    return kExitBadData;
  }
  return out ? kExitOk : kExitBadData;
}

}  // namespace quill::tool
