#include "tool/collect.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "quiz/run/answers_record.h"
#include "quiz/run/score_record.h"
#include "quiz/run/scoring.h"
#include "tool/checks.h"
#include "tool/cp437_text.h"
#include "tool/db/store.h"
#include "tool/files.h"
#include "tool/log_file_tail.h"
#include "tool/logged_runs.h"
#include "tool/name_match.h"
#include "tool/plain_text.h"
#include "tool/quiz_file_io.h"
#include "tool/scores.h"
#include "tool/teacher_commands.h"

namespace quill::tool {
namespace {

// A read takes this much of a log at a time, so that memory stays the same
// whatever the log's size.
constexpr std::size_t kChunk = 1 << 20;

std::string NowUtc() {
  time_t now = time(nullptr);
  tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The log of that name in the folder, as the readers find it: the exact
// name, else the first of those equal without regard to case.
std::optional<std::string> LogNameIn(const std::string& folder, std::string_view name) {
  std::vector<std::string> found = NamesIgnoringCase(folder, name);
  if (found.empty()) return std::nullopt;
  std::sort(found.begin(), found.end());
  if (std::find(found.begin(), found.end(), name) != found.end()) return std::string(name);
  return found.front();
}

// The first fault of one record, as check words it, without its number.
std::optional<std::string> RecordFault(std::string_view record, db::LogKind kind) {
  std::string copy(record);
  if (kind == db::LogKind::kAnswers) {
    // The magic and the versions as the readers take them; the fields as
    // check judges them, whatever versions it knows.
    std::array<std::uint8_t, AnswersRecord::kSize> raw;
    std::copy(record.begin(), record.end(), raw.begin());
    AnswersRecord parsed;
    if (!parsed.Read(raw)) return "not an answers record (no magic QANS of a known version)";
    copy[AnswersRecord::kVersionOffset] = static_cast<char>(AnswersRecord::kVersion);
  }
  CheckResult check = kind == db::LogKind::kAnswers ? CheckAnswersBytes(copy) : CheckScoreBytes(copy);
  if (check.problems.empty()) return std::nullopt;
  std::string problem = check.problems.front();
  if (problem.starts_with("record 1: ")) problem.erase(0, 10);
  return problem;
}

// A record that check faults: its number in the log, and its fault.
struct RecordFaultAt {
  std::uint64_t record;
  std::string fault;
};

// The first faulty record of a chunk of whole records that starts at
// record `first`; none when all are sound.
std::optional<RecordFaultAt> FirstFault(std::string_view bytes, std::uint64_t first, db::LogKind kind,
                                        std::size_t recordSize) {
  for (std::size_t at = 0; at < bytes.size(); at += recordSize)
    if (std::optional<std::string> fault = RecordFault(bytes.substr(at, recordSize), kind))
      return RecordFaultAt{first + at / recordSize, std::move(*fault)};
  return std::nullopt;
}

// `latest`: the latest finish time of the log so far, carried on.
void AddRunRows(std::string_view bytes, std::uint64_t firstRecord, std::string& latest,
                std::vector<db::RunRow>& rows) {
  AnswersLog log = DecodeAnswersLog(bytes, {}, {});
  for (const LoggedRun& run : log.runs) {
    db::RunRow& row = rows.emplace_back();
    row.record = firstRecord + run.record - 1;
    row.kind = static_cast<int>(run.kind);
    row.kindText = KindText(run.kind);
    row.version = static_cast<std::uint8_t>(
        bytes[(run.record - 1) * AnswersRecord::kSize + AnswersRecord::kVersionOffset]);
    row.name = run.name;
    row.nameKey = FoldedText(run.name);
    row.test = run.test;
    row.testKey = FoldedAscii(run.test);
    row.finished = run.finished;
    latest = std::max(latest, row.finished);
    row.mergeTime = latest;
    row.testCrc = run.testCrc;
    row.asked = run.asked;
    row.right = run.right;
    row.score = ShownScore(run.right, run.asked);
    row.bytes = bytes.substr((run.record - 1) * AnswersRecord::kSize, AnswersRecord::kSize);
    for (const AnsweredQuestion& answer : run.answers) {
      row.answers += static_cast<char>(answer.entry);
      row.answers += static_cast<char>(answer.key);
      row.choices += static_cast<char>(ChoiceOfKey(answer.key));
    }
  }
}

void AddScoreRows(std::string_view bytes, std::uint64_t firstRecord, std::vector<db::ScoreRow>& rows) {
  ScoreLog log = DecodeScoreLog(bytes);
  for (std::size_t i = 0; i < log.lines.size(); ++i) {
    db::ScoreRow& row = rows.emplace_back();
    row.record = firstRecord + i;
    row.name = log.lines[i].name;
    row.test = log.lines[i].test;
    std::string_view raw = bytes.substr(i * ScoreRecord::kSize + ScoreRecord::kKindOffset + 1, 4);
    row.kind = Utf8FromCp437(raw);
    row.score = log.lines[i].score;
    row.bytes = bytes.substr(i * ScoreRecord::kSize, ScoreRecord::kSize);
  }
}

// One collect: the database, and how it went so far.
class Collector {
 public:
  Collector(db::Store& store, std::ostream& out, std::ostream& err, const CollectHooks& hooks)
      : store_(store), out_(out), err_(err), hooks_(hooks) {}

  // False when the database failed: nothing more can go in.
  bool Folder(const std::string& folder) {
    if (!IsFolder(folder)) {
      err_ << folder << ": not a folder; nothing collected from it\n";
      sound_ = false;
      return true;
    }
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) {
      err_ << folder << ": cannot read: " << ErrorText(errno) << "\n";
      sound_ = false;
      return true;
    }
    std::string absolute = real;
    free(real);
    if (!Tests(folder)) return false;
    bool any = false;
    for (auto [name, kind, size] : {std::tuple{kAnswersLogName, db::LogKind::kAnswers, AnswersRecord::kSize},
                                    std::tuple{kScoreLogName, db::LogKind::kScores, ScoreRecord::kSize}}) {
      std::optional<std::string> found = LogNameIn(folder, name);
      if (!found) continue;
      any = true;
      if (!Log(folder, absolute, *found, kind, size)) return false;
    }
    if (!any) {
      err_ << folder << ": neither " << kAnswersLogName << " nor " << kScoreLogName
           << " here; nothing collected\n";
      sound_ = false;
    }
    return true;
  }

  bool sound() const { return sound_; }
  std::uint64_t added() const { return added_; }

 private:
  bool Failed(const db::Status& status, std::string_view what) {
    store_.Rollback();
    err_ << "quilltool collect: " << status.error << "\n"
         << "quilltool collect: " << what << " not collected; the database is as before it\n";
    sound_ = false;
    return false;
  }

  // The folder's tests, in one transaction of their own.
  bool Tests(const std::string& folder) {
    std::vector<std::string> names = QuizNamesIn(folder);
    if (names.empty()) return true;
    if (db::Status s = store_.Begin(); !s.ok()) return Failed(s, "the tests of " + folder);
    std::size_t added = 0;
    for (const std::string& name : names) {
      std::string path = JoinPath(folder, name);
      FileRead read = ReadWholeFile(path, kQuizLimit);
      if (!read.ok() || read.bytes.empty() || read.bytes.size() % QuizEntry::kSize != 0) continue;
      db::QuizRow test{QuizCrcOf(read.bytes), name, std::move(read.bytes), {}};
      for (const QuizEntry& entry : DecodeQuizFile(test.bytes)) {
        db::EntryRow& row = test.entries.emplace_back();
        row.question = Utf8FromCp437(entry.question.view());
        for (std::size_t c = 0; c < 4; ++c) row.choices[c] = Utf8FromCp437(entry.choices[c].view());
        row.answer = Utf8FromCp437(entry.answer.view());
      }
      bool isNew = false;
      if (db::Status s = store_.AddQuiz(test, isNew); !s.ok()) return Failed(s, "the tests of " + folder);
      added += isNew;
    }
    if (db::Status s = store_.Commit(); !s.ok()) return Failed(s, "the tests of " + folder);
    out_ << folder << ": " << Count(added, "test", "tests") << " added (" << names.size() << " there)\n";
    return true;
  }

  // One log, in one transaction: what was appended since the last collect.
  bool Log(const std::string& folder, const std::string& absolute, const std::string& logName,
           db::LogKind kind, std::size_t recordSize) {
    const std::string label = LogLabel(folder, logName);
    LogFileTail file;
    if (int error = file.Open(JoinPath(folder, logName), recordSize); error != 0) {
      err_ << label
           << ": cannot read: " << (error == ENODEV ? std::string("not a regular file") : ErrorText(error))
           << "\n";
      sound_ = false;
      return true;
    }
    db::SourceRow source;
    source.path = absolute + "/" + logName;
    source.folder = folder;
    source.logName = logName;
    source.kind = kind;
    source.device = file.device();
    source.inode = file.inode();
    source.collected = NowUtc();
    db::SourceRow stored;
    if (!Claim(source, file, recordSize, label, stored)) return false;
    std::uint64_t added = 0;
    switch (TakeRecords(file, kind, recordSize, label, stored, added)) {
      case Taken::kAll: break;
      case Taken::kLogLeftOut: return true;
      case Taken::kDatabaseFailed: return false;
    }
    if (!Save(stored, file, source.collected, label)) return false;
    added_ += added;
    out_ << label << ": " << Count(added, "record", "records") << " added (" << stored.records << " in all)";
    if (file.size() != file.wholeSize())
      out_ << "; a torn last record of " << Count(file.size() - file.wholeSize(), "byte", "bytes")
           << " is left for next time";
    out_ << "\n";
    return true;
  }

  // Begins the log's transaction and finds what is stored of it, into
  // `stored`: where the last collect ended, or the start when the file is
  // not the one collected before. False when the database failed.
  bool Claim(const db::SourceRow& source, const LogFileTail& file, std::size_t recordSize,
             const std::string& label, db::SourceRow& stored) {
    if (db::Status s = store_.Begin(); !s.ok()) return Failed(s, label);
    stored = source;
    if (db::Status s = store_.ClaimSource(stored, false); !s.ok()) return Failed(s, label);
    if (!SameFile(stored, file, recordSize)) {
      if (stored.offset != 0 || stored.device != file.device() || stored.inode != file.inode())
        out_ << label << ": not the file collected before (replaced or cut); taken as a new log\n";
      stored = source;
      if (db::Status s = store_.ClaimSource(stored, true); !s.ok()) return Failed(s, label);
      if (!SameFile(stored, file, recordSize)) stored.offset = 0, stored.records = 0, stored.head.clear();
    }
    return true;
  }

  // How taking a log's records ended: all taken, the log left out (told,
  // and the transaction rolled back) or the database failed.
  enum class Taken { kAll, kLogLeftOut, kDatabaseFailed };

  // Adds the log's whole records from where `stored` ends, a chunk at a
  // time, each chunk checked before any of it goes in; `stored` is moved on
  // past them, with its first and last records, and `added` counts them.
  Taken TakeRecords(const LogFileTail& file, db::LogKind kind, std::size_t recordSize,
                    const std::string& label, db::SourceRow& stored, std::uint64_t& added) {
    std::uint64_t offset = stored.offset;
    std::string bytes;
    ChunkRows rows;
    if (kind == db::LogKind::kAnswers && offset > 0)
      if (db::Status s = store_.LastMergeTime(stored.id, rows.latest); !s.ok()) {
        Failed(s, label);
        return Taken::kDatabaseFailed;
      }
    while (offset < file.wholeSize()) {
      if (int error = file.Read(offset, kChunk - kChunk % recordSize, bytes); error != 0) {
        store_.Rollback();
        err_ << label << ": cannot read: " << ErrorText(error) << "; nothing of it collected\n";
        sound_ = false;
        return Taken::kLogLeftOut;
      }
      const std::uint64_t first = offset / recordSize + 1;
      if (std::optional<RecordFaultAt> fault = FirstFault(bytes, first, kind, recordSize)) {
        store_.Rollback();
        err_ << label << ": record " << fault->record << ": " << fault->fault
             << "; nothing of this log collected\n";
        sound_ = false;
        return Taken::kLogLeftOut;
      }
      std::uint64_t n = 0;
      if (db::Status s = AddChunk(bytes, first, kind, stored.id, rows, n); !s.ok()) {
        Failed(s, label);
        return Taken::kDatabaseFailed;
      }
      added += n;
      if (offset == 0) stored.head = bytes.substr(0, recordSize);
      stored.tail = bytes.substr(bytes.size() - recordSize);
      offset += bytes.size();
    }
    stored.offset = offset;
    stored.records = offset / recordSize;
    return Taken::kAll;
  }

  // The rows of one chunk, kept from chunk to chunk so that their room is
  // made once, and the latest finish time of the log so far.
  struct ChunkRows {
    std::vector<db::RunRow> runs;
    std::vector<db::ScoreRow> scores;
    std::string latest;
  };

  // One chunk of whole records, starting at record `first`, into the
  // database; `n` is how many it took.
  db::Status AddChunk(std::string_view bytes, std::uint64_t first, db::LogKind kind, std::int64_t source,
                      ChunkRows& rows, std::uint64_t& n) {
    if (kind == db::LogKind::kAnswers) {
      rows.runs.clear();
      AddRunRows(bytes, first, rows.latest, rows.runs);
      return store_.AddRuns(source, rows.runs, n);
    }
    rows.scores.clear();
    AddScoreRows(bytes, first, rows.scores);
    return store_.AddScores(source, rows.scores, n);
  }

  // Stores where this collect ended in the log and commits its
  // transaction. False when the database failed.
  bool Save(db::SourceRow& stored, const LogFileTail& file, const std::string& collected,
            const std::string& label) {
    stored.device = file.device();
    stored.inode = file.inode();
    stored.collected = collected;
    if (db::Status s = store_.SaveSource(stored); !s.ok()) return Failed(s, label);
    if (hooks_.at) hooks_.at("before-commit", taken_);
    ++taken_;
    if (db::Status s = store_.Commit(); !s.ok()) return Failed(s, label);
    return true;
  }

  // Whether the file is the one stored: the same inode, at least as long,
  // and the same first and last records taken in. A replaced or rewritten
  // log fails, without reading it whole.
  static bool SameFile(const db::SourceRow& stored, const LogFileTail& file, std::size_t recordSize) {
    if (stored.device != file.device() || stored.inode != file.inode()) return false;
    if (stored.offset == 0) return true;
    if (stored.offset > file.wholeSize()) return false;
    std::string bytes;
    if (file.Read(0, recordSize, bytes) != 0 || bytes != stored.head) return false;
    if (file.Read(stored.offset - recordSize, recordSize, bytes) != 0 || bytes != stored.tail) return false;
    return true;
  }

  db::Store& store_;
  std::ostream& out_;
  std::ostream& err_;
  const CollectHooks& hooks_;
  std::size_t taken_ = 0;
  std::uint64_t added_ = 0;  // records, in all logs
  bool sound_ = true;
};

}  // namespace

int Collect(std::span<const std::string> folders, const std::string& target, std::ostream& out,
            std::ostream& err, const CollectHooks& hooks) {
  db::Opened opened = db::Open(db::ParseTarget(target), true);
  if (!opened.store) {
    err << "quilltool collect: " << opened.status.error << "\n";
    return kExitBadData;
  }
  Collector collector(*opened.store, out, err, hooks);
  bool reachable = true;
  for (const std::string& folder : folders)
    if (!(reachable = collector.Folder(folder))) break;
  // What was collected stands: upkeep that fails costs the readers speed.
  if (reachable && collector.added() > 0) opened.store->Tidy();
  return collector.sound() ? kExitOk : kExitBadData;
}

}  // namespace quill::tool
