#include "quiz/run/run_spool.h"

#include <algorithm>

#include "quiz/run/answers_log.h"
#include "quiz/run/record_append.h"
#include "quiz/run/score_log.h"

namespace quill {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'Q', 'S', 'P', 'L'};
constexpr std::uint8_t kScorePart = 1;
constexpr std::uint8_t kAnswersPart = 2;

std::int64_t ReadMark(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return static_cast<std::int64_t>(value);
}

void WriteMark(std::int64_t mark, std::span<std::uint8_t> bytes) {
  const auto value = static_cast<std::uint64_t>(mark);
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Opens a log for the merge: -1 in `handle` when there is none.
IoResult OpenLog(Files& files, std::string_view name, FileHandle& handle) {
  handle = -1;
  IoResult opened = files.Open(name, FileAccess::kReadWrite, handle);
  if (opened == io::kFileNotFound) {
    handle = -1;
    return io::kOk;
  }
  return opened;
}

}  // namespace

bool SpoolEntry::Read(std::span<const std::uint8_t, kSize> bytes) {
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()) || bytes[kVersionOffset] != kVersion)
    return false;
  hasScore = (bytes[kPartsOffset] & kScorePart) != 0;
  hasAnswers = (bytes[kPartsOffset] & kAnswersPart) != 0;
  scoreMark = ReadMark(bytes.subspan(kScoreMarkOffset, 8));
  answersMark = ReadMark(bytes.subspan(kAnswersMarkOffset, 8));
  std::copy_n(bytes.begin() + kScoreOffset, score.size(), score.begin());
  std::copy_n(bytes.begin() + kAnswersOffset, answers.size(), answers.begin());
  return true;
}

void SpoolEntry::Write(std::span<std::uint8_t, kSize> bytes) const {
  std::fill(bytes.begin(), bytes.end(), 0);
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  bytes[kVersionOffset] = kVersion;
  bytes[kPartsOffset] =
      static_cast<std::uint8_t>((hasScore ? kScorePart : 0) | (hasAnswers ? kAnswersPart : 0));
  WriteMark(scoreMark, bytes.subspan(kScoreMarkOffset, 8));
  WriteMark(answersMark, bytes.subspan(kAnswersMarkOffset, 8));
  if (hasScore) std::copy(score.begin(), score.end(), bytes.begin() + kScoreOffset);
  if (hasAnswers) std::copy(answers.begin(), answers.end(), bytes.begin() + kAnswersOffset);
}

IoResult RunSpool::Add(const SpoolEntry& entry) {
  std::array<std::uint8_t, SpoolEntry::kSize> bytes{};
  entry.Write(bytes);
  return files_.SpoolCreate(bytes);
}

void RunSpool::MergePending(int waitMs) {
  // A writer that could not take the locks made its entry before it tried
  // them, so one more look after they are let go finds it; the rounds end
  // when one merges nothing.
  for (int round = 0; round < 8; ++round) {
    FileHandle scoreLog = -1;
    FileHandle answersLog = -1;
    // Always in this order, so that two mergers never wait on each other.
    IoResult result = OpenLog(files_, kScoreLogName, scoreLog);
    if (result == io::kOk && scoreLog >= 0) result = LockWaiting(files_, console_, scoreLog, waitMs);
    if (result == io::kOk) result = OpenLog(files_, kAnswersLogName, answersLog);
    if (result == io::kOk && answersLog >= 0) result = LockWaiting(files_, console_, answersLog, waitMs);
    int merged = 0;
    if (result == io::kOk) {
      // After each merge the search starts again from the first name: an
      // entry is named when it is begun and appears only once it is whole,
      // so one begun earlier can appear behind names already merged. Its
      // writer's next run is named later still, and must not pass it.
      SpoolName name;
      while (files_.SpoolNext(name)) {
        result = MergeEntry(name, scoreLog, answersLog);
        // Not an entry, or a score with no score log to take it: left
        // where it is, for the teacher to see, and the rest go on.
        if (result == io::kShortRead || result == io::kFileNotFound) continue;
        if (result != io::kOk) break;
        ++merged;
        name = SpoolName{};
      }
    }
    // The locks go with the closes.
    if (answersLog >= 0) files_.Close(answersLog);
    if (scoreLog >= 0) files_.Close(scoreLog);
    SpoolName left;
    if (result != io::kOk || merged == 0 || !files_.SpoolNext(left)) return;
  }
}

IoResult RunSpool::MergeEntry(const SpoolName& name, FileHandle scoreLog, FileHandle answersLog) {
  FileHandle file = -1;
  if (IoResult opened = files_.SpoolOpen(name, file); opened != io::kOk)
    return opened == io::kFileNotFound ? io::kOk : opened;  // another merger took it
  std::array<std::uint8_t, SpoolEntry::kSize> bytes{};
  SpoolEntry entry;
  IoResult result = files_.Read(file, bytes);
  if (result == io::kOk && !entry.Read(bytes)) result = io::kShortRead;
  // A score log gone meanwhile: the score waits for the teacher to make
  // it again rather than being lost. (No answers log means the teacher
  // keeps none: that part is dropped, as a direct append drops it.)
  if (result == io::kOk && entry.hasScore && scoreLog < 0) result = io::kFileNotFound;
  if (result == io::kOk && entry.hasScore && scoreLog >= 0)
    result = Place(scoreLog, entry.score, entry.scoreMark, file, SpoolEntry::kScoreMarkOffset);
  if (result == io::kOk && entry.hasAnswers && answersLog >= 0)
    result = Place(answersLog, entry.answers, entry.answersMark, file, SpoolEntry::kAnswersMarkOffset);
  files_.Close(file);
  // Removed only once its records are on disk in the logs.
  if (result == io::kOk) files_.SpoolRemove(name);
  return result;
}

IoResult RunSpool::Place(FileHandle log, std::span<const std::uint8_t> record, std::int64_t& mark,
                         FileHandle entry, std::size_t markOffset) {
  const auto recordSize = static_cast<std::int64_t>(record.size());
  std::int64_t size = 0;
  if (IoResult result = files_.Size(log, size); result != io::kOk) return result;
  const std::int64_t end = WholeRecordsEnd(size, record.size());
  if (mark >= 0 && mark + recordSize <= size) {
    // Marked by a merger that was cut short: is the record in already?
    std::array<std::uint8_t, AnswersRecord::kSize> there{};
    std::span<std::uint8_t> held(there.data(), record.size());
    IoResult result = files_.Seek(log, mark);
    if (result == io::kOk) result = files_.Read(log, held);
    if (result != io::kOk) return result;
    if (std::equal(record.begin(), record.end(), held.begin())) return io::kOk;
  }
  if (mark != end) {
    // Unmarked, or its place taken by what no merger wrote: the end.
    mark = end;
    std::array<std::uint8_t, 8> markBytes{};
    WriteMark(mark, markBytes);
    IoResult result = files_.Seek(entry, static_cast<std::int64_t>(markOffset));
    if (result == io::kOk) result = files_.Write(entry, markBytes);
    if (result == io::kOk) result = files_.Flush(entry);
    if (result != io::kOk) return result;
  }
  return WriteRecordAt(files_, log, record, mark, size);
}

}  // namespace quill
