/*
 * Turns what the answers logs hold into what a person reads and asks about. Names given on the
 * command line become log sources, a selector tests records by quiz and name while they are still
 * raw, and DecodeRun makes UTF-8 text of a record. A run's CRC leads back to the test file it was
 * taken from. Stored text is converted from code page 437 first and made printable second.
 */
#include "tool/logged_runs.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "common/crc32.h"
#include "tool/cp437_text.h"
#include "tool/files.h"
#include "tool/plain_text.h"
#include "tool/printable.h"
#include "tool/quiz_file_io.h"
#include "tool/stream_table.h"

namespace quill::tool {
// Folding comes first, so that .TST in any case is cut: Unit3.TST gives unit3. A name that is
// nothing but .tst is kept whole.
std::string QuizNameOf(std::string_view given) {
  std::string name = FoldedAscii(NameOf(given));
  if (name.size() > 4 && name.ends_with(".tst")) name.resize(name.size() - 4);
  return name;
}

std::vector<std::string> QuizNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir))
    if (IsQuizFileName(entry->d_name)) names.emplace_back(entry->d_name);
  closedir(dir);
  // readdir gives no particular order; sorting makes the choice among files with the same bytes
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string LogLabel(const std::string& folder, const std::string& logName) {
  return folder == "." ? logName : JoinPath(folder, logName);
}

// The view points into the record and is good only as long as the record is.
std::string_view StoredName(const AnswersRecord& record) { return WithoutTrailingBlanks(record.name.view()); }

LoggedRun DecodeRun(const AnswersRecord& record, const LogSource& origin, std::uint64_t number) {
  LoggedRun run;
  run.source = origin.label;
  run.folder = origin.folder;
  run.record = static_cast<std::size_t>(number);
  run.kind = record.kind;
  // Printable: a forged record must not reach the terminal as controls.
  run.name = Printable(Utf8FromCp437(StoredName(record)));
  run.test = Printable(Utf8FromCp437(record.testName.view()));
  run.finished = Printable(Utf8FromCp437(record.finishedText()));
  run.testCrc = record.testCrc;
  run.asked = record.askedCount;
  run.right = record.rightCount;
  run.answers.assign(record.answers.begin(), record.answers.begin() + record.askedCount);
  return run;
}

AnswersLog DecodeAnswersLog(std::string_view bytes, const std::string& source, const std::string& folder) {
  AnswersLog log;
  std::size_t count = bytes.size() / AnswersRecord::kSize;
  log.tornBytes = bytes.size() % AnswersRecord::kSize;
  LogSource origin{source, source, folder};
  for (std::size_t i = 0; i < count; ++i) {
    AnswersRecord record;
    if (!record.Read(std::span<const std::uint8_t, AnswersRecord::kSize>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * AnswersRecord::kSize,
            AnswersRecord::kSize))) {
      // Foreign records keep their place in the count, so run numbers are positions in the log:
      // with the second of three foreign, the runs are 1 and 3.
      log.foreignRecords.push_back(i + 1);
      continue;
    }
    log.runs.push_back(DecodeRun(record, origin, i + 1));
  }
  return log;
}

std::vector<LogSource> ResolveLogs(std::span<const std::string> given, std::string_view logName) {
  std::vector<std::string> named(given.begin(), given.end());
  if (named.empty()) named.push_back(".");
  std::vector<LogSource> logs;
  for (const std::string& item : named) {
    if (!IsFolder(item)) {
      logs.push_back({Printable(item), item, FolderOf(item)});
      continue;
    }
    std::vector<std::string> found = NamesIgnoringCase(item, logName);
    std::sort(found.begin(), found.end());
    // The exact spelling wins, else the first in byte order. With none found the plain name is
    // used all the same, so that opening it reports the missing log.
    std::string name = found.empty() ? std::string(logName) : found.front();
    if (std::find(found.begin(), found.end(), logName) != found.end()) name = std::string(logName);
    logs.push_back({Printable(LogLabel(item, name)), JoinPath(item, name), item});
  }
  return logs;
}

RunSelector::RunSelector(const RunFilter& filter) {
  if (filter.test) quiz_ = QuizNameOf(*filter.test);
  if (filter.name) name_.emplace(*filter.name);
}

bool RunSelector::QuizMatches(const AnswersRecord& record) const {
  if (!quiz_) return true;
  std::string_view stored = record.testName.view();
  if (stored.size() != quiz_->size()) {
    // Only a name shown with escapes can differ in length from the stored one.
    return FoldedAscii(Printable(Utf8FromCp437(stored))) == *quiz_;
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    auto code = static_cast<std::uint8_t>(stored[i]);
    // A NUL or a code from 128 up takes more than one byte when shown, so bytes no longer pair off
    // one to one, and the whole name is compared as shown instead.
    if (code == 0 || code >= 128 || static_cast<std::uint8_t>((*quiz_)[i]) >= 128)
      return FoldedAscii(Printable(Utf8FromCp437(stored))) == *quiz_;
    if (AsciiLower(stored[i]) != (*quiz_)[i]) return false;
  }
  return true;
}

NameMatcher::Match RunSelector::NameMatches(const AnswersRecord& record) const {
  if (!name_) return {true, true};
  return name_->Of(StoredName(record));
}

std::uint32_t QuizCrcOf(std::string_view bytes) {
  return Crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::optional<TakenQuiz> FindTakenQuiz(const std::string& folder, std::string_view testName,
                                       std::uint32_t crc) {
  std::vector<std::string> names = QuizNamesIn(folder);
  // The test of the run's name first, then the others.
  const std::string wanted = QuizNameOf(testName);
  // Stable, so both groups stay in byte order. The name only sets the order of trying: the CRC
  // decides, so a renamed test is still found and an edited one of the right name is passed over.
  std::stable_partition(names.begin(), names.end(),
                        [&](const std::string& name) { return QuizNameOf(name) == wanted; });
  for (const std::string& name : names) {
    std::string path = JoinPath(folder, name);
    FileRead read = ReadWholeFile(path, kQuizLimit);
    if (!read.ok() || QuizCrcOf(read.bytes) != crc) continue;
    TakenQuiz quiz{path, std::move(read.bytes), {}};
    quiz.entries = DecodeQuizFile(quiz.bytes);
    return quiz;
  }
  return std::nullopt;
}

// localtime_r need not look at TZ by itself, so ShownTime relies on this having run.
void LearnTimeZone() { tzset(); }

std::string ShownTime(std::string_view finished, bool local) {
  std::string text(finished.substr(0, 19));
  if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
  if (!local) return text;
  std::tm when{};
  int year, month, day, hour, minute, second;
  char zulu = 0;
  std::string stored(finished);
  // Seven items must be read, the last being the Z; the length check refuses anything after it.
  if (std::sscanf(stored.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                  &zulu) != 7 ||
      zulu != 'Z' || stored.size() != AnswersRecord::kFinishedLength)
    return text + " UTC";
  // tm counts years from 1900 and months from 0: 2026-03 becomes 126 and 2.
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  // timegm takes the fields as UTC, where mktime would take them as local time.
  std::time_t moment = timegm(&when);
  std::tm shown{};
  char out[64];
  if (moment == -1 || localtime_r(&moment, &shown) == nullptr ||
      std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S %Z", &shown) == 0)
    return text + " UTC";
  return out;
}

std::string KindText(RunKind kind) {
  switch (kind) {
    case RunKind::kTest: return "test";
    case RunKind::kPractice: return "practice";
    case RunKind::kAbandoned: return "abandoned";
  }
  // Reached for a value outside the enum, which a record may hold.
  return "kind " + std::to_string(static_cast<int>(kind));
}

}  // namespace quill::tool
