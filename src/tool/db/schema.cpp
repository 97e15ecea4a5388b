#include "tool/db/schema.h"

#include <charconv>

namespace quill::tool::db {
namespace {

// Version 1: the tables. Names and types a spreadsheet or BI tool shows
// as they are; {id}, {blob} and {compact} are the words the engines spell
// differently.
constexpr std::string_view kTables[] = {
    // One row per log file collected.
    "CREATE TABLE sources ("
    " id {id},"
    " path TEXT NOT NULL,"
    " generation INTEGER NOT NULL,"
    " folder TEXT NOT NULL,"
    " log_name TEXT NOT NULL,"
    " log_kind TEXT NOT NULL,"
    " device BIGINT NOT NULL,"
    " inode BIGINT NOT NULL,"
    " offset_reached BIGINT NOT NULL,"
    " records BIGINT NOT NULL,"
    " head {blob} NOT NULL,"
    " tail {blob} NOT NULL,"
    " collected TEXT NOT NULL,"
    " UNIQUE (path, generation))",
    // The tests found beside the logs, whole, and their questions as text.
    "CREATE TABLE tests ("
    " crc BIGINT NOT NULL,"
    " name TEXT NOT NULL,"
    " entries INTEGER NOT NULL,"
    " bytes {blob} NOT NULL,"
    " PRIMARY KEY (crc, name)){compact}",
    "CREATE TABLE test_entries ("
    " crc BIGINT NOT NULL,"
    " name TEXT NOT NULL,"
    " entry INTEGER NOT NULL,"
    " question TEXT NOT NULL,"
    " choice1 TEXT NOT NULL,"
    " choice2 TEXT NOT NULL,"
    " choice3 TEXT NOT NULL,"
    " choice4 TEXT NOT NULL,"
    " answer TEXT NOT NULL,"
    " PRIMARY KEY (crc, name, entry)){compact}",
    // One row per answers record.
    "CREATE TABLE runs ("
    " source_id BIGINT NOT NULL REFERENCES sources (id),"
    " record BIGINT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " kind_text TEXT NOT NULL,"
    " version INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " name_key TEXT NOT NULL,"
    " test TEXT NOT NULL,"
    " test_key TEXT NOT NULL,"
    " finished TEXT NOT NULL,"
    " test_crc BIGINT NOT NULL,"
    " asked INTEGER NOT NULL,"
    " right_count INTEGER NOT NULL,"
    " score TEXT NOT NULL,"
    " answers {blob} NOT NULL,"
    " record_bytes {blob} NOT NULL,"
    " PRIMARY KEY (source_id, record))",
    // One row per question of a run, in the order asked.
    "CREATE TABLE answers ("
    " source_id BIGINT NOT NULL,"
    " record BIGINT NOT NULL,"
    " question_no INTEGER NOT NULL,"
    " entry INTEGER NOT NULL,"
    " choice INTEGER NOT NULL,"
    " PRIMARY KEY (source_id, record, question_no)){compact}",
    // One row per score record.
    "CREATE TABLE scores ("
    " source_id BIGINT NOT NULL REFERENCES sources (id),"
    " record BIGINT NOT NULL,"
    " name TEXT NOT NULL,"
    " test TEXT NOT NULL,"
    " kind TEXT NOT NULL,"
    " score TEXT NOT NULL,"
    " record_bytes {blob} NOT NULL,"
    " PRIMARY KEY (source_id, record))",
};

// Version 2: the ways the tool looks runs up, each in the order it lists
// them, so that one student or one test is read without the rest.
constexpr std::string_view kIndexes[] = {
    "CREATE INDEX runs_by_finished ON runs (finished, source_id, record)",
    "CREATE INDEX runs_by_name ON runs (name_key, finished, source_id, record)",
    "CREATE INDEX runs_by_test ON runs (test_crc, finished, source_id, record)",
    "CREATE INDEX runs_by_test_name ON runs (test_key, kind, test_crc)",
};

// Version 3: a test's runs read from its index alone, the records' bytes
// in it, so that one test's item analysis reads no other runs' rows.
constexpr std::string_view kCoveringIndex[] = {
    "DROP INDEX runs_by_test",
    "CREATE INDEX runs_by_test ON runs (test_crc, finished, source_id, record, record_bytes)",
};

// Version 4: each run's place in the order the logs are read in, a merge
// of the logs by time: merge_time is the latest finish time of its log up
// to it, so that (merge_time, source_id, record) is that order even where
// a log's clock went back; the indexes in that order. And a test's runs of
// its name and another CRC found from the index by ranges of CRC on
// either side of the test's own, without a pass over every run of the name.
constexpr std::string_view kMergeOrder[] = {
    "ALTER TABLE runs ADD COLUMN merge_time TEXT NOT NULL DEFAULT ''",
    "UPDATE runs SET merge_time = w.m FROM (SELECT source_id, record, max(finished) OVER (PARTITION BY "
    "source_id ORDER BY record) AS m FROM runs) AS w WHERE w.source_id = runs.source_id AND w.record = "
    "runs.record",
    "DROP INDEX runs_by_finished",
    "DROP INDEX runs_by_name",
    "DROP INDEX runs_by_test",
    "DROP INDEX runs_by_test_name",
    "CREATE INDEX runs_by_merge_time ON runs (merge_time, source_id, record)",
    "CREATE INDEX runs_by_name ON runs (name_key, merge_time, source_id, record)",
    "CREATE INDEX runs_by_test ON runs (test_crc, merge_time, source_id, record, record_bytes)",
    "CREATE INDEX runs_by_test_name ON runs (test_key, test_crc, kind)",
};

// Version 5, the server's alone: each source's runs of one test in blocks
// of up to kBlockRuns records, so that one test's runs come from the
// server as a few thousand rows rather than one per run, which costs the
// server more than reading them. A block's record_numbers holds each
// run's record number in 8 bytes, high byte first, and records their 192
// bytes, in the same order; both are stored as they are, not compressed,
// so reading them is copying. SQLite reads its index in the tool's own
// process, where a row costs no more than its bytes: it has no blocks.
constexpr std::string_view kRunBlocks[] = {
    "CREATE TABLE run_blocks ("
    " source_id BIGINT NOT NULL REFERENCES sources (id),"
    " first_record BIGINT NOT NULL,"
    " last_record BIGINT NOT NULL,"
    " test_crc BIGINT NOT NULL,"
    " test_key TEXT NOT NULL,"
    " runs INTEGER NOT NULL,"
    " record_numbers BYTEA NOT NULL,"
    " records BYTEA NOT NULL,"
    " PRIMARY KEY (source_id, first_record))",
    "ALTER TABLE run_blocks ALTER COLUMN record_numbers SET STORAGE EXTERNAL, ALTER COLUMN records SET "
    "STORAGE EXTERNAL",
    "CREATE INDEX run_blocks_by_test ON run_blocks (test_crc)",
    "CREATE INDEX run_blocks_by_test_name ON run_blocks (test_key)",
};

std::string Spelled(std::string_view text, Engine engine) {
  const bool sqlite = engine == Engine::kSqlite;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto word = [&](std::string_view token) { return text.substr(i, token.size()) == token; };
    if (word("{id}")) {
      out += sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
      i += 3;
    } else if (word("{blob}")) {
      out += sqlite ? "BLOB" : "BYTEA";
      i += 5;
    } else if (word("{compact}")) {
      out += sqlite ? " WITHOUT ROWID" : "";
      i += 8;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> SchemaStep(Engine engine, int to) {
  std::vector<std::string> statements;
  if (to == 1)
    for (std::string_view table : kTables) statements.push_back(Spelled(table, engine));
  if (to == 2)
    for (std::string_view index : kIndexes) statements.emplace_back(index);
  if (to == 3)
    for (std::string_view statement : kCoveringIndex) statements.emplace_back(statement);
  if (to == 4)
    for (std::string_view statement : kMergeOrder) statements.emplace_back(statement);
  if (to == 5 && engine == Engine::kPostgres) {
    for (std::string_view statement : kRunBlocks) statements.emplace_back(statement);
    statements.push_back(RunBlocksOf("runs"));
  }
  return statements;
}

std::string RunBlocksOf(std::string_view rows) {
  return "INSERT INTO run_blocks (source_id, first_record, last_record, test_crc, test_key, runs, "
         "record_numbers, records) SELECT source_id, min(record), max(record), test_crc, test_key, count(*), "
         "string_agg(int8send(record), ''::bytea ORDER BY record), string_agg(record_bytes, ''::bytea ORDER "
         "BY record) FROM (SELECT source_id, record, test_crc, test_key, record_bytes, (row_number() OVER "
         "(PARTITION BY source_id, test_crc, test_key ORDER BY record) - 1) / " +
         std::to_string(kBlockRuns) + " AS part FROM " + std::string(rows) +
         ") AS r GROUP BY source_id, test_crc, test_key, part";
}

Status Migrate(Store& sql, Engine engine, std::string_view shown, int upTo) {
  if (Status s = sql.Exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
      !s.ok())
    return s;
  std::optional<std::string> value;
  if (Status s = sql.QueryValue("SELECT value FROM meta WHERE key = 'schema_version'", value); !s.ok())
    return s;
  int version = 0;
  if (value) {
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), version);
    if (error != std::errc() || end != value->data() + value->size() || version < 1)
      return {std::string(shown) + ": not a quilltool database (schema_version '" + *value + "')"};
  }
  if (version > kSchemaVersion)
    return {std::string(shown) + ": its schema is version " + std::to_string(version) +
            ", newer than this quilltool's " + std::to_string(kSchemaVersion) + "; use a newer quilltool"};
  for (int to = version + 1; to <= upTo; ++to) {
    for (const std::string& statement : SchemaStep(engine, to))
      if (Status s = sql.Exec(statement); !s.ok()) return s;
    std::string set =
        to == 1 ? "INSERT INTO meta (key, value) VALUES ('schema_version', '1')"
                : "UPDATE meta SET value = '" + std::to_string(to) + "' WHERE key = 'schema_version'";
    if (Status s = sql.Exec(set); !s.ok()) return s;
  }
  return {};
}

}  // namespace quill::tool::db
