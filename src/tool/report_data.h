#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "tool/item_analysis.h"
#include "tool/logged_runs.h"
#include "tool/name_match.h"
#include "tool/run_source.h"

namespace quill::tool {

// What the class report shows, gathered in one pass over the runs: per
// test version and per student, never per run, so that it is as large as
// the class and its tests whatever the number of runs.

// A score as right of asked; the best is the highest share, the first of
// equals.
struct RunScore {
  int right = 0;
  int asked = 0;
  bool Beats(const RunScore& other) const {
    return other.right * std::max(1, asked) < right * std::max(1, other.asked);
  }
};

// One version of a test in one folder, with its test runs.
struct ReportQuiz {
  std::string name;
  std::string source;
  std::uint32_t crc = 0;
  std::optional<TakenQuiz> file;   // none when that version is no longer there
  int runs = 0;                    // test runs, abandoned attempts and practice not counted
  double percentSum = 0;           // of the runs' scores, for the mean
  std::array<int, 10> bins{};      // runs by score: 0-9 %, ..., 90-100 %
  std::optional<QuizStats> stats;  // with the file
};

// A student's runs of one test in one source.
struct ReportGroup {
  const LogSource* origin = nullptr;
  std::string source;
  std::string test;
  std::string storedQuiz;  // as the records hold it
  int tests = 0, practice = 0, abandoned = 0;
  std::optional<RunScore> best, last;  // of the test runs
  std::string first, latest;           // finish times as stored, of every kind
};

struct ReportStudent {
  std::string name;  // as in the student's first run
  int tests = 0, practice = 0, abandoned = 0;
  std::optional<RunScore> best, last;  // of the test runs, any test
  std::vector<ReportGroup> groups;     // in order of their first run
  // Finish times as stored: of the first and the latest run, any kind.
  const std::string& first() const { return groups.front().first; }
  const std::string& latest() const { return latest_; }
  std::string latest_;
};

struct ReportData {
  std::vector<std::string> sources;
  bool multipleSources = false;
  bool utc = false;  // times in UTC, not the local zone
  std::size_t runs = 0, testRuns = 0;
  std::vector<ReportQuiz> tests;        // in order of their first run
  std::vector<ReportStudent> students;  // in order of their first run
};

// Takes the runs one at a time, in two passes: the first (NoteQuiz) learns
// which test versions were taken, FindQuizzes then looks for them, between
// the passes since a source may be busy giving its records during one; the
// second (Add) takes every run in. From a source that can look for a test
// during a pass, one pass of Add alone: each test is looked for at its
// first run. A test run whose record contradicts its test is left out of
// that test's analysis and told to `refused`.
class ReportCollector {
 public:
  // The tests come from the source: a database keeps its own copies.
  ReportCollector(ReportData& data, RunSource& source) : data_(data), source_(source) {}
  void NoteQuiz(const SourcedRun& run);
  void FindQuizzes();
  void Add(const SourcedRun& run, RefusedRuns& refused);
  // The analyses, once every run is in.
  void Finish();

 private:
  std::size_t QuizOf(const SourcedRun& run);
  void FindQuiz(std::size_t test);

  // What each run changes of a student, or of a student's runs of one
  // test, kept small and apart from the texts, so that a run touches a
  // cache line or two of them; the report's rows are made of them by
  // Finish. Best and last exist once there is a test run.
  struct Counts {
    std::int32_t tests = 0, practice = 0, abandoned = 0;
    std::uint8_t bestRight = 0, bestAsked = 0, lastRight = 0, lastAsked = 0;
    void Count(const AnswersRecord& run);
    void Into(int& tests, int& practice, int& abandoned, std::optional<RunScore>& best,
              std::optional<RunScore>& last) const;
  };
  using FinishTime = std::array<char, AnswersRecord::kFinishedLength>;  // as stored
  static constexpr std::uint32_t kNoGroup = ~std::uint32_t{0};
  struct StudentTally {
    Counts counts;
    FinishTime latest{};
    std::uint32_t firstGroup = kNoGroup;
  };
  struct GroupTally {
    const LogSource* origin = nullptr;
    CountedString<8> test;          // as the records hold it
    std::uint32_t next = kNoGroup;  // the student's next group, in order of their first runs
    Counts counts;
    FinishTime latest{};
  };
  std::size_t StudentOf(const AnswersRecord& run);
  std::size_t GroupOf(const SourcedRun& run, std::size_t student);
  void Grow();

  ReportData& data_;
  RunSource& source_;
  Cp437Fold fold_;
  // The test versions by folder, stored name and CRC; the last one found.
  std::map<std::tuple<std::string, std::string, std::uint32_t>, std::size_t> quizOf_;
  std::tuple<const LogSource*, std::string, std::uint32_t> lastQuiz_;
  std::size_t lastQuizAt_ = 0;
  std::vector<std::optional<ItemAnalysis>> analyses_;
  std::vector<std::string> folders_;          // of each test version
  std::vector<StudentTally> studentTallies_;  // by student
  std::vector<GroupTally> groupTallies_;
  // The students by their names' folded codes (each code through Cp437Fold), in open
  // addressing: each slot a student's number + 1, or 0; twice as many
  // slots as students at least, a power of two.
  // A folded name, its bytes after its length zero, compared whole.
  using KeyBuffer = std::array<char, 40>;
  struct StoredKey {
    KeyBuffer bytes;
    std::size_t length;
  };
  std::vector<StoredKey> keys_;  // by student
  std::vector<std::uint32_t> slots_;
};

}  // namespace quill::tool
