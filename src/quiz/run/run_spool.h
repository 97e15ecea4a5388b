#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "quiz/run/answers_record.h"
#include "quiz/run/score_record.h"

namespace quill {

// One finished run waiting in the spool folder QUILL.SPL for the logs, 288
// bytes on disk, little-endian:
//
//   0   4  magic "QSPL"
//   4   1  version, 1
//   5   1  parts: bit 0 the score record is here, bit 1 the answers record
//   6   2  zero
//   8   8  where the score record goes in QUILL.SCR: the byte offset, set
//          under the log's lock before the record is written there; -1
//          (all bits set) until then
//  16   8  the same for the answers record in QUILL.ANS
//  24  62  the score record, as in QUILL.SCR (zeros when not here)
//  86 192  the answers record, as in QUILL.ANS (zeros when not here)
// 278  10  zero
struct SpoolEntry {
  static constexpr std::size_t kSize = 288;
  static constexpr std::size_t kVersionOffset = 4;
  static constexpr std::size_t kPartsOffset = 5;
  static constexpr std::size_t kScoreMarkOffset = 8;
  static constexpr std::size_t kAnswersMarkOffset = 16;
  static constexpr std::size_t kScoreOffset = 24;
  static constexpr std::size_t kAnswersOffset = kScoreOffset + ScoreRecord::kSize;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::int64_t kNoMark = -1;

  bool hasScore = false;
  bool hasAnswers = false;
  std::int64_t scoreMark = kNoMark;
  std::int64_t answersMark = kNoMark;
  std::array<std::uint8_t, ScoreRecord::kSize> score{};
  std::array<std::uint8_t, AnswersRecord::kSize> answers{};

  // False, leaving the entry as it was, for bytes that are not an entry.
  bool Read(std::span<const std::uint8_t, kSize> bytes);
  void Write(std::span<std::uint8_t, kSize> bytes) const;
};

// The spool of the logs, which no stopped or slowed process can block.
//
// Why: a writer holds a log's lock across system calls that a signal can
// stop, and a student can stop their own copy there (SIGSTOP) or slow it.
// Waiting on such a holder and then giving up lost the next students'
// scores. So every finished run is first made durable as one entry of its
// own in QUILL.SPL (created O_EXCL under a temporary name, flushed, then
// renamed, so an entry is whole or absent), holding both of its records,
// so the two logs cannot come to disagree. Then its writer tries the
// logs' locks briefly and, holding them, moves every pending entry into
// the logs in finish order (the names sort so). A writer that cannot get
// them leaves its entry for whoever next holds them and reports success:
// the record is kept, only its place in the log waits.
//
// Exactly once, however a merger is stopped or killed: under the lock,
// before it writes a record, the merger marks in the entry the offset
// where the record goes (flushed). A later merger that finds a mark looks
// at the log there: the same bytes mean the record is in, so the entry is
// only removed; otherwise the record is written at the mark. No writer
// appends past a marked entry without first settling it, so nothing else
// can be at that offset. An entry is removed only once its records are on
// disk. The logs keep their format and their torn-tail rule: a write cut
// short is cut back, and the next record counts whole records.
class RunSpool {
 public:
  RunSpool(Files& files, Console& console) : files_(files), console_(console) {}

  // Makes the entry durable in the spool; 2 when there is no spool folder.
  IoResult Add(const SpoolEntry& entry);
  // Takes the logs' locks, waiting at most `waitMs` for each, and moves
  // every pending entry into them, until the spool is empty, a lock cannot
  // be had, or a write fails (the entries then stay, for a later merge).
  void MergePending(int waitMs);

 private:
  // One entry into the logs whose handles are given (-1: no such log). An
  // answers part without its log is dropped, as an append to it would be;
  // a score part without its log leaves the entry where it is (2).
  IoResult MergeEntry(const SpoolName& name, FileHandle scoreLog, FileHandle answersLog);
  // One record of an open entry into its log, at its mark.
  IoResult Place(FileHandle log, std::span<const std::uint8_t> record, std::int64_t& mark, FileHandle entry,
                 std::size_t markOffset);

  Files& files_;
  Console& console_;
};

// How long a writer waits for the logs' locks before leaving its run in the
// spool: a sound holder needs a few milliseconds.
inline constexpr int kSpoolLockWaitMs = 250;

}  // namespace quill
