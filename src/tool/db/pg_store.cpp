/*
 * Keeps sources, runs, scores and tests in PostgreSQL through libpq functions loaded at run time.
 * Small statements go through Exec or Params and come back as a Result. Bulk rows go in as COPY
 * text to a staging table and from there by INSERT; they come out as binary COPY through CopyOut,
 * which splits rows into fields for a visitor. One connection serves everything, so a COPY must be
 * drained before the next statement. The methods that claim, save and add open no transaction
 * themselves: the caller puts them between Begin and Commit. ConnectPostgres makes the store.
 */
#include "tool/db/pg_store.h"

#include <algorithm>
#include <cstdlib>

#include "quiz/run/answers_record.h"
#include "tool/db/pq_library.h"
#include "tool/db/schema.h"

namespace quill::tool::db {
namespace {

// One result, cleared with its owner.
class Result {
 public:
  // Takes over a result from libpq, null included: PQclear ignores null and PQresultStatus calls
  // it a fatal error, so ok() is then false.
  Result(const PqLibrary& pq, PGresult* result) : pq_(&pq), result_(result) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() { pq_->clear(result_); }
  PGresult* get() const { return result_; }
  ExecStatusType status() const { return pq_->resultStatus(result_); }
  bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
  int rows() const { return pq_->ntuples(result_); }
  // A view into the result's own memory: copy it before the Result goes. SQL NULL reads as an
  // empty text.
  std::string_view At(int row, int column) const {
    return {pq_->getvalue(result_, row, column),
            static_cast<std::size_t>(pq_->getlength(result_, row, column))};
  }
  std::int64_t IntAt(int row, int column) const {
    return std::strtoll(pq_->getvalue(result_, row, column), nullptr, 10);
  }
  // A bytea arrives in its escaped text form and is turned back into bytes here, in memory that
  // libpq allocates and its own freemem must release.
  std::string BytesAt(int row, int column) const {
    std::size_t size = 0;
    unsigned char* bytes = pq_->unescapeBytea(
        reinterpret_cast<const unsigned char*>(pq_->getvalue(result_, row, column)), &size);
    std::string out(reinterpret_cast<const char*>(bytes), size);
    pq_->freemem(bytes);
    return out;
  }

 private:
  const PqLibrary* pq_;
  PGresult* result_;
};

// Parameters of one statement: text, or bytes sent as they are.
class Params {
 public:
  Params& Text(std::string_view text) {
    values_.emplace_back(text);
    binary_.push_back(0);
    return *this;
  }
  Params& Int(std::int64_t value) { return Text(std::to_string(value)); }
  Params& Bytes(std::string_view bytes) {
    values_.emplace_back(bytes);
    binary_.push_back(1);
    return *this;
  }
  PGresult* Run(const PqLibrary& pq, PGconn* conn, const std::string& sql) const {
    // The pointers are taken only now, when no more values come: a growing values_ moves its
    // strings, and a short string's characters move with it. They stay good for the call because
    // execParams returns before the Params, often a temporary, is destroyed.
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const std::string& value : values_) {
      pointers.push_back(value.data());
      lengths.push_back(static_cast<int>(value.size()));
    }
    // The null leaves the parameter types to the server, and the last 0 asks for results as text,
    // the form IntAt and BytesAt read.
    return pq.execParams(conn, sql.c_str(), static_cast<int>(values_.size()), nullptr, pointers.data(),
                         lengths.data(), binary_.data(), 0);
  }

 private:
  std::vector<std::string> values_;
  std::vector<int> binary_;
};

// A field of COPY's text format.
void AppendCopyText(std::string& out, std::string_view text) {
  // A tab ends a field and a newline a row, so both must be escaped within a text. A backslash
  // must be too, or a text of \N would read as NULL.
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Writes a bytea in hex form. The backslash is doubled because COPY takes one away: the byte 4A is
// sent as \\x4a and reaches the bytea input as \x4a.
void AppendCopyBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\\\x";
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

// A field of COPY's binary format: an integer, big-endian in its 2, 4 or
// 8 bytes.
std::int64_t IntOfBinary(std::string_view field) {
  // FF FE gives 65534; the top bit of its first byte is set, and filling the bits from 16 up makes
  // it -2. A field of 8 bytes has no bits left to fill, and a shift by 64 would be undefined. An
  // empty field gives 0.
  std::uint64_t value = 0;
  for (char c : field) value = value << 8 | static_cast<unsigned char>(c);
  // Sign-extended from the field's width.
  if (!field.empty() && field.size() < 8 && (static_cast<unsigned char>(field[0]) & 0x80) != 0)
    value |= ~std::uint64_t{0} << (8 * field.size());
  return static_cast<std::int64_t>(value);
}

// The fields of one row of COPY's binary format (a 16-bit count, then each
// field's 32-bit length and bytes; NULL, of length -1, as empty), or false
// for the trailer or a row cut short.
bool SplitBinaryRow(std::string_view row, std::vector<std::string_view>& fields) {
  fields.clear();
  if (row.size() < 2) return false;
  // The trailer is the two bytes FF FF, a count of -1: the loop is skipped and the last line
  // returns false. The fields are views into `row` and last only as long as its memory does.
  int count = static_cast<int>(IntOfBinary(row.substr(0, 2)));
  std::size_t at = 2;
  for (int i = 0; i < count; ++i) {
    if (row.size() - at < 4) return false;
    std::int64_t length = IntOfBinary(row.substr(at, 4));
    at += 4;
    if (length < 0) length = 0;
    if (row.size() - at < static_cast<std::size_t>(length)) return false;
    fields.push_back(row.substr(at, static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
  }
  return count >= 0;
}

void ReadSource(const Result& r, int row, SourceRow& out) {
  // The numbers are places in kSourceColumns, so the two must change together. Device, inode,
  // offset and record count are unsigned but are written and read as signed 64-bit integers; the
  // casts bring back the same bits, so a device of 2^64 - 1 goes out as -1 and comes back whole.
  out.id = r.IntAt(row, 0);
  out.path = r.At(row, 1);
  out.generation = static_cast<int>(r.IntAt(row, 2));
  out.folder = r.At(row, 3);
  out.logName = r.At(row, 4);
  out.kind = r.At(row, 5) == "scores" ? LogKind::kScores : LogKind::kAnswers;
  out.device = static_cast<std::uint64_t>(r.IntAt(row, 6));
  out.inode = static_cast<std::uint64_t>(r.IntAt(row, 7));
  out.offset = static_cast<std::uint64_t>(r.IntAt(row, 8));
  out.records = static_cast<std::uint64_t>(r.IntAt(row, 9));
  out.head = r.BytesAt(row, 10);
  out.tail = r.BytesAt(row, 11);
  out.collected = r.At(row, 12);
}

void IgnoreNotice(void*, const char*) {}

class PgStore final : public Store {
 public:
  // Members are set in the order of their declaration, so target_ is ready when shown_ is made
  // from it; the parameter has been moved from by then.
  PgStore(std::unique_ptr<const PqLibrary> pq, PGconn* conn, std::string target)
      : pq_(std::move(pq)), conn_(conn), target_(std::move(target)), shown_(ShownTarget(target_)) {}
  ~PgStore() override { pq_->finish(conn_); }

  Status Exec(std::string_view sql) override {
    // The copy gives libpq the ending zero a string_view need not have. With several statements in
    // one text, the result is that of the last one, or of the first that failed.
    Result r(*pq_, pq_->exec(conn_, std::string(sql).c_str()));
    return r.ok() ? Status{} : Failed(r);
  }

  Status QueryValue(std::string_view sql, std::optional<std::string>& value) override {
    Result r(*pq_, pq_->exec(conn_, std::string(sql).c_str()));
    if (!r.ok()) return Failed(r);
    value.reset();
    if (r.rows() > 0) value = std::string(r.At(0, 0));
    return {};
  }

  // A source's commit does not wait for the server's flush to disk: a
  // server that crashes may lose the last commits, each whole with its
  // source's offset, which the next collect then takes again.
  Status Begin() override { return Exec("BEGIN; SET LOCAL synchronous_commit = off"); }
  // One migration at a time, held by the server until the commit.
  Status BeginAlone() override {
    if (Status s = Begin(); !s.ok()) return s;
    std::optional<std::string> ignored;
    return QueryValue("SELECT pg_advisory_xact_lock(7745163)", ignored);
  }
  Status Commit() override {
    Status s = Exec("COMMIT");
    if (!s.ok()) Rollback();
    return s;
  }
  void Rollback() override {
    if (pq_->transactionStatus(conn_) != PQTRANS_IDLE) Result(*pq_, pq_->exec(conn_, "ROLLBACK"));
  }
  // An index-only scan reads the heap for every page not yet marked all
  // visible; VACUUM marks them (only those added since the last), and
  // ANALYZE gives the planner the new rows' counts.
  Status Tidy() override { return Exec("VACUUM (ANALYZE) runs, run_blocks"); }

  // Gives back in `row` the newest stored generation of the path, or makes the next one: with
  // generation 3 stored, nextGeneration inserts 4, and a path not seen before gets 1. After the
  // insert the row is read again, which supplies its id and, when another collector was first,
  // that collector's values.
  Status ClaimSource(SourceRow& row, bool nextGeneration) override {
    SourceRow found;
    bool exists = false;
    if (Status s = Newest(row.path, found, exists); !s.ok()) return s;
    if (exists && !nextGeneration) {
      row = std::move(found);
      return {};
    }
    // A collector at the same time makes the same row: the second waits
    // for the first's commit and then adds nothing.
    Result r(
        *pq_,
        Params()
            .Text(row.path)
            .Int(exists ? found.generation + 1 : 1)
            .Text(row.folder)
            .Text(row.logName)
            .Text(LogKindText(row.kind))
            .Int(static_cast<std::int64_t>(row.device))
            .Int(static_cast<std::int64_t>(row.inode))
            .Text(row.collected)
            .Run(*pq_, conn_,
                 "INSERT INTO sources (path, generation, folder, log_name, log_kind, device, inode, "
                 "offset_reached, records, head, tail, collected) VALUES ($1, $2, $3, $4, $5, $6, $7, 0, 0, "
                 "'', '', $8) ON CONFLICT (path, generation) DO NOTHING"));
    if (!r.ok()) return Failed(r);
    if (Status s = Newest(row.path, found, exists); !s.ok()) return s;
    row = std::move(found);
    return {};
  }

  Status SaveSource(const SourceRow& row) override {
    Result r(*pq_, Params()
                       .Int(row.id)
                       .Text(row.folder)
                       .Text(row.logName)
                       .Int(static_cast<std::int64_t>(row.device))
                       .Int(static_cast<std::int64_t>(row.inode))
                       .Int(static_cast<std::int64_t>(row.offset))
                       .Int(static_cast<std::int64_t>(row.records))
                       .Bytes(row.head)
                       .Bytes(row.tail)
                       .Text(row.collected)
                       .Run(*pq_, conn_,
                            "UPDATE sources SET folder = $2, log_name = $3, device = $4, inode = $5, "
                            "offset_reached = $6, "
                            "records = $7, head = $8, tail = $9, collected = $10 WHERE id = $1"));
    return r.ok() ? Status{} : Failed(r);
  }

  Status LastMergeTime(std::int64_t source, std::string& time) override {
    Result r(*pq_, Params().Int(source).Run(
                       *pq_, conn_,
                       "SELECT merge_time FROM runs WHERE source_id = $1 ORDER BY record DESC LIMIT 1"));
    if (!r.ok()) return Failed(r);
    time = r.rows() > 0 ? std::string(r.At(0, 0)) : std::string();
    return {};
  }

  Status AddRuns(std::int64_t source, std::span<const RunRow> runs, std::uint64_t& added) override {
    added = 0;
    if (runs.empty()) return {};
    if (Status s = Staged(); !s.ok()) return s;
    // The fields must come in the order of kRunColumns, with choices last, since COPY matches them
    // to the column list by position alone.
    std::string lines;
    for (const RunRow& run : runs) {
      lines +=
          std::to_string(source) + '\t' + std::to_string(run.record) + '\t' + std::to_string(run.kind) + '\t';
      AppendCopyText(lines, run.kindText);
      lines += '\t' + std::to_string(run.version) + '\t';
      for (const std::string* text : {&run.name, &run.nameKey, &run.test, &run.testKey, &run.finished}) {
        AppendCopyText(lines, *text);
        lines += '\t';
      }
      lines += std::to_string(run.testCrc) + '\t' + std::to_string(run.asked) + '\t' +
               std::to_string(run.right) + '\t';
      AppendCopyText(lines, run.score);
      lines += '\t';
      AppendCopyBytes(lines, run.answers);
      lines += '\t';
      AppendCopyBytes(lines, run.bytes);
      lines += '\t';
      AppendCopyText(lines, run.mergeTime);
      lines += '\t';
      AppendCopyBytes(lines, run.choices);
      lines += '\n';
    }
    if (Status s = CopyIn("COPY runs_stage (" + std::string(kRunColumns) + ", choices) FROM STDIN", lines);
        !s.ok())
      return s;
    // The answers and the blocks of the runs that went in, and only those:
    // a run's answers and its place in a block go in with it, so a run not
    // there before has none yet and they need no check one by one.
    std::optional<std::string> count;
    // RETURNING yields just the rows inserted, so a run already stored is not counted. In
    // `answers` a question takes two bytes and in `choices` one: question 3 reads byte 4 of the
    // first as its entry and byte 2 of the second as its choice. The parts of the WITH share one
    // snapshot, in which rows just put in runs are not visible yet; that is why `added` is joined
    // to the staging table and not to runs.
    if (Status s =
            QueryValue("WITH added AS (INSERT INTO runs (" + std::string(kRunColumns) + ") SELECT " +
                           std::string(kRunColumns) +
                           " FROM runs_stage ON CONFLICT DO NOTHING RETURNING source_id, record), "
                           "answered AS (INSERT INTO answers (source_id, record, question_no, entry, "
                           "choice) SELECT s.source_id, s.record, q.n, get_byte(s.answers, 2 * q.n - 2), "
                           "get_byte(s.choices, q.n - 1) FROM added JOIN runs_stage s USING (source_id, "
                           "record) CROSS JOIN LATERAL generate_series(1, length(s.choices)) AS q (n)), "
                           "blocked AS (" +
                           RunBlocksOf("added JOIN runs_stage USING (source_id, record)") +
                           ") SELECT count(*) FROM added",
                       count);
        !s.ok())
      return s;
    added = count ? std::strtoull(count->c_str(), nullptr, 10) : 0;
    // The next batch must find the stage empty, or these rows would be offered again with it.
    return Exec("TRUNCATE runs_stage");
  }

  Status AddScores(std::int64_t source, std::span<const ScoreRow> scores, std::uint64_t& added) override {
    added = 0;
    if (scores.empty()) return {};
    if (Status s = Staged(); !s.ok()) return s;
    std::string lines;
    for (const ScoreRow& score : scores) {
      lines += std::to_string(source) + '\t' + std::to_string(score.record) + '\t';
      for (const std::string* text : {&score.name, &score.test, &score.kind}) {
        AppendCopyText(lines, *text);
        lines += '\t';
      }
      AppendCopyText(lines, score.score);
      lines += '\t';
      AppendCopyBytes(lines, score.bytes);
      lines += '\n';
    }
    if (Status s = CopyIn(
            "COPY scores_stage (source_id, record, name, test, kind, score, record_bytes) FROM STDIN", lines);
        !s.ok())
      return s;
    // SELECT * works because the stage was made LIKE scores and has its columns in the same order.
    // The count comes from the command's own tag here; in AddRuns the outer statement is a SELECT,
    // which has to count for itself.
    Result inserted(*pq_,
                    pq_->exec(conn_, "INSERT INTO scores SELECT * FROM scores_stage ON CONFLICT DO NOTHING"));
    if (!inserted.ok()) return Failed(inserted);
    added = std::strtoull(pq_->cmdTuples(inserted.get()), nullptr, 10);
    return Exec("TRUNCATE scores_stage");
  }

  Status AddQuiz(const QuizRow& test, bool& added) override {
    Result r(*pq_, Params()
                       .Int(test.crc)
                       .Text(test.name)
                       .Int(static_cast<std::int64_t>(test.entries.size()))
                       .Bytes(test.bytes)
                       .Run(*pq_, conn_,
                            "INSERT INTO tests (crc, name, entries, bytes) VALUES ($1, $2, $3, $4) "
                            "ON CONFLICT (crc, name) DO NOTHING"));
    if (!r.ok()) return Failed(r);
    // 1 for a test put in, 0 for one already stored under this CRC and name, whose entries are
    // then left alone. The caller's transaction must cover the whole call: a failure halfway would
    // otherwise leave a test with part of its entries, which a later call would not fill in.
    added = std::strtoull(pq_->cmdTuples(r.get()), nullptr, 10) != 0;
    if (!added) return {};
    for (std::size_t i = 0; i < test.entries.size(); ++i) {
      const EntryRow& e = test.entries[i];
      Result entry(
          *pq_, Params()
                    .Int(test.crc)
                    .Text(test.name)
                    .Int(static_cast<std::int64_t>(i + 1))
                    .Text(e.question)
                    .Text(e.choices[0])
                    .Text(e.choices[1])
                    .Text(e.choices[2])
                    .Text(e.choices[3])
                    .Text(e.answer)
                    .Run(*pq_, conn_,
                         "INSERT INTO test_entries (crc, name, entry, question, choice1, choice2, choice3, "
                         "choice4, answer) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
                         "ON CONFLICT (crc, name, entry) DO NOTHING"));
      if (!entry.ok()) return Failed(entry);
    }
    return {};
  }

  Status Sources(std::vector<SourceRow>& sources) override {
    // DatabaseRuns finds a source by binary search and depends on this order by id.
    Result r(
        *pq_,
        pq_->exec(conn_, ("SELECT " + std::string(kSourceColumns) + " FROM sources ORDER BY id").c_str()));
    if (!r.ok()) return Failed(r);
    sources.clear();
    for (int i = 0; i < r.rows(); ++i) ReadSource(r, i, sources.emplace_back());
    return {};
  }

  Status ForEachRun(const RunQuery& query, const std::function<bool(const StoredRun&)>& each) override {
    // Blocks are read in no set order, give only source, record number and record bytes, and are
    // narrowed by test alone. A query that wants a name, a limit, an order or the other columns
    // has to read the runs table.
    if (query.anyOrder && query.bytesOnly && !query.nameKey && !query.nameContains && !query.testKey &&
        query.limit == 0)
      return ForEachBlockedRun(query.forQuiz, each);
    std::string columns = query.bytesOnly ? "source_id, record, record_bytes" : std::string(kRunColumns);
    // WHERE true lets each condition be added with AND. The texts go in as literals because COPY
    // takes no parameters.
    std::string where = " FROM runs WHERE true";
    if (query.nameKey) where += " AND name_key = " + Literal(*query.nameKey);
    if (query.nameContains) where += " AND strpos(name_key, " + Literal(*query.nameContains) + ") > 0";
    if (query.testKey) where += " AND test_key = " + Literal(*query.testKey);
    std::string sql = "SELECT " + columns + where;
    if (query.forQuiz) {
      // A test's runs by CRC, read in order from the index that holds
      // them; merged with those of its name and another CRC, if any,
      // which the server then sorts in with them. Each of those is found
      // by a range of CRC in the index of names, so that neither the check
      // nor the read passes over every run of the name.
      std::string crc = std::to_string(query.forQuiz->crc);
      std::string name = where + " AND test_key = " + Literal(query.forQuiz->testKey);
      std::optional<std::string> any;
      // Asks for the nearest CRC below, then the nearest above. With CRCs 10, 20 and 30 under the
      // name and 20 asked for, it gives 10; with 20 alone it gives NULL, read here as an empty
      // string, and the plain query by CRC is enough.
      if (Status s = QueryValue("SELECT coalesce((SELECT test_crc" + name + " AND test_crc < " + crc +
                                    " ORDER BY test_crc DESC LIMIT 1), (SELECT test_crc" + name +
                                    " AND test_crc > " + crc + " ORDER BY test_crc LIMIT 1))",
                                any);
          !s.ok())
        return s;
      sql += " AND test_crc = " + crc;
      if (any && !any->empty()) {
        // The union's order by a column of its own.
        std::string inner = query.bytesOnly ? columns + ", merge_time" : columns;
        // The three ranges of CRC do not overlap, so UNION ALL gives no run twice. The inner
        // queries read merge_time even for bytesOnly, because the outer order can name only
        // columns they supply.
        sql = "SELECT " + columns + " FROM (SELECT " + inner + where + " AND test_crc = " + crc +
              " UNION ALL SELECT " + inner + name + " AND test_crc < " + crc + " UNION ALL SELECT " + inner +
              name + " AND test_crc > " + crc + ") AS versions";
      }
    }
    sql = "COPY (" + sql + " ORDER BY merge_time, source_id, record" +
          (query.limit != 0 ? " LIMIT " + std::to_string(query.limit) : "") + ") TO STDOUT (FORMAT binary)";
    // One StoredRun is filled again for each row, so a visitor that keeps anything must copy it.
    // Rows with an unexpected number of fields are passed over.
    StoredRun run;
    return CopyOut(sql, [&](std::span<const std::string_view> f) {
      if (query.bytesOnly) {
        if (f.size() != 3) return true;
        run.sourceId = IntOfBinary(f[0]);
        run.record = static_cast<std::uint64_t>(IntOfBinary(f[1]));
        run.bytes = f[2];
        return each(run);
      }
      if (f.size() != 17) return true;
      run.sourceId = IntOfBinary(f[0]);
      run.record = static_cast<std::uint64_t>(IntOfBinary(f[1]));
      run.kind = static_cast<int>(IntOfBinary(f[2]));
      run.kindText = f[3];
      run.version = static_cast<int>(IntOfBinary(f[4]));
      run.name = f[5];
      run.nameKey = f[6];
      run.test = f[7];
      run.testKey = f[8];
      run.finished = f[9];
      run.testCrc = static_cast<std::uint32_t>(IntOfBinary(f[10]));
      run.asked = static_cast<int>(IntOfBinary(f[11]));
      run.right = static_cast<int>(IntOfBinary(f[12]));
      run.score = f[13];
      run.answers = f[14];
      run.bytes = f[15];
      run.mergeTime = f[16];
      return each(run);
    });
  }

  Status ForEachScore(const std::function<bool(std::int64_t, const ScoreRow&)>& each) override {
    ScoreRow row;
    return CopyOut(
        "COPY (SELECT source_id, record, name, test, kind, score, record_bytes FROM scores ORDER BY "
        "source_id, record) TO STDOUT (FORMAT binary)",
        [&](std::span<const std::string_view> f) {
          if (f.size() != 7) return true;
          row.record = static_cast<std::uint64_t>(IntOfBinary(f[1]));
          row.name = f[2];
          row.test = f[3];
          row.kind = f[4];
          row.score = f[5];
          row.bytes = f[6];
          return each(IntOfBinary(f[0]), row);
        });
  }

  Status CountRows(std::string_view table, std::uint64_t& count) override {
    if (!IsTableName(table)) return {shown_ + ": no table " + std::string(table)};
    std::optional<std::string> value;
    if (Status s = QueryValue("SELECT count(*) FROM " + std::string(table), value); !s.ok()) return s;
    count = value ? std::stoull(*value) : 0;
    return {};
  }

  Status FindQuiz(std::uint32_t crc, std::string_view name, std::optional<QuizRow>& found) override {
    // One CRC may be stored under several names. False sorts before true, so a name equal to $2
    // with .tst added, letter case aside, comes first, as ALGEBRA.TST for algebra; failing that,
    // the first name in order is taken.
    Result r(*pq_,
             Params().Int(crc).Text(name).Run(*pq_, conn_,
                                              "SELECT name, bytes FROM tests WHERE crc = $1 "
                                              "ORDER BY lower(name) <> lower($2) || '.tst', name LIMIT 1"));
    if (!r.ok()) return Failed(r);
    found.reset();
    if (r.rows() > 0) found = QuizRow{crc, std::string(r.At(0, 0)), r.BytesAt(0, 1), {}};
    return {};
  }

 private:
  Status Failed(const Result& r) const {
    const char* primary = pq_->resultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
    std::string why = primary != nullptr ? std::string(primary) : OneLine(pq_->errorMessage(conn_));
    return {shown_ + ": " + Redacted(why, target_)};
  }
  Status ConnectionFailed() const {
    return {shown_ + ": " + Redacted(OneLine(pq_->errorMessage(conn_)), target_)};
  }

  std::string Literal(const std::string& text) const {
    char* quoted = pq_->escapeLiteral(conn_, text.data(), text.size());
    if (quoted == nullptr) return "''";
    std::string out(quoted);
    pq_->freemem(quoted);
    return out;
  }

  Status Newest(const std::string& path, SourceRow& found, bool& exists) {
    // FOR UPDATE holds the row until the transaction ends, so a second collector of the same path
    // waits here. `found` is left as it was when there is no row.
    Result r(*pq_, Params().Text(path).Run(*pq_, conn_,
                                           "SELECT " + std::string(kSourceColumns) +
                                               " FROM sources WHERE path = $1 ORDER BY generation DESC "
                                               "LIMIT 1 FOR UPDATE"));
    if (!r.ok()) return Failed(r);
    exists = r.rows() > 0;
    if (exists) ReadSource(r, 0, found);
    return {};
  }

  // The runs from their blocks: those of the test's CRC and of its name,
  // which are the runs ForEachRun gives for it, or every run.
  Status ForEachBlockedRun(const std::optional<QuizVersions>& test,
                           const std::function<bool(const StoredRun&)>& each) {
    std::string sql = "COPY (SELECT source_id, runs, record_numbers, records FROM run_blocks";
    if (test)
      sql += " WHERE test_crc = " + std::to_string(test->crc) + " OR test_key = " + Literal(test->testKey);
    sql += ") TO STDOUT (FORMAT binary)";
    constexpr std::size_t kSize = AnswersRecord::kSize;
    StoredRun run;
    run.bytes.resize(kSize);
    return CopyOut(sql, [&](std::span<const std::string_view> f) {
      if (f.size() != 4) return true;
      run.sourceId = IntOfBinary(f[0]);
      // With 3 runs, `numbers` must have 24 bytes and `records` 3 * kSize; the third run has bytes
      // 16 to 23 of the one and starts at 2 * kSize in the other. A block whose lengths do not
      // agree is passed over whole.
      auto runs = static_cast<std::size_t>(IntOfBinary(f[1]));
      std::string_view numbers = f[2], records = f[3];
      if (numbers.size() != 8 * runs || records.size() != kSize * runs) return true;
      for (std::size_t i = 0; i < runs; ++i) {
        run.record = static_cast<std::uint64_t>(IntOfBinary(numbers.substr(8 * i, 8)));
        run.bytes.assign(records.substr(kSize * i, kSize));
        if (!each(run)) return false;
      }
      return true;
    });
  }

  // The staging tables, this session's own, made at the first source.
  Status Staged() {
    if (staged_) return {};
    // LIKE takes over the columns and their NOT NULL but no index, so COPY can load rows that runs
    // already has, and the later INSERT sorts them out.
    for (std::string_view sql :
         {"CREATE TEMP TABLE IF NOT EXISTS runs_stage (LIKE runs, choices BYTEA NOT NULL)",
          "CREATE TEMP TABLE IF NOT EXISTS scores_stage (LIKE scores)"})
      if (Status s = Exec(sql); !s.ok()) return s;
    staged_ = true;
    return {};
  }

  Status CopyIn(const std::string& sql, std::string_view lines) {
    Result start(*pq_, pq_->exec(conn_, sql.c_str()));
    if (start.status() != PGRES_COPY_IN) return Failed(start);
    // The cuts need not fall between rows, as COPY reads one stream: 2.5 MiB goes as two pieces of
    // 1 MiB and one of half that. The length of a piece has to fit an int.
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < lines.size(); at += kChunk) {
      std::size_t n = std::min(kChunk, lines.size() - at);
      if (pq_->putCopyData(conn_, lines.data() + at, static_cast<int>(n)) != 1) return ConnectionFailed();
    }
    if (pq_->putCopyEnd(conn_, nullptr) != 1) return ConnectionFailed();
    return Drained();
  }

  // The results after a COPY: the first failure, if any.
  Status Drained() {
    Status status;
    // libpq is not ready for a new command until getResult has returned null, so the loop goes on
    // after a failure and keeps the first.
    while (PGresult* raw = pq_->getResult(conn_)) {
      Result r(*pq_, raw);
      if (!r.ok() && status.ok()) status = Failed(r);
    }
    if (status.ok() && pq_->status(conn_) != CONNECTION_OK) return ConnectionFailed();
    return status;
  }

  // The rows of a COPY ... TO STDOUT (FORMAT binary), each split into its
  // fields, until `each` says stop (the rest is then drained unread).
  Status CopyOut(const std::string& sql, const std::function<bool(std::span<const std::string_view>)>& each) {
    Result start(*pq_, pq_->exec(conn_, sql.c_str()));
    if (start.status() != PGRES_COPY_OUT) return Failed(start);
    // The header: the signature, 32 bits of flags, and an extension area
    // of the length given, before the first row's data.
    constexpr std::string_view kSignature("PGCOPY\n\377\r\n\0", 11);
    std::vector<std::string_view> fields;
    bool more = true, first = true;
    for (;;) {
      char* data = nullptr;
      int n = pq_->getCopyData(conn_, &data, 0);
      // -1 is the end of the data and -2 an error; the results read in Drained tell the two apart.
      if (n < 0) break;
      std::string_view row(data, static_cast<std::size_t>(n));
      if (first) {
        first = false;
        // 11 bytes of signature, 4 of flags and 4 of extension length make 19, and the length
        // stands at 15. The first row may follow in the same piece and is then split below.
        // Anything else turns `more` off, and the data is drained without a visitor call.
        if (!row.starts_with(kSignature) || row.size() < 19)
          more = false;
        else
          row.remove_prefix(
              std::min(row.size(), 19 + static_cast<std::size_t>(IntOfBinary(row.substr(15, 4)))));
      }
      // The connection is busy until the last piece is read, so `each` must not call the store.
      // When it returns false, the loop still reads and frees the rest.
      if (more && !row.empty() && SplitBinaryRow(row, fields)) more = each(fields);
      pq_->freemem(data);
    }
    return Drained();
  }

  std::unique_ptr<const PqLibrary> pq_;
  PGconn* conn_;
  std::string target_;
  std::string shown_;
  bool staged_ = false;
};

}  // namespace

std::string OneLine(std::string_view message) {
  std::string_view line = message.substr(0, message.find('\n'));
  // Of "connection to server failed: FATAL:  role unknown" this keeps what follows the last
  // "failed: ", which is 8 characters long; the loop below then takes off the level and leaves
  // "role unknown". The levels with two spaces are tried first, or a blank would stay in front.
  if (std::size_t failed = line.rfind("failed: "); failed != std::string_view::npos)
    line.remove_prefix(failed + 8);
  for (std::string_view level : {"FATAL:  ", "ERROR:  ", "FATAL: ", "ERROR: "})
    if (line.starts_with(level)) line.remove_prefix(level.size());
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line.empty() ? std::string("the server gave no reason") : std::string(line);
}

Opened ConnectPostgres(const std::string& connection) {
  Opened opened;
  std::string shown = ShownTarget(connection);
  std::string why;
  std::unique_ptr<const PqLibrary> pq = PqLibrary::Load(why);
  if (pq == nullptr) {
    opened.status = {shown + ": " + why};
    return opened;
  }
  PGconn* conn = pq->connectdb(connection.c_str());
  if (conn == nullptr) {
    opened.status = {shown + ": cannot connect: out of memory"};
    return opened;
  }
  // A failed connection still comes as an object, which holds the message and must be finished;
  // the message is therefore copied before finish.
  if (pq->status(conn) != CONNECTION_OK) {
    opened.status = {shown + ": cannot connect: " + Redacted(OneLine(pq->errorMessage(conn)), connection)};
    pq->finish(conn);
    return opened;
  }
  // The server's notices ("relation exists, skipping") are not the
  // teacher's business.
  pq->setNoticeProcessor(conn, IgnoreNotice, nullptr);
  opened.store = std::make_unique<PgStore>(std::move(pq), conn, connection);
  return opened;
}

}  // namespace quill::tool::db
