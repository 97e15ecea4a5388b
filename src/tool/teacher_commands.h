#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "quiz/file/quiz_entry.h"

namespace quill::tool {

// The teacher's commands, each writing its report to the given streams and
// giving the exit code of the tool.
enum ExitCode : int {
  kExitOk = 0,
  kExitBadData = 1,   // a file is faulty, missing or could not be written
  kExitBadUsage = 2,  // the command line asks for something that cannot be
};

enum class TextFormat { kCsv, kTsv, kAiken, kGift };

// Why a test may not be written to `output`, as the exit code, with the
// reason told on `err`: a name the program cannot open, another file the
// program takes for it, or one that is kept (unless `replace`).
std::optional<int> RefusedOutput(std::string_view command, const std::string& output, bool replace,
                                 std::ostream& err);

// Writes the test whole; the exit code, a failure told on `err`.
int WriteQuiz(const std::string& output, std::span<const QuizEntry> entries, bool replace, std::ostream& err);

// .csv is CSV, .tsv tab-separated; .txt and .aiken are Aiken; .gift is
// GIFT; any case.
std::optional<TextFormat> FormatFromExtension(std::string_view path);

// At most this many faults of a source file are listed, then how many more.
inline constexpr std::size_t kMaxListedProblems = 20;

struct ImportRequest {
  std::string input;
  std::string output;
  std::optional<TextFormat> format;  // told by the input's name when absent
  bool replace = false;
  // A question bank's questions of other kinds (true-false, essay, ...) are
  // skipped with a note instead of being faults.
  bool onlyMultipleChoice = false;
  // Each question's choices in a new order, as `Shuffle` gives them; the
  // seed is drawn afresh when absent.
  bool shuffle = false;
  std::optional<std::uint64_t> seed = std::nullopt;
};

// Makes a test file from a CSV, TSV, Aiken or GIFT file; nothing is
// written when any question is faulty, and every fault is listed. What was
// taken in a form of its own (a curly quote, an extra column) is told in a
// note, one line each. A test whose keys pile up on one choice gets a
// warning naming the shuffle.
int Import(const ImportRequest& request, std::ostream& out, std::ostream& err);

// How `Export` writes: with `byteOrderMark`, the UTF-8 mark first, for
// spreadsheets that guess; CSV cut by `separator` (',' or, for the
// spreadsheets of languages whose decimal mark is the comma, ';' or a tab).
struct ExportOptions {
  bool byteOrderMark = false;
  char separator = ',';
};

// Writes a test file as CSV, TSV, Aiken or GIFT text to `out`.
int Export(const std::string& path, TextFormat format, std::ostream& out, std::ostream& err,
           const ExportOptions& options);
inline int Export(const std::string& path, TextFormat format, std::ostream& out, std::ostream& err,
                  bool byteOrderMark = false) {
  return Export(path, format, out, err, ExportOptions{byteOrderMark, ','});
}

struct ShuffleRequest {
  std::string input;
  std::string output;
  std::optional<std::uint64_t> seed;  // a fresh one when absent
  bool replace = false;
};

// Writes a copy of a test with each question's choices in a new order and
// its answer moved with them; the same seed gives the same bytes.
int Shuffle(const ShuffleRequest& request, std::ostream& out, std::ostream& err);

// Checks test files (.TST) and score logs (.SCR): one line per fault, or
// one line saying the file is fine.
int Check(std::span<const std::string> paths, std::ostream& out, std::ostream& err);

// Creates the empty score log QUILL.SCR in `folder`; an existing one, in
// any case of its name, is kept. With `answers` (the command's default),
// the empty answers log QUILL.ANS too, beside a score log that may be there
// already; an existing answers log is kept.
int NewLog(const std::string& folder, bool answers, std::ostream& out, std::ostream& err);
inline int NewLog(const std::string& folder, std::ostream& out, std::ostream& err) {
  return NewLog(folder, false, out, err);
}

// Lists one score log (by default QUILL.SCR, in any case, in the current
// folder) as a table or as CSV; log_commands.h lists several at once.
int Scores(const std::optional<std::string>& path, bool csv, std::ostream& out, std::ostream& err);

}  // namespace quill::tool
