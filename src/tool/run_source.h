#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "quiz/run/answers_record.h"
#include "quiz/run/score_record.h"
#include "tool/logged_runs.h"

namespace quill::tool {

// Where the teacher's reading commands (scores, history, review, retry,
// stats, report) get their records: the logs in class folders (see
// log_files.h) or any other store that keeps the same records. A command
// makes one pass over the records, or a few, and keeps only what its answer
// needs, so that it runs in the same small memory whatever the number of
// runs. A source gives each record as the 192-byte answers record or the
// 62-byte score record holds it, decoded into its fields, with the log it
// belongs to.

// One answers record. `origin.label` names the run's source where a
// command shows several; `origin.folder` is where its tests are looked for.
struct SourcedRun {
  const AnswersRecord& record;
  const LogSource& origin;
  std::uint64_t number;  // 1-based within its log
};

// One score record.
struct SourcedScore {
  const ScoreRecord& record;
  const LogSource& origin;
  std::uint64_t number;  // 1-based within its log
};

// How a pass went.
struct PassResult {
  bool sound = true;     // nothing was left out: every log read whole
  bool anyRead = false;  // at least one log could be read
  bool missing = false;  // a log named does not exist
  bool inOrder = true;   // the records came in ForEachRun's order
};

class RunSource {
 public:
  using RunVisitor = std::function<void(const SourcedRun&)>;
  using ScoreVisitor = std::function<void(const SourcedScore&)>;

  virtual ~RunSource() = default;

  // The answers logs and the score logs it reads, in the order named. With
  // more than one, a command names each line's source.
  virtual std::span<const LogSource> RunOrigins() const = 0;
  virtual std::span<const LogSource> ScoreOrigins() const = 0;

  // Every answers record, in order of finishing: records of equal times in
  // the order of their logs as named, and a log's own records in its order.
  // Records that are not answers records are left out. Every pass gives the
  // same records; only the first tells `err` what it could not read (a
  // log, a record, a torn tail), and each pass gives the same result.
  virtual PassResult ForEachRun(const RunVisitor& each, std::ostream& err) = 0;

  // The records of ForEachRun, in whatever order the source reads them
  // fastest (said in the result), for a command whose answer does not
  // depend on the order.
  virtual PassResult ForEachRunAnyOrder(const RunVisitor& each, std::ostream& err) {
    return ForEachRun(each, err);
  }

  // Every score record, log after log, each log in its own order; faults
  // are told as for ForEachRun.
  virtual PassResult ForEachScore(const ScoreVisitor& each, std::ostream& err) = 0;

  // The test file a run took (see FindTakenQuiz): by default from the
  // run's folder; a store that keeps the tests gives its own copy. Not
  // called during a pass: a store may be busy giving its records then.
  virtual std::optional<TakenQuiz> FindQuiz(const std::string& folder, std::string_view testName,
                                            std::uint32_t crc) {
    return FindTakenQuiz(folder, testName, crc);
  }
  // Whether FindQuiz may be called during a pass after all: then a command
  // that needs the tests of the runs looks for each as its first run comes,
  // in one pass instead of two.
  virtual bool FindsTestsDuringPass() const { return false; }
};

}  // namespace quill::tool
