#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/class_file_names.h"
#include "quiz/file/quiz_entry.h"
#include "quiz/run/answers_record.h"
#include "tool/name_match.h"

namespace quill::tool {

// One finished run of the answers log, as text for a person (UTF-8): the
// name without its padding, the test's base name, the finish time as
// stored, and the questions in the order asked.
struct LoggedRun {
  std::string source;      // the log it came from, as named to the tool
  std::string folder;      // the folder of that log, where its tests are
  std::size_t record = 0;  // 1-based within that log
  RunKind kind = RunKind::kTest;
  std::string name;
  std::string test;
  std::string finished;  // "YYYY-MM-DDTHH:MM:SSZ"
  std::uint32_t testCrc = 0;
  int asked = 0;
  int right = 0;
  std::vector<AnsweredQuestion> answers;

  bool IsTest() const { return kind == RunKind::kTest; }
};

struct AnswersLog {
  std::vector<LoggedRun> runs;              // the sound records, oldest first
  std::vector<std::size_t> foreignRecords;  // 1-based numbers of records without the magic
  std::size_t tornBytes = 0;                // a partial record at the end
};

// A log as named on the command line: a file, or a folder holding the log
// named `logName` (in any case). Nothing named means the current folder.
struct LogSource {
  std::string label;  // as given
  std::string path;
  std::string folder;
};
// How a log in `folder` is named to the teacher: the log's name alone in
// the current folder, else the folder's path and the name.
std::string LogLabel(const std::string& folder, const std::string& logName);

std::vector<LogSource> ResolveLogs(std::span<const std::string> given, std::string_view logName);

// One record as text for a person.
LoggedRun DecodeRun(const AnswersRecord& record, const LogSource& origin, std::uint64_t number);

// A whole log's bytes, decoded (for small logs: the commands stream theirs).
AnswersLog DecodeAnswersLog(std::string_view bytes, const std::string& source, const std::string& folder);

// Which runs a teacher asks about: a name (without regard to case; a name
// that equals it, or else every name that contains it) and a test's base
// name (without regard to case, ".TST" allowed).
struct RunFilter {
  std::optional<std::string> name;
  std::optional<std::string> test;
};

// A RunFilter applied to records as they are read. Whether a name
// matches by being equal or by containing the name asked for is told for
// each record, since which of the two counts is known only once every
// record has been seen.
class RunSelector {
 public:
  explicit RunSelector(const RunFilter& filter);
  bool QuizMatches(const AnswersRecord& record) const;
  // For a filter without a name, every record equals it.
  NameMatcher::Match NameMatches(const AnswersRecord& record) const;

 private:
  std::optional<std::string> quiz_;
  std::optional<NameMatcher> name_;
};

// A record's name without the padding, as code page 437 bytes.
std::string_view StoredName(const AnswersRecord& record);

// A test file as a run took it: found in the run's folder under the run's
// test name, or else as any test there whose bytes have the run's CRC.
struct TakenQuiz {
  std::string path;
  std::string bytes;
  std::vector<QuizEntry> entries;
};
std::optional<TakenQuiz> FindTakenQuiz(const std::string& folder, std::string_view testName,
                                       std::uint32_t crc);

std::uint32_t QuizCrcOf(std::string_view bytes);

// A test's name as the readers compare them: the base name of a path,
// without outer blanks, ".TST" or the case of its ASCII letters.
std::string QuizNameOf(std::string_view given);

// The names of the test files in a folder, in byte order; none when it
// cannot be listed.
std::vector<std::string> QuizNamesIn(const std::string& folder);

// The finish time for a person: "2026-03-14 09:26:53" as stored (UTC), or
// with `local`, in the local time zone (TZ, else the system's) followed by
// the zone's name: "2026-03-14 10:26:53 CET". A time that is not a date and
// time as the program writes it is shown as stored, with "UTC". The zone
// is the one of the last LearnTimeZone.
std::string ShownTime(std::string_view finished, bool local = false);
// Takes TZ as it is now, once per command: looking for each time would
// read the system's zone file for each.
void LearnTimeZone();
// "test", "practice", "abandoned", or the kind's number for one this tool
// does not know.
std::string KindText(RunKind kind);

}  // namespace quill::tool
