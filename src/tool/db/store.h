#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/db/target.h"

namespace quill::tool::db {

// What went wrong, as one line for a person with no password in it; empty
// when all went well.
struct Status {
  std::string error;
  bool ok() const { return error.empty(); }
};

enum class LogKind { kAnswers, kScores };
std::string_view LogKindText(LogKind kind);  // "answers", "scores"

// One log as collected: which file it is and how far it has been read.
struct SourceRow {
  std::int64_t id = 0;
  std::string path;    // the log's absolute path
  int generation = 1;  // another file later found at the path is the next one
  std::string folder;  // the folder as named to collect
  std::string logName;
  LogKind kind = LogKind::kAnswers;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t offset = 0;  // bytes taken in: whole records only
  std::uint64_t records = 0;
  std::string head;       // the first record's bytes, once there is one
  std::string tail;       // the bytes of the last record before `offset`
  std::string collected;  // when it was last collected: "YYYY-MM-DDTHH:MM:SSZ"
};

// One answers record, as text for a person and a spreadsheet.
struct RunRow {
  std::uint64_t record = 0;  // 1-based within its log
  int kind = 0;
  std::string kindText;
  int version = 1;
  std::string name;
  std::string nameKey;  // the name without case and outer blanks, to look it up
  std::string test;
  std::string testKey;
  std::string finished;
  // The latest `finished` of its log up to this run: the runs of all logs
  // in order of (mergeTime, source, record) are a merge of the logs by time.
  std::string mergeTime;
  std::uint32_t testCrc = 0;
  int asked = 0;
  int right = 0;
  std::string score;    // "75.00"
  std::string answers;  // 2 bytes a question in the order asked: entry number, key code
  std::string choices;  // 1 byte a question: the choice its key picks (ChoiceOfKey), 0 for none
  std::string bytes;    // the record's 192 bytes as the log holds them
};

struct StoredRun : RunRow {
  std::int64_t sourceId = 0;
};

struct ScoreRow {
  std::uint64_t record = 0;
  std::string name;
  std::string test;
  std::string kind;
  std::string score;  // as stored: right-aligned in 6
  std::string bytes;  // the record's 62 bytes as the log holds them
};

struct EntryRow {
  std::string question;
  std::array<std::string, 4> choices;
  std::string answer;
};

// A test file as found beside a log: by its bytes' CRC-32 and its name.
struct QuizRow {
  std::uint32_t crc = 0;
  std::string name;  // as the file is named, "WEEK1.TST"
  std::string bytes;
  std::vector<EntryRow> entries;
};

// A test's runs: those of its bytes' CRC, and those of its name.
struct QuizVersions {
  std::uint32_t crc = 0;
  std::string testKey;
};

// Which runs to read, oldest first (a source's own order for equal times,
// sources in the order they were first collected).
struct RunQuery {
  std::optional<std::string> nameKey;       // this name exactly
  std::optional<std::string> nameContains;  // or every name holding this
  std::optional<std::string> testKey;
  std::optional<QuizVersions> forQuiz;
  // Only the source, the record's number and the record's bytes: what a
  // reader needs, read from the indexes where they hold them.
  bool bytesOnly = false;
  std::size_t limit = 0;  // at most this many runs, 0 for all
  // The same runs in whatever order the engine gives them fastest, for a
  // reader whose answer does not depend on the order: PostgreSQL's
  // run_blocks, for bytesOnly with at most forQuiz and no limit.
  bool anyOrder = false;
};

class Store {
 public:
  virtual ~Store() = default;

  // The schema's own: a statement run as it is; the first column of the
  // first row, none when there is no row; and a transaction that holds the
  // database alone, so that two tools never migrate it at once.
  virtual Status Exec(std::string_view sql) = 0;
  virtual Status QueryValue(std::string_view sql, std::optional<std::string>& value) = 0;
  virtual Status BeginAlone() = 0;

  // One source is one transaction: Begin, ClaimSource, the Adds,
  // SaveSource, Commit; Rollback leaves the database as before Begin.
  virtual Status Begin() = 0;
  // Fills `row` (matched by its path) with the newest generation stored,
  // locked until the transaction ends; made, with offset 0 and the fields
  // given, when the path is new or `nextGeneration` is set.
  virtual Status ClaimSource(SourceRow& row, bool nextGeneration) = 0;
  virtual Status SaveSource(const SourceRow& row) = 0;
  // The mergeTime of the source's last run, empty when it has none.
  virtual Status LastMergeTime(std::int64_t source, std::string& time) = 0;
  // `added` counts those not there before.
  virtual Status AddRuns(std::int64_t source, std::span<const RunRow> runs, std::uint64_t& added) = 0;
  virtual Status AddScores(std::int64_t source, std::span<const ScoreRow> scores, std::uint64_t& added) = 0;
  virtual Status AddQuiz(const QuizRow& test, bool& added) = 0;
  virtual Status Commit() = 0;
  virtual void Rollback() = 0;
  // Outside a transaction, after a collect that added runs: the engine's
  // upkeep that lets the readers go by the indexes alone (statistics for
  // the planner, pages marked as seen by all).
  virtual Status Tidy() = 0;

  // Every source, in order of first collection.
  virtual Status Sources(std::vector<SourceRow>& sources) = 0;
  // Each run that the query picks, in order, until `each` says stop.
  virtual Status ForEachRun(const RunQuery& query, const std::function<bool(const StoredRun&)>& each) = 0;
  // Each score record, by source (first collected first), then record.
  virtual Status ForEachScore(const std::function<bool(std::int64_t source, const ScoreRow&)>& each) = 0;
  // How many rows a table holds: one of sources, tests, test_entries,
  // runs, answers or scores.
  virtual Status CountRows(std::string_view table, std::uint64_t& count) = 0;
  // A stored test of that CRC: of that name (without regard to case) if
  // there is one, else any; `found` empty when there is none.
  virtual Status FindQuiz(std::uint32_t crc, std::string_view name, std::optional<QuizRow>& found) = 0;
};

// Whether the name is one of the tables above.
bool IsTableName(std::string_view table);

// A database opened, or why it cannot be.
struct Opened {
  std::unique_ptr<Store> store;
  Status status;
};

// Opens the database and brings its schema to this tool's version; a
// missing SQLite file is made only when `create`. A database of a newer
// schema is refused, naming both versions.
Opened Open(const Target& target, bool create);

}  // namespace quill::tool::db
