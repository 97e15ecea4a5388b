/*
 * Replays the runs and scores stored in a database to the visitors a command passes in.
 * OpenDatabaseRuns opens the store, lists its sources and lets QueryFor narrow the query, then
 * hands all three to DatabaseRuns. A pass there streams rows from the store, finds the source of a
 * row by its id, reads the stored bytes into a record and calls the visitor. Whether the pass
 * succeeded goes back in the PassResult.
 */
#include "tool/database_runs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tool/db/store.h"
#include "tool/files.h"
#include "tool/logged_runs.h"
#include "tool/name_match.h"
#include "tool/printable.h"
#include "tool/quiz_file_io.h"

namespace quill::tool {
namespace {

class DatabaseRuns final : public RunSource {
 public:
  DatabaseRuns(std::unique_ptr<db::Store> store, std::vector<db::SourceRow> sources, db::RunQuery query)
      : store_(std::move(store)), query_(std::move(query)) {
    for (const db::SourceRow& source : sources) {
      std::string label = LogLabel(source.folder, source.logName);
      LogSource origin{Printable(label), JoinPath(source.folder, source.logName), source.folder};
      // Origins and ids grow side by side, so that index i in one belongs to index i in the other.
      // They keep the order of `sources`, which must be by ascending id for the search in Origin.
      auto& list = source.kind == db::LogKind::kAnswers ? runOrigins_ : scoreOrigins_;
      auto& ids = source.kind == db::LogKind::kAnswers ? runIds_ : scoreIds_;
      list.push_back(std::move(origin));
      ids.push_back(source.id);
    }
  }

  std::span<const LogSource> RunOrigins() const override { return runOrigins_; }
  std::span<const LogSource> ScoreOrigins() const override { return scoreOrigins_; }

  PassResult ForEachRun(const RunVisitor& each, std::ostream& err) override {
    return Runs(query_, each, err);
  }

  PassResult ForEachRunAnyOrder(const RunVisitor& each, std::ostream& err) override {
    db::RunQuery query = query_;
    query.anyOrder = true;
    PassResult result = Runs(query, each, err);
    result.inOrder = false;
    return result;
  }

  PassResult ForEachScore(const ScoreVisitor& each, std::ostream& err) override {
    std::array<std::uint8_t, ScoreRecord::kSize> raw{};
    ScoreRecord record;
    db::Status status = store_->ForEachScore([&](std::int64_t source, const db::ScoreRow& row) {
      const LogSource* origin = Origin(scoreIds_, scoreOrigins_, source);
      // A row from a source not in the list, such as one added after the list was read, or with
      // bytes of another size is passed over; true asks for the next row.
      if (origin == nullptr || row.bytes.size() != raw.size()) return true;
      std::copy(row.bytes.begin(), row.bytes.end(), raw.begin());
      record.Read(raw);
      each({record, *origin, row.record});
      return true;
    });
    return Told(status, err);
  }

  std::optional<TakenQuiz> FindQuiz(const std::string& folder, std::string_view testName,
                                    std::uint32_t crc) override {
    std::optional<db::QuizRow> found;
    // A failed query and a test not found look the same to the caller: no quiz, and nothing is
    // told.
    if (!store_->FindQuiz(crc, testName, found).ok() || !found) return std::nullopt;
    TakenQuiz test{JoinPath(folder, found->name), std::move(found->bytes), {}};
    test.entries = DecodeQuizFile(test.bytes);
    return test;
  }

 private:
  PassResult Runs(const db::RunQuery& query, const RunVisitor& each, std::ostream& err) {
    std::array<std::uint8_t, AnswersRecord::kSize> raw{};
    AnswersRecord record;
    db::Status status = store_->ForEachRun(query, [&](const db::StoredRun& run) {
      const LogSource* origin = Origin(runIds_, runOrigins_, run.sourceId);
      if (origin == nullptr || run.bytes.size() != raw.size()) return true;
      std::copy(run.bytes.begin(), run.bytes.end(), raw.begin());
      if (record.Read(raw)) each({record, *origin, run.record});
      return true;
    });
    return Told(status, err);
  }

  // Sources are few and sorted by id.
  static const LogSource* Origin(const std::vector<std::int64_t>& ids, const std::vector<LogSource>& origins,
                                 std::int64_t id) {
    // With ids 2, 5 and 9, id 5 lands on index 1 and gives origins[1]; id 6 lands on the 9, which
    // is not equal, and gives null.
    auto at = std::lower_bound(ids.begin(), ids.end(), id);
    return at != ids.end() && *at == id ? &origins[static_cast<std::size_t>(at - ids.begin())] : nullptr;
  }

  // A failure is told once, however many passes a command makes.
  PassResult Told(const db::Status& status, std::ostream& err) {
    if (!status.ok() && !told_) err << "quilltool: " << status.error << "\n";
    told_ = told_ || !status.ok();
    return {status.ok(), status.ok(), false};
  }

  std::unique_ptr<db::Store> store_;
  db::RunQuery query_;
  std::vector<LogSource> runOrigins_, scoreOrigins_;
  std::vector<std::int64_t> runIds_, scoreIds_;
  bool told_ = false;
};

// The query for the question: a name's runs by the index when some run's
// name equals it (among the runs of --test, as the readers decide), else
// every name that contains it; a test's runs by CRC or by name.
db::Status QueryFor(db::Store& store, const DatabaseQuestion& question, db::RunQuery& query) {
  if (question.name) {
    std::string wanted = FoldedText(*question.name);
    // A probe that needs one row only: with the folded name "ann", a run stored under "ann" makes
    // the query ask for that key, and without one it takes the names that contain it, such as
    // "joanna". question.test narrows the probe but not the query.
    db::RunQuery equal;
    equal.nameKey = wanted;
    equal.bytesOnly = true;
    equal.limit = 1;
    if (question.test) equal.testKey = QuizNameOf(*question.test);
    bool any = false;
    db::Status s = store.ForEachRun(equal, [&](const db::StoredRun&) {
      any = true;
      return false;
    });
    if (!s.ok()) return s;
    if (any)
      query.nameKey = wanted;
    else
      query.nameContains = wanted;
  }
  if (question.testFile) {
    // With both the CRC and the name, runs of the same test name taken from another version of the
    // file are found too.
    FileRead file = ReadWholeFile(*question.testFile, kQuizLimit);
    // An unreadable test is the command's to report; it then reads nothing.
    if (file.ok()) query.forQuiz = db::QuizVersions{QuizCrcOf(file.bytes), QuizNameOf(*question.testFile)};
  }
  return {};
}

}  // namespace

std::unique_ptr<RunSource> OpenDatabaseRuns(const std::string& target, const DatabaseQuestion& question,
                                            std::ostream& err) {
  db::Opened opened = db::Open(db::ParseTarget(target), false);
  if (!opened.store) {
    err << "quilltool: " << opened.status.error << "\n";
    return nullptr;
  }
  std::vector<db::SourceRow> sources;
  db::RunQuery query;
  // DatabaseRuns uses just the source, the record number and the bytes of a run.
  query.bytesOnly = true;
  db::Status s = opened.store->Sources(sources);
  if (s.ok()) s = QueryFor(*opened.store, question, query);
  if (!s.ok()) {
    err << "quilltool: " << s.error << "\n";
    return nullptr;
  }
  return std::make_unique<DatabaseRuns>(std::move(opened.store), std::move(sources), std::move(query));
}

}  // namespace quill::tool
