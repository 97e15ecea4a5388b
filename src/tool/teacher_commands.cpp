#include "tool/teacher_commands.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "quiz/run/answers_record.h"
#include "quiz/run/practice_list.h"
#include "quiz/run/score_record.h"
#include "tool/aiken.h"
#include "tool/checks.h"
#include "tool/choice_shuffle.h"
#include "tool/class_layout.h"
#include "tool/class_setup.h"
#include "tool/csv.h"
#include "tool/files.h"
#include "tool/gift.h"
#include "tool/logged_runs.h"
#include "tool/plain_text.h"
#include "tool/practice_list_check.h"
#include "tool/printable.h"
#include "tool/quiz_builder.h"
#include "tool/quiz_csv.h"
#include "tool/quiz_file_io.h"
#include "tool/record_file.h"
#include "tool/scores.h"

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
  std::string text = Printable(file);
  if (pos.line > 0) text.append(":").append(std::to_string(pos.line));
  if (pos.line > 0 && pos.column > 0) text.append(":").append(std::to_string(pos.column));
  return text;
}

// The problems or notes of a source file in the order of the file, the
// first `kMaxListedProblems` of them, then how many more there are.
void ReportProblems(const std::string& file, std::vector<Problem> problems, std::string_view kind,
                    std::ostream& err) {
  std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  std::size_t listed = std::min(problems.size(), kMaxListedProblems);
  for (std::size_t i = 0; i < listed; ++i)
    err << Located(file, problems[i].pos) << ": " << kind << Printable(problems[i].message) << "\n";
  if (problems.size() > listed) err << Printable(file) << ": and " << problems.size() - listed << " more\n";
}

SourceRead ReadSource(TextFormat format, std::string_view text, OtherKinds others) {
  switch (format) {
    case TextFormat::kCsv: return ReadQuizCsv(text);
    case TextFormat::kTsv: return ReadQuizCsv(text, '\t');
    case TextFormat::kAiken: return ReadAiken(text, others);
    case TextFormat::kGift: return ReadGift(text, others);
  }
  return {};
}

// The warning for a test whose keys pile up on one choice.
std::string CrowdedKeyText(const CrowdedKey& crowded, std::string_view remedy) {
  return "choice " + std::to_string(crowded.choice) + " is the right answer in " +
         std::to_string(crowded.keys) + " of " + std::to_string(crowded.questions) + " questions; " +
         std::string(remedy) + " gives each question its choices in a new order";
}

// A name in the output's folder that is the output's name in another case:
// the program, which ignores case, could open either.
std::optional<std::string> OtherCaseOf(const std::string& path) {
  std::string name(NameOf(path));
  for (const std::string& found : NamesIgnoringCase(FolderOf(path), name))
    if (found != name) return found;
  return std::nullopt;
}

// A test's source text, however it is laid out, has 50 questions of at
// most 174 characters: 1 MiB is room enough and keeps the tool's memory
// small.
constexpr ReadLimit kSourceLimit{1 << 20, "a test's source text"};

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entries of a test file that passes `check`; otherwise none, its
// faults told and then what the command did not do.
std::optional<std::vector<QuizEntry>> ReadSoundQuiz(std::string_view command, const std::string& path,
                                                    std::string_view notDone, std::ostream& err) {
  FileRead file = ReadWholeFile(path, kQuizLimit);
  if (!file.ok()) {
    err << Printable(path) << ": cannot read: " << file.FailureText() << "\n";
    return std::nullopt;
  }
  CheckResult check = CheckQuizBytes(file.bytes);
  if (!check.problems.empty()) {
    for (const std::string& problem : check.problems)
      err << Printable(path) << ": " << Printable(problem) << "\n";
    err << "quilltool " << command << ": " << Printable(path) << " is not a sound test file; " << notDone
        << "\n";
    return std::nullopt;
  }
  return DecodeQuizFile(file.bytes);
}

}  // namespace

std::optional<int> RefusedOutput(std::string_view command, const std::string& output, bool replace,
                                 std::ostream& err) {
  if (!IsQuizFileName(output)) {
    err << "quilltool " << command << ": the program cannot open a test named " << Printable(NameOf(output))
        << "; give 1 to 8 letters or digits and .TST, for example ENGLISH.TST\n";
    return kExitBadUsage;
  }
  if (std::optional<std::string> other = OtherCaseOf(output)) {
    err << Printable(output) << ": " << Printable(JoinPath(FolderOf(output), *other))
        << " is there already, a name the program takes for the same; remove or rename it first\n";
    return kExitBadData;
  }
  if (!replace && Exists(output)) {
    err << Printable(output) << ": already exists and is kept; give --force to replace it\n";
    return kExitBadData;
  }
  return std::nullopt;
}

int WriteQuiz(const std::string& output, std::span<const QuizEntry> entries, bool replace,
              std::ostream& err) {
  int error = WriteQuizFile(output, entries, replace);
  if (error == EEXIST) {
    err << Printable(output) << ": already exists and is kept; give --force to replace it\n";
    return kExitBadData;
  }
  if (error == EPERM && replace) {
    err << Printable(output)
        << ": cannot give the new test the owner and group of the one it replaces; it is kept "
        << "(replace it as its owner or as root)\n";
    return kExitBadData;
  }
  if (error != 0) {
    err << Printable(output) << ": cannot write: " << ErrorText(error) << "\n";
    return kExitBadData;
  }
  return kExitOk;
}

std::optional<TextFormat> FormatFromExtension(std::string_view path) {
  std::string extension = ExtensionOf(path);
  if (extension == "csv") return TextFormat::kCsv;
  if (extension == "tsv") return TextFormat::kTsv;
  if (extension == "txt" || extension == "aiken") return TextFormat::kAiken;
  if (extension == "gift") return TextFormat::kGift;
  return std::nullopt;
}

namespace {

// A test built from a source file, with what reading and building found.
struct ImportedQuiz {
  BuiltQuiz built;
  std::vector<Problem> problems;
  std::vector<Problem> notes;
};

// Reads the source and builds the test from it: built even when the
// reading found problems, so long as it found questions, so that the
// teacher is told of every problem at once.
ImportedQuiz BuildFromSource(TextFormat format, std::string_view bytes, bool onlyMultipleChoice) {
  SourceRead read = ReadSource(format, bytes, onlyMultipleChoice ? OtherKinds::kSkip : OtherKinds::kFault);
  ImportedQuiz quiz{{}, std::move(read.problems), std::move(read.notes)};
  if (quiz.problems.empty() || !read.questions.empty()) {
    quiz.built = BuildQuiz(read.questions);
    quiz.problems.insert(quiz.problems.end(), quiz.built.problems.begin(), quiz.built.problems.end());
    quiz.notes.insert(quiz.notes.end(), quiz.built.notes.begin(), quiz.built.notes.end());
  }
  return quiz;
}

// Once the test is written: the notes, a warning of a key that crowds one
// choice, and the line that says what was made.
void ReportImported(const ImportRequest& request, const ImportedQuiz& quiz, std::optional<std::uint64_t> seed,
                    std::ostream& out, std::ostream& err) {
  const std::vector<QuizEntry>& entries = quiz.built.entries;
  ReportProblems(request.input, quiz.notes, "note: ", err);
  if (std::optional<CrowdedKey> crowded = FindCrowdedKey(entries))
    err << Printable(request.output) << ": warning: "
        << CrowdedKeyText(*crowded, seed ? "another --seed" : "import --shuffle (or quilltool shuffle)")
        << "\n";
  out << Printable(request.output) << ": " << Count(entries.size(), "question", "questions") << " from "
      << Printable(request.input);
  auto skipped = std::count_if(quiz.notes.begin(), quiz.notes.end(),
                               [](const Problem& note) { return note.message.starts_with(kSkippedNote); });
  if (skipped > 0) out << ", " << skipped << " of other kinds skipped";
  if (seed) out << ", choices shuffled with --seed " << *seed;
  out << "\n";
}

}  // namespace

int Import(const ImportRequest& request, std::ostream& out, std::ostream& err) {
  std::optional<TextFormat> format = request.format ? request.format : FormatFromExtension(request.input);
  if (!format) {
    err << "quilltool import: cannot tell the format of " << Printable(request.input)
        << " from its name; give --format csv, tsv, aiken or gift\n";
    return kExitBadUsage;
  }
  if (std::optional<int> refused = RefusedOutput("import", request.output, request.replace, err))
    return *refused;

  FileRead input = ReadWholeFile(request.input, kSourceLimit);
  if (!input.ok()) {
    err << Printable(request.input) << ": cannot read: " << input.FailureText() << "\n";
    return kExitBadData;
  }
  ImportedQuiz quiz = BuildFromSource(*format, input.bytes, request.onlyMultipleChoice);
  if (!quiz.problems.empty()) {
    ReportProblems(request.input, quiz.problems, "", err);
    err << "quilltool import: " << Count(quiz.problems.size(), "problem", "problems") << " in "
        << Printable(request.input) << "; " << Printable(request.output) << " was not written\n";
    return kExitBadData;
  }

  std::optional<std::uint64_t> seed;
  if (request.shuffle || request.seed) {
    seed = request.seed.value_or(FreshSeed());
    quiz.built.entries = ShuffleChoices(quiz.built.entries, *seed);
  }
  if (int code = WriteQuiz(request.output, quiz.built.entries, request.replace, err); code != kExitOk)
    return code;
  ReportImported(request, quiz, seed, out, err);
  return kExitOk;
}

int Export(const std::string& path, TextFormat format, std::ostream& out, std::ostream& err,
           const ExportOptions& options) {
  std::optional<std::vector<QuizEntry>> entries = ReadSoundQuiz("export", path, "nothing exported", err);
  if (!entries) return kExitBadData;
  if (options.byteOrderMark) out << kUtf8ByteOrderMark;
  switch (format) {
    case TextFormat::kCsv: out << WriteQuizCsv(*entries, options.separator); break;
    case TextFormat::kTsv: out << WriteQuizCsv(*entries, '\t'); break;
    case TextFormat::kAiken: out << WriteAiken(*entries); break;
    case TextFormat::kGift: out << WriteGift(*entries); break;
  }
  out.flush();
  if (!out) {
    err << "quilltool export: cannot write the text out\n";
    return kExitBadData;
  }
  return kExitOk;
}

int Shuffle(const ShuffleRequest& request, std::ostream& out, std::ostream& err) {
  if (std::optional<int> refused = RefusedOutput("shuffle", request.output, request.replace, err))
    return *refused;
  std::optional<std::vector<QuizEntry>> original =
      ReadSoundQuiz("shuffle", request.input, request.output + " was not written", err);
  if (!original) return kExitBadData;
  std::uint64_t seed = request.seed.value_or(FreshSeed());
  std::vector<QuizEntry> entries = ShuffleChoices(*original, seed);
  if (int code = WriteQuiz(request.output, entries, request.replace, err); code != kExitOk) return code;
  out << Printable(request.output) << ": " << Count(entries.size(), "question", "questions") << " from "
      << Printable(request.input) << ", choices shuffled with --seed " << seed << "\n";
  return kExitOk;
}

namespace {

// Opens a log to check; false, with why told, when it cannot be read.
bool OpenToCheck(RecordFile& file, const std::string& path, std::ostream& err) {
  switch (file.Open(path)) {
    case RecordFile::Opened::kOk: return true;
    case RecordFile::Opened::kFailed:
      err << Printable(path) << ": cannot read: " << ErrorText(file.error()) << "\n";
      return false;
    case RecordFile::Opened::kNotRegularFile:
      err << Printable(path) << ": cannot read: not a regular file (a folder, FIFO, device or socket)\n";
      return false;
  }
  return false;
}

// Records that are not answers records, one after another (a log's zeros,
// say), told as one line once the run of them ends.
class ForeignRecords {
 public:
  ForeignRecords(const std::string& path, std::ostream& out) : path_(path), out_(out) {}
  void Add(std::uint64_t number) {
    if (from_ != 0 && to_ + 1 == number) {
      to_ = number;
      return;
    }
    Tell();
    from_ = to_ = number;
  }
  void Tell() {
    if (from_ == 0) return;
    if (from_ == to_)
      out_ << Printable(path_) << ": record " << from_ << ": " << kNotAnAnswersRecord << "\n";
    else
      out_ << Printable(path_) << ": records " << from_ << " to " << to_ << ": " << kNotAnAnswersRecord
           << "\n";
    from_ = 0;
  }

 private:
  const std::string& path_;
  std::ostream& out_;
  std::uint64_t from_ = 0, to_ = 0;
};

// Checks a log a record at a time, so that a log of any size is checked in
// the same small memory; true when it is faulty.
bool CheckLog(const std::string& path, bool isAnswers, std::ostream& out, std::ostream& err) {
  const std::size_t size = isAnswers ? AnswersRecord::kSize : ScoreRecord::kSize;
  RecordFile file(size);
  if (!OpenToCheck(file, path, err)) return true;
  const bool torn = file.tornBytes() != 0 && !file.writeInProgress();
  if (torn)
    out << Printable(path) << ": " << TornTail(file.records() * size + file.tornBytes(), size, "record")
        << "\n";
  std::uint64_t faulty = 0;
  ForeignRecords foreign(path, out);
  std::vector<std::string> problems;
  while (const std::uint8_t* bytes = file.Next()) {
    std::string_view record(reinterpret_cast<const char*>(bytes), size);
    if (isAnswers && !IsAnswersRecord(record)) {
      ++faulty;
      foreign.Add(file.number());
      continue;
    }
    foreign.Tell();
    problems.clear();
    std::string where = "record " + std::to_string(file.number()) + ": ";
    if (isAnswers)
      CheckAnswersRecord(record, where, problems);
    else
      CheckScoreRecord(record, where, problems);
    faulty += !problems.empty();
    for (const std::string& problem : problems) out << Printable(path) << ": " << Printable(problem) << "\n";
  }
  foreign.Tell();
  if (file.error() != 0) {
    err << Printable(path) << ": cannot read: " << ErrorText(file.error()) << " after record "
        << file.number() << "\n";
    return true;
  }
  if (faulty > 0)
    out << Printable(path) << ": " << Count(file.records(), "record", "records") << ", " << faulty
        << " of them faulty\n";
  else if (!torn)
    out << Printable(path) << ": ok (" << Count(file.records(), "record", "records")
        << (file.tornBytes() != 0 ? ", and one being written" : "") << ")\n";
  return torn || faulty > 0;
}

// Checks one test file or log; true when it is faulty.
bool CheckFile(const std::string& path, std::ostream& out, std::ostream& err) {
  std::string extension = ExtensionOf(path);
  if (!Exists(path)) {
    err << Printable(path) << ": cannot read: " << ErrorText(errno) << "\n";
    return true;
  }
  bool isQuiz = extension == "tst";
  bool isAnswers = extension == "ans";
  if (!isQuiz && !isAnswers && extension != "scr") {
    out << Printable(path) << ": not a test file (.TST), a score log (.SCR) or an answers log (.ANS)\n";
    return true;
  }
  if (!isQuiz) return CheckLog(path, isAnswers, out, err);
  FileRead file = ReadWholeFile(path, kQuizLimit);
  if (!file.ok()) {
    err << Printable(path) << ": cannot read: " << file.FailureText() << "\n";
    return true;
  }
  CheckResult result = CheckQuizBytes(file.bytes);
  if (!IsQuizFileName(path))
    result.problems.insert(result.problems.begin(),
                           "the program cannot open this name; a test is named with 1 to 8 letters or "
                           "digits and .TST");
  for (const std::string& problem : result.problems)
    out << Printable(path) << ": " << Printable(problem) << "\n";
  if (result.problems.empty())
    out << Printable(path) << ": ok (" << Count(result.count, "entry", "entries") << ")\n";
  if (std::optional<CrowdedKey> crowded =
          result.problems.empty() ? FindCrowdedKey(DecodeQuizFile(file.bytes)) : std::nullopt)
    out << Printable(path) << ": warning: " << CrowdedKeyText(*crowded, "quilltool shuffle") << "\n";
  return !result.problems.empty();
}

// 0 when the folder can be listed, else the errno.
int ListError(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  NamesIn(fd, &error);
  close(fd);
  return error;
}

}  // namespace

int Check(std::span<const std::string> paths, std::ostream& out, std::ostream& err) {
  bool faults = false;
  for (const std::string& path : paths) {
    // A folder: its layout, then each test and score log in it. One named
    // like a test or a log is taken as such, and refused.
    std::string extension = ExtensionOf(path);
    if (IsFolder(path) && extension != "tst" && extension != "scr" && extension != "ans") {
      // A folder that cannot be listed is a fault: its files are not known.
      int listError = ListError(path);
      if (listError != 0) {
        err << Printable(path) << ": cannot list the folder: " << ErrorText(listError) << "\n";
        faults = true;
        continue;
      }
      for (const std::string& warning : FolderWarnings(path))
        out << Printable(path) << ": warning: " << Printable(warning) << "\n";
      for (const std::string& file : ProgramFilesIn(path)) faults = CheckFile(file, out, err) || faults;
      for (const std::string& list : NamesIgnoringCase(path, kPracticeListName))
        faults = CheckPracticeList(JoinPath(path, list), out, err) || faults;
      // A class folder works only with the program set-group-ID to its group.
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && (st.st_mode & S_ISGID) != 0)
        if (group* g = getgrgid(st.st_gid)) CheckInstalledProgram(g->gr_name, out);
      continue;
    }
    faults =
        (IsPracticeListName(NameOf(path)) ? CheckPracticeList(path, out, err) : CheckFile(path, out, err)) ||
        faults;
    for (const std::string& warning : FileWarnings(path))
      out << Printable(path) << ": warning: " << Printable(warning) << "\n";
  }
  return faults ? kExitBadData : kExitOk;
}

namespace {

// A log that new-log makes: its name, how it is told of, and whether one
// that is there already is kept rather than refused.
struct NewLogFile {
  std::string_view name;
  std::string_view what;
  std::string_view article;
  bool keep;
};

// Whether a log not to be kept is there already (in any case), told.
bool AnyThereAlready(const std::string& folder, std::span<const NewLogFile> logs, std::ostream& err) {
  for (const NewLogFile& log : logs) {
    std::vector<std::string> existing = NamesIgnoringCase(folder, log.name);
    if (!existing.empty() && !log.keep) {
      err << Printable(JoinPath(folder, existing.front())) << ": " << log.article << " " << log.what
          << " is there already; it is kept\n";
      return true;
    }
  }
  return false;
}

// Makes each log that is not there, empty; false at the first failure,
// told.
bool CreateLogs(const std::string& folder, std::span<const NewLogFile> logs, std::ostream& out,
                std::ostream& err) {
  for (const NewLogFile& log : logs) {
    if (log.keep && !NamesIgnoringCase(folder, log.name).empty()) continue;
    std::string path = JoinPath(folder, log.name);
    int error = CreateEmptyFile(path);
    if (error == EEXIST) {
      err << Printable(path) << ": " << log.article << " " << log.what << " is there already; it is kept\n";
      return false;
    }
    if (error != 0) {
      err << Printable(path) << ": cannot create: " << ErrorText(error) << "\n";
      return false;
    }
    out << Printable(path) << ": empty " << log.what << " created\n";
  }
  return true;
}

// The spool where the program leaves a finished run that the logs cannot
// take at once (another copy holding them stopped, say); kept when there.
// Only the folder's group may use it in a folder that hands its group on.
bool CreateSpool(const std::string& folder, mode_t folderMode, std::ostream& err) {
  const std::string spool = JoinPath(folder, kSpoolFolderName);
  if (mkdir(spool.c_str(), (folderMode & S_ISGID) != 0 ? 0770 : 0777) != 0 && errno != EEXIST) {
    err << Printable(spool) << ": cannot create: " << ErrorText(errno) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int NewLog(const std::string& folder, bool answers, std::ostream& out, std::ostream& err) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    err << Printable(folder) << ": " << ErrorText(errno) << "\n";
    return kExitBadData;
  }
  if (!S_ISDIR(st.st_mode)) {
    err << Printable(folder) << ": not a folder\n";
    return kExitBadData;
  }
  // An answers log is made beside a score log that may be there already.
  std::vector<NewLogFile> logs = {{kScoreLogName, "score log", "a", answers}};
  if (answers) logs.push_back({kAnswersLogName, "answers log", "an", false});
  if (AnyThereAlready(folder, logs, err) || !CreateLogs(folder, logs, out, err) ||
      !CreateSpool(folder, st.st_mode, err))
    return kExitBadData;
  return kExitOk;
}

}  // namespace quill::tool
