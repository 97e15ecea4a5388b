#include "tool/db/pg_store.h"

#include <cstdlib>

#include "tool/db/pq_library.h"
#include "tool/db/schema.h"

namespace quill::tool::db {
namespace {

// One result, cleared with its owner.
class Result {
 public:
  Result(const PqLibrary& pq, PGresult* result) : pq_(&pq), result_(result) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() { pq_->clear(result_); }
  PGresult* get() const { return result_; }
  ExecStatusType status() const { return pq_->resultStatus(result_); }
  bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
  int rows() const { return pq_->ntuples(result_); }
  std::string_view At(int row, int column) const {
    return {pq_->getvalue(result_, row, column),
            static_cast<std::size_t>(pq_->getlength(result_, row, column))};
  }
  std::int64_t IntAt(int row, int column) const {
    return std::strtoll(pq_->getvalue(result_, row, column), nullptr, 10);
  }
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
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const std::string& value : values_) {
      pointers.push_back(value.data());
      lengths.push_back(static_cast<int>(value.size()));
    }
    return pq.execParams(conn, sql.c_str(), static_cast<int>(values_.size()), nullptr, pointers.data(),
                         lengths.data(), binary_.data(), 0);
  }

 private:
  std::vector<std::string> values_;
  std::vector<int> binary_;
};

// A field of COPY's text format.
void AppendCopyText(std::string& out, std::string_view text) {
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

void AppendCopyBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\\\x";
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Splits one line of COPY's text output into its fields, unescaped.
void SplitCopyLine(std::string_view line, std::vector<std::string>& fields) {
  std::size_t n = 0;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  auto next = [&]() -> std::string& {
    if (n == fields.size()) fields.emplace_back();
    fields[n].clear();
    return fields[n++];
  };
  std::string* field = &next();
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      field = &next();
    } else if (c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      switch (e) {
        case 't': *field += '\t'; break;
        case 'n': *field += '\n'; break;
        case 'r': *field += '\r'; break;
        case 'b': *field += '\b'; break;
        case 'f': *field += '\f'; break;
        case 'v': *field += '\v'; break;
        default: *field += e;
      }
    } else {
      *field += c;
    }
  }
  fields.resize(n);
}

void BytesFromHex(std::string_view text, std::string& out) {
  out.clear();
  if (text.starts_with("\\x")) text.remove_prefix(2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out += static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
}

std::int64_t IntOf(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

constexpr std::string_view kSourceColumns =
    "id, path, generation, folder, log_name, log_kind, device, inode, offset_reached, records, head, tail, "
    "collected";
constexpr std::string_view kRunColumns =
    "source_id, record, kind, kind_text, version, name, name_key, test, test_key, finished, test_crc, asked, "
    "right_count, score, answers, record_bytes";

void ReadSource(const Result& r, int row, SourceRow& out) {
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

class PgStore final : public Store, public SqlSession {
 public:
  PgStore(std::unique_ptr<const PqLibrary> pq, PGconn* conn, std::string target)
      : pq_(std::move(pq)), conn_(conn), target_(std::move(target)), shown_(ShownTarget(target_)) {}
  ~PgStore() override { pq_->finish(conn_); }

  Status Exec(std::string_view sql) override {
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

  Status Begin() override { return Exec("BEGIN"); }
  Status Commit() override {
    Status s = Exec("COMMIT");
    if (!s.ok()) Rollback();
    return s;
  }
  void Rollback() override {
    if (pq_->transactionStatus(conn_) != PQTRANS_IDLE) Result(*pq_, pq_->exec(conn_, "ROLLBACK"));
  }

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

  Status AddRuns(std::int64_t source, std::span<const RunRow> runs, std::uint64_t& added) override {
    added = 0;
    if (runs.empty()) return {};
    if (Status s = Staged(); !s.ok()) return s;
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
      lines += '\n';
    }
    if (Status s = CopyIn("COPY runs_stage (" + std::string(kRunColumns) + ") FROM STDIN", lines); !s.ok())
      return s;
    Result inserted(*pq_,
                    pq_->exec(conn_, "INSERT INTO runs SELECT * FROM runs_stage ON CONFLICT DO NOTHING"));
    if (!inserted.ok()) return Failed(inserted);
    added = std::strtoull(pq_->cmdTuples(inserted.get()), nullptr, 10);
    if (Status s = Exec("INSERT INTO answers (source_id, record, question_no, entry, choice) "
                        "SELECT s.source_id, s.record, q.n, get_byte(s.answers, 2 * q.n - 2), "
                        "get_byte(s.answers, 2 * q.n - 1) - 48 "
                        "FROM runs_stage s CROSS JOIN LATERAL generate_series(1, s.asked) AS q (n) "
                        "ON CONFLICT DO NOTHING");
        !s.ok())
      return s;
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
    Result inserted(*pq_,
                    pq_->exec(conn_, "INSERT INTO scores SELECT * FROM scores_stage ON CONFLICT DO NOTHING"));
    if (!inserted.ok()) return Failed(inserted);
    added = std::strtoull(pq_->cmdTuples(inserted.get()), nullptr, 10);
    return Exec("TRUNCATE scores_stage");
  }

  Status AddTest(const TestRow& test, bool& added) override {
    Result r(*pq_, Params()
                       .Int(test.crc)
                       .Text(test.name)
                       .Int(static_cast<std::int64_t>(test.entries.size()))
                       .Bytes(test.bytes)
                       .Run(*pq_, conn_,
                            "INSERT INTO tests (crc, name, entries, bytes) VALUES ($1, $2, $3, $4) "
                            "ON CONFLICT (crc, name) DO NOTHING"));
    if (!r.ok()) return Failed(r);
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
    Result r(
        *pq_,
        pq_->exec(conn_, ("SELECT " + std::string(kSourceColumns) + " FROM sources ORDER BY id").c_str()));
    if (!r.ok()) return Failed(r);
    sources.clear();
    for (int i = 0; i < r.rows(); ++i) ReadSource(r, i, sources.emplace_back());
    return {};
  }

  Status ForEachRun(const RunQuery& query, const std::function<bool(const StoredRun&)>& each) override {
    std::string columns =
        query.bytesOnly ? "source_id, record, finished, record_bytes" : std::string(kRunColumns);
    std::string where = " FROM runs WHERE true";
    if (query.nameKey) where += " AND name_key = " + Literal(*query.nameKey);
    if (query.nameContains) where += " AND strpos(name_key, " + Literal(*query.nameContains) + ") > 0";
    if (query.testCrc) where += " AND test_crc = " + std::to_string(*query.testCrc);
    if (query.kind) where += " AND kind = " + std::to_string(*query.kind);
    if (query.testKey) where += " AND test_key = " + Literal(*query.testKey);
    // A test's runs by CRC in the index's order, merged with the few of its
    // name and another CRC.
    std::string sql = "COPY (SELECT " + columns + where;
    if (query.forTest) {
      std::string crc = std::to_string(query.forTest->crc);
      sql += " AND test_crc = " + crc + " UNION ALL SELECT " + columns + where +
             " AND test_key = " + Literal(query.forTest->testKey) + " AND test_crc <> " + crc;
    }
    sql += " ORDER BY finished, source_id, record) TO STDOUT";
    StoredRun run;
    return CopyOut(sql, [&](const std::vector<std::string>& f) {
      if (query.bytesOnly) {
        if (f.size() != 4) return true;
        run.sourceId = IntOf(f[0]);
        run.record = static_cast<std::uint64_t>(IntOf(f[1]));
        run.finished = f[2];
        BytesFromHex(f[3], run.bytes);
        return each(run);
      }
      if (f.size() != 16) return true;
      run.sourceId = IntOf(f[0]);
      run.record = static_cast<std::uint64_t>(IntOf(f[1]));
      run.kind = static_cast<int>(IntOf(f[2]));
      run.kindText = f[3];
      run.version = static_cast<int>(IntOf(f[4]));
      run.name = f[5];
      run.nameKey = f[6];
      run.test = f[7];
      run.testKey = f[8];
      run.finished = f[9];
      run.testCrc = static_cast<std::uint32_t>(IntOf(f[10]));
      run.asked = static_cast<int>(IntOf(f[11]));
      run.right = static_cast<int>(IntOf(f[12]));
      run.score = f[13];
      BytesFromHex(f[14], run.answers);
      BytesFromHex(f[15], run.bytes);
      return each(run);
    });
  }

  Status CountOtherVersions(std::string_view testKey, std::uint32_t crc, std::uint64_t& count) override {
    Result r(*pq_, Params().Text(testKey).Int(crc).Run(
                       *pq_, conn_,
                       "SELECT count(*) FROM runs WHERE test_key = $1 AND kind = 0 AND test_crc <> $2"));
    if (!r.ok()) return Failed(r);
    count = static_cast<std::uint64_t>(r.IntAt(0, 0));
    return {};
  }

  Status ForEachScore(const std::function<bool(std::int64_t, const ScoreRow&)>& each) override {
    ScoreRow row;
    return CopyOut(
        "COPY (SELECT source_id, record, name, test, kind, score, record_bytes FROM scores ORDER BY "
        "source_id, "
        "record) TO STDOUT",
        [&](const std::vector<std::string>& f) {
          if (f.size() != 7) return true;
          row.record = static_cast<std::uint64_t>(IntOf(f[1]));
          row.name = f[2];
          row.test = f[3];
          row.kind = f[4];
          row.score = f[5];
          BytesFromHex(f[6], row.bytes);
          return each(IntOf(f[0]), row);
        });
  }

  Status CountRows(std::string_view table, std::uint64_t& count) override {
    if (!IsTableName(table)) return {shown_ + ": no table " + std::string(table)};
    std::optional<std::string> value;
    if (Status s = QueryValue("SELECT count(*) FROM " + std::string(table), value); !s.ok()) return s;
    count = value ? std::stoull(*value) : 0;
    return {};
  }

  Status FindTest(std::uint32_t crc, std::string_view name, std::optional<TestRow>& found) override {
    Result r(*pq_,
             Params().Int(crc).Text(name).Run(*pq_, conn_,
                                              "SELECT name, bytes FROM tests WHERE crc = $1 "
                                              "ORDER BY lower(name) <> lower($2) || '.tst', name LIMIT 1"));
    if (!r.ok()) return Failed(r);
    found.reset();
    if (r.rows() > 0) found = TestRow{crc, std::string(r.At(0, 0)), r.BytesAt(0, 1), {}};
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
    Result r(*pq_, Params().Text(path).Run(*pq_, conn_,
                                           "SELECT " + std::string(kSourceColumns) +
                                               " FROM sources WHERE path = $1 ORDER BY generation DESC "
                                               "LIMIT 1 FOR UPDATE"));
    if (!r.ok()) return Failed(r);
    exists = r.rows() > 0;
    if (exists) ReadSource(r, 0, found);
    return {};
  }

  // The staging tables, this session's own, made at the first source.
  Status Staged() {
    if (staged_) return {};
    for (std::string_view sql : {"CREATE TEMP TABLE IF NOT EXISTS runs_stage (LIKE runs)",
                                 "CREATE TEMP TABLE IF NOT EXISTS scores_stage (LIKE scores)"})
      if (Status s = Exec(sql); !s.ok()) return s;
    staged_ = true;
    return {};
  }

  Status CopyIn(const std::string& sql, std::string_view lines) {
    Result start(*pq_, pq_->exec(conn_, sql.c_str()));
    if (start.status() != PGRES_COPY_IN) return Failed(start);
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
    while (PGresult* raw = pq_->getResult(conn_)) {
      Result r(*pq_, raw);
      if (!r.ok() && status.ok()) status = Failed(r);
    }
    if (status.ok() && pq_->status(conn_) != CONNECTION_OK) return ConnectionFailed();
    return status;
  }

  Status CopyOut(const std::string& sql, const std::function<bool(const std::vector<std::string>&)>& each) {
    Result start(*pq_, pq_->exec(conn_, sql.c_str()));
    if (start.status() != PGRES_COPY_OUT) return Failed(start);
    std::vector<std::string> fields;
    bool more = true;
    for (;;) {
      char* line = nullptr;
      int n = pq_->getCopyData(conn_, &line, 0);
      if (n < 0) break;
      if (more) {
        SplitCopyLine({line, static_cast<std::size_t>(n)}, fields);
        more = each(fields);
      }
      pq_->freemem(line);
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
  if (std::size_t failed = line.rfind("failed: "); failed != std::string_view::npos)
    line.remove_prefix(failed + 8);
  for (std::string_view level : {"FATAL:  ", "ERROR:  ", "FATAL: ", "ERROR: "})
    if (line.starts_with(level)) line.remove_prefix(level.size());
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  return line.empty() ? std::string("the server gave no reason") : std::string(line);
}

Opened OpenPostgres(const std::string& connection) {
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
  if (pq->status(conn) != CONNECTION_OK) {
    opened.status = {shown + ": cannot connect: " + Redacted(OneLine(pq->errorMessage(conn)), connection)};
    pq->finish(conn);
    return opened;
  }
  // The server's notices ("relation exists, skipping") are not the
  // teacher's business.
  pq->setNoticeProcessor(conn, IgnoreNotice, nullptr);
  auto store = std::make_unique<PgStore>(std::move(pq), conn, connection);
  if (Status s = store->Begin(); !s.ok()) {
    opened.status = s;
    return opened;
  }
  // One migration at a time, held by the server until this commit.
  std::optional<std::string> ignored;
  Status s = store->QueryValue("SELECT pg_advisory_xact_lock(7745163)", ignored);
  if (s.ok()) s = Migrate(*store, Engine::kPostgres, shown);
  if (!s.ok()) {
    store->Rollback();
    opened.status = s;
    return opened;
  }
  if (Status c = store->Commit(); !c.ok()) {
    opened.status = c;
    return opened;
  }
  opened.store = std::move(store);
  return opened;
}

}  // namespace quill::tool::db
