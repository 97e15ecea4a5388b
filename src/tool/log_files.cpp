/*
 * Streams the records of several answers logs, merged by finish time, and of score logs, one log
 * after another, to a visitor. Nothing is opened until the first pass over that kind of log, which
 * opens the files, hands out the records, then prints what was wrong and keeps the result. Later
 * passes rewind the same open files, print nothing and return the kept result. Faults are held per
 * log, so one that cannot be opened is passed over while the others are still read.
 */
#include "tool/log_files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tool/files.h"
#include "tool/plain_text.h"
#include "tool/printable.h"
#include "tool/record_file.h"

namespace quill::tool {
namespace {

// Consecutive records that are not answers records, told as one line. A
// log of foreign records alternating with sound ones would need a line per
// record: past this many lines the rest are counted.
struct Range {
  // Both ends belong to the range: foreign records 5, 6 and 7 become {5, 7}, and a lone record 9
  // becomes {9, 9}.
  std::uint64_t first, last;
};
constexpr std::size_t kMostRanges = 100;

// One log and what its first pass found.
struct Log {
  LogSource origin;
  // Null until OpenAll, which sets it even for a log that fails to open.
  std::unique_ptr<RecordFile> file;
  std::string failure;  // why it could not be read, empty when it was
  std::vector<Range> foreign;
  std::uint64_t foreignUntold = 0;

  // Records must come in rising order, since only the last range is looked at for a neighbour.
  // With the list full, a record next to the last range still widens it; others add to the count,
  // which is of records and not of ranges.
  void NoteForeign(std::uint64_t record) {
    if (!foreign.empty() && foreign.back().last + 1 == record) {
      foreign.back().last = record;
    } else if (foreign.size() < kMostRanges) {
      foreign.push_back({record, record});
    } else {
      ++foreignUntold;
    }
  }
  // A torn tail counts against the log only when no writer is at work on it. The answer has
  // meaning only after a pass, which is what finds foreign records and read errors.
  bool Sound() const {
    return failure.empty() && file->error() == 0 && foreign.empty() &&
           (file->tornBytes() == 0 || file->writeInProgress());
  }
};

// Reads for several logs at once share about 4 MiB; one log reads 1 MiB at a time.
std::size_t BufferFor(std::size_t logs) {
  // One log gets 1 MiB and eight get 512 KiB each. A hundred would get about 41 KiB but are raised
  // to the floor of 64 KiB, so many logs together exceed the 4 MiB. The inner max keeps an empty
  // list from dividing by zero.
  return std::clamp<std::size_t>((std::size_t{4} << 20) / std::max<std::size_t>(logs, 1), 64 << 10, 1 << 20);
}

void OpenAll(std::vector<Log>& logs, std::size_t recordSize, PassResult& result) {
  std::size_t buffer = BufferFor(logs.size());
  for (Log& log : logs) {
    log.file = std::make_unique<RecordFile>(recordSize, buffer);
    switch (log.file->Open(log.origin.path)) {
      case RecordFile::Opened::kOk: result.anyRead = true; break;
      case RecordFile::Opened::kNotRegularFile:
        log.failure = "not a regular file (a folder, FIFO, device or socket)";
        break;
      case RecordFile::Opened::kFailed:
        log.failure = ErrorText(log.file->error());
        result.missing = result.missing || log.file->error() == ENOENT;
        break;
    }
  }
}

// What a log's first pass could not read, for the teacher.
std::string ReadFault(const Log& log) {
  const RecordFile& file = *log.file;
  if (file.error() == 0) return {};
  return Printable(log.origin.path) + ": cannot read: " + ErrorText(file.error()) + " after record " +
         std::to_string(file.number()) + "\n";
}

std::string InProgress(const Log& log) {
  return Printable(log.origin.path) + ": a record is being written after record " +
         std::to_string(log.file->records()) + "; it is left for the next reading\n";
}

class LogFiles final : public RunSource {
 public:
  LogFiles(std::vector<LogSource> answers, std::vector<LogSource> scores) {
    for (LogSource& origin : answers) runLogs_.push_back({std::move(origin), nullptr, {}, {}, 0});
    for (LogSource& origin : scores) scoreLogs_.push_back({std::move(origin), nullptr, {}, {}, 0});
    for (const Log& log : runLogs_) runOrigins_.push_back(log.origin);
    for (const Log& log : scoreLogs_) scoreOrigins_.push_back(log.origin);
  }

  std::span<const LogSource> RunOrigins() const override { return runOrigins_; }
  std::span<const LogSource> ScoreOrigins() const override { return scoreOrigins_; }
  // The tests are files beside the logs, read apart from them.
  bool FindsTestsDuringPass() const override { return true; }

  PassResult ForEachRun(const RunVisitor& each, std::ostream& err) override {
    const bool first = !runsOpened_;
    if (first) {
      OpenAll(runLogs_, AnswersRecord::kSize, runResult_);
      runsOpened_ = true;
    }
    // The merge must run before the reports: it is what fills in the foreign ranges and meets the
    // read errors.
    MergeRuns(each);
    if (first) {
      for (const Log& log : runLogs_) {
        if (!log.failure.empty()) {
          err << Printable(log.origin.path) << ": cannot read: " << log.failure << "\n";
          continue;
        }
        for (const Range& range : log.foreign) {
          if (range.first == range.last)
            err << Printable(log.origin.path) << ": record " << range.first
                << " is not an answers record; it is left out\n";
          else
            err << Printable(log.origin.path) << ": records " << range.first << " to " << range.last
                << " are not answers records; they are left out\n";
        }
        if (log.foreignUntold > 0)
          err << Printable(log.origin.path) << ": and "
              << Count(log.foreignUntold, "more record", "more records")
              << " that are not answers records; they are left out\n";
        err << ReadFault(log);
        if (log.file->tornBytes() != 0 && log.file->error() == 0) {
          if (log.file->writeInProgress())
            err << InProgress(log);
          else
            err << Printable(log.origin.path) << ": the last record is torn (" << log.file->tornBytes()
                << " bytes after record " << log.file->records() << "); it is left out\n";
        }
        runResult_.sound = runResult_.sound && log.Sound();
      }
    }
    return runResult_;
  }

  PassResult ForEachScore(const ScoreVisitor& each, std::ostream& err) override {
    const bool first = !scoresOpened_;
    if (first) {
      OpenAll(scoreLogs_, ScoreRecord::kSize, scoreResult_);
      scoresOpened_ = true;
    }
    ScoreRecord record;
    for (Log& log : scoreLogs_) {
      if (!log.failure.empty()) continue;
      log.file->Rewind();
      // Logs are read in the order named, without merging, and every whole record goes to the
      // visitor: none is noted as foreign here.
      while (const std::uint8_t* bytes = log.file->Next()) {
        record.Read(std::span<const std::uint8_t, ScoreRecord::kSize>(bytes, ScoreRecord::kSize));
        each({record, log.origin, log.file->number()});
      }
    }
    if (first) {
      // What could not be opened first, then what was cut short.
      for (const Log& log : scoreLogs_)
        if (!log.failure.empty())
          err << Printable(log.origin.path) << ": cannot read: " << log.failure << "\n";
      for (const Log& log : scoreLogs_) {
        if (!log.failure.empty()) continue;
        err << ReadFault(log);
        if (log.file->tornBytes() != 0 && log.file->error() == 0) {
          if (log.file->writeInProgress())
            err << InProgress(log);
          else
            err << Printable(log.origin.path) << ": the last record is torn ("
                << Count(log.file->tornBytes(), "byte", "bytes") << " after record " << log.file->records()
                << "); it is not listed\n";
        }
        scoreResult_.sound = scoreResult_.sound && log.Sound();
      }
      for (const Log& log : scoreLogs_) scoreResult_.sound = scoreResult_.sound && log.failure.empty();
    }
    return scoreResult_;
  }

 private:
  // A log's place in the merge: its next sound record.
  struct Cursor {
    Log* log;
    std::size_t index;  // of the log, in the order named
    AnswersRecord record;
    std::uint64_t number = 0;

    // Leaves record and number at the next answers record, noting the foreign ones it steps over;
    // false when the log gives no more.
    bool Advance() {
      while (const std::uint8_t* bytes = log->file->Next()) {
        if (record.Read(std::span<const std::uint8_t, AnswersRecord::kSize>(bytes, AnswersRecord::kSize))) {
          number = log->file->number();
          return true;
        }
        if (!notedForeign) log->NoteForeign(log->file->number());
      }
      return false;
    }
    bool notedForeign = false;  // on a later pass the foreign records are known already
  };

  void MergeRuns(const RunVisitor& each) {
    std::vector<Cursor> cursors;
    cursors.reserve(runLogs_.size());
    for (std::size_t i = 0; i < runLogs_.size(); ++i) {
      if (!runLogs_[i].failure.empty()) continue;
      runLogs_[i].file->Rewind();
      cursors.push_back({&runLogs_[i], i, {}, 0, runPasses_ > 0});
    }
    // Raised only after the cursors are made, so those of the first pass see 0 and note foreign
    // records. Later passes would otherwise count the same records again.
    ++runPasses_;
    // A heap of the logs by their next record's time, the earlier log first
    // for equal times: each log is in order of finishing already.
    auto later = [](const Cursor* a, const Cursor* b) {
      // The standard heap keeps its greatest element in front, so the comparison is turned round
      // to put the earliest there. The finish time is text with the year first, so byte order is
      // time order.
      int order =
          std::memcmp(a->record.finished.data(), b->record.finished.data(), a->record.finished.size());
      return order != 0 ? order > 0 : a->index > b->index;
    };
    // Pointers are taken only now that cursors has stopped growing. A log without a single answers
    // record never enters the heap.
    std::vector<Cursor*> heap;
    for (Cursor& cursor : cursors)
      if (cursor.Advance()) heap.push_back(&cursor);
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
      // pop_heap only moves the earliest cursor to the back, where it is advanced in place and
      // then pushed again or dropped. With 09:00 and 09:20 in one log and 09:10 in another, the
      // visitor gets 09:00, 09:10, 09:20.
      std::pop_heap(heap.begin(), heap.end(), later);
      Cursor* next = heap.back();
      // The visitor comes before Advance, which overwrites this record.
      each({next->record, next->log->origin, next->number});
      if (next->Advance())
        std::push_heap(heap.begin(), heap.end(), later);
      else
        heap.pop_back();
    }
  }

  std::vector<Log> runLogs_, scoreLogs_;
  std::vector<LogSource> runOrigins_, scoreOrigins_;
  bool runsOpened_ = false, scoresOpened_ = false;
  int runPasses_ = 0;
  PassResult runResult_, scoreResult_;
};

}  // namespace

std::unique_ptr<RunSource> OpenLogFiles(std::vector<LogSource> answersLogs,
                                        std::vector<LogSource> scoreLogs) {
  // Touches no file: a log that cannot be read shows up in the first pass over its kind.
  return std::make_unique<LogFiles>(std::move(answersLogs), std::move(scoreLogs));
}

}  // namespace quill::tool
