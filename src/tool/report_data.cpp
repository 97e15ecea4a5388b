/*
 * Turns a stream of run records into the rows of the class report: students, their groups of runs
 * by test, and test versions with their statistics. Add finds or makes the student and group of a
 * run and, for a test run, its version, and updates small tallies kept at the same index as the
 * rows. Finish copies the tallies into the rows, which are incomplete until then. Runs must come
 * in time order, because the last score and the latest time are simply those of the run added
 * last.
 */
#include "tool/report_data.h"

#include <algorithm>
#include <cstring>

#include "tool/cp437_text.h"
#include "tool/printable.h"

namespace quill::tool {
namespace {

// A run that asked nothing scores 0 instead of dividing by zero; 7 right of 20 gives 35.
double Percent(const RunScore& score) { return score.asked > 0 ? 100.0 * score.right / score.asked : 0; }

std::string Shown(std::string_view cp437) { return Printable(Utf8FromCp437(cp437)); }

// A finish time as stored, shown: most are plain ASCII, taken as they are.
std::string ShownFinish(std::string_view finished) {
  if (std::all_of(finished.begin(), finished.end(), [](char c) { return c >= 32 && c < 127; }))
    return std::string(finished);
  return Shown(finished);
}

// A key of up to 40 bytes in a buffer of 40 whose bytes after it are zero,
// hashed eight bytes at a time.
std::uint64_t KeyHash(const std::array<char, 40>& key, std::size_t size) {
  // Words are read whole, so a key of 13 bytes takes those at 0 and 8, the second ending in three
  // zero bytes. At 40 bytes the last read ends exactly at the buffer's end.
  std::uint64_t hash = size;
  for (std::size_t at = 0; at < size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + at, sizeof word);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
    // A product's low bits depend only on low bits of its input, and the slot mask takes low bits,
    // so the high half is mixed down into them.
    hash ^= hash >> 32;
  }
  return hash;
}

}  // namespace

void ReportCollector::Counts::Count(const AnswersRecord& run) {
  switch (run.kind) {
    case RunKind::kTest: {
      // The first test run is taken whatever its score: 0 of 10 does not beat the initial 0 of 0,
      // so the best would stay at none asked. Later 9 of 10 replaces 17 of 20, as 17 * 10 < 9 *
      // 20, while an equal share keeps the earlier run.
      if (tests == 0 || RunScore{run.rightCount, run.askedCount}.Beats({bestRight, bestAsked})) {
        bestRight = run.rightCount;
        bestAsked = run.askedCount;
      }
      ++tests;
      lastRight = run.rightCount;
      lastAsked = run.askedCount;
      break;
    }
    case RunKind::kPractice: ++practice; break;
    case RunKind::kAbandoned: ++abandoned; break;
  }
}

void ReportCollector::Counts::Into(int& tests_, int& practice_, int& abandoned_,
                                   std::optional<RunScore>& best, std::optional<RunScore>& last) const {
  tests_ = tests;
  practice_ = practice;
  abandoned_ = abandoned;
  // Without a test run both scores stay empty, which the page shows as a dash.
  if (tests > 0) {
    best = RunScore{bestRight, bestAsked};
    last = RunScore{lastRight, lastAsked};
  }
}

std::size_t ReportCollector::StudentOf(const AnswersRecord& run) {
  // The name folded (accented letters too) without blanks at either end,
  // each code through Cp437Fold, in a buffer rather than a string.
  std::string_view name = StoredName(run);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  static_assert(decltype(run.name)::capacity <= std::tuple_size_v<KeyBuffer>);
  KeyBuffer folded{};
  for (std::size_t i = 0; i < name.size(); ++i)
    folded[i] = static_cast<char>(fold_[static_cast<std::uint8_t>(name[i])]);
  const std::string_view key(folded.data(), name.size());
  if (slots_.empty()) Grow();
  const std::size_t mask = slots_.size() - 1;
  // At least half of the slots are free on entry, so the probe always meets an empty one and the
  // loop ends.
  for (std::size_t at = KeyHash(folded, key.size()) & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot != 0 && keys_[slot - 1].length == key.size() && keys_[slot - 1].bytes == folded) return slot - 1;
    if (slot != 0) continue;
    // A student first seen, by the name as this run holds it.
    const std::size_t student = keys_.size();
    // keys_, studentTallies_ and data_.students grow together, since the student's number indexes
    // all three. The number outlives Grow, which moves slots but not students.
    keys_.push_back({folded, key.size()});
    studentTallies_.emplace_back();
    data_.students.push_back({Shown(StoredName(run)), 0, 0, 0, std::nullopt, std::nullopt, {}, {}});
    slots_[at] = static_cast<std::uint32_t>(student + 1);
    // With 1024 slots the 513th student makes the table grow to 2048.
    if (2 * keys_.size() > slots_.size()) Grow();
    return student;
  }
}

void ReportCollector::Grow() {
  // Doubling from 1024 keeps the size a power of two, which the mask needs. The slots are refilled
  // from keys_, whose entries are distinct, so a free slot is enough and no keys are compared.
  slots_.assign(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t student = 0; student < keys_.size(); ++student) {
    std::size_t at = KeyHash(keys_[student].bytes, keys_[student].length) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(student + 1);
  }
}

// A student's runs of one test in one source: few, looked through in order.
std::size_t ReportCollector::GroupOf(const SourcedRun& sourced, std::size_t student) {
  const std::string_view test = sourced.record.testName.view();
  std::uint32_t last = kNoGroup;
  // Links are indices because groupTallies_ may move as it grows. Origins are compared by address,
  // so the source objects must stay in place while runs are collected.
  for (std::uint32_t group = studentTallies_[student].firstGroup; group != kNoGroup;
       group = groupTallies_[group].next) {
    if (groupTallies_[group].origin == &sourced.origin && groupTallies_[group].test.view() == test)
      return group;
    last = group;
  }
  const auto made = static_cast<std::uint32_t>(groupTallies_.size());
  GroupTally tally;
  tally.origin = &sourced.origin;
  tally.test = CountedString<8>(test);
  groupTallies_.push_back(tally);
  (last == kNoGroup ? studentTallies_[student].firstGroup : groupTallies_[last].next) = made;
  // The row is appended in the same order as the tally is linked, because Finish pairs the two by
  // position. The first finish time is set here, this run being the group's first.
  data_.students[student].groups.push_back({&sourced.origin,
                                            sourced.origin.label,
                                            Shown(test),
                                            std::string(test),
                                            0,
                                            0,
                                            0,
                                            std::nullopt,
                                            std::nullopt,
                                            Shown(sourced.record.finishedText()),
                                            {}});
  return made;
}

// Runs of one test version follow one another: the last one is tried first.
std::size_t ReportCollector::QuizOf(const SourcedRun& sourced) {
  const AnswersRecord& record = sourced.record;
  if (!data_.tests.empty() && std::get<0>(lastQuiz_) == &sourced.origin &&
      std::get<2>(lastQuiz_) == record.testCrc && std::get<1>(lastQuiz_) == record.testName.view())
    return lastQuizAt_;
  std::string test = Shown(record.testName.view());
  // A new key gets the index its row is about to take. The key holds the folder, not the source,
  // so sources with the same folder share a version, labelled by the first.
  auto [section, fresh] =
      quizOf_.try_emplace(std::make_tuple(sourced.origin.folder, test, record.testCrc), data_.tests.size());
  if (fresh) {
    ReportQuiz made;
    made.name = test;
    made.source = sourced.origin.label;
    made.crc = record.testCrc;
    analyses_.emplace_back();
    folders_.push_back(sourced.origin.folder);
    data_.tests.push_back(std::move(made));
    // FindQuiz indexes tests, analyses_ and folders_, so all three must have grown before it is
    // called.
    if (source_.FindsTestsDuringPass()) FindQuiz(section->second);
  }
  lastQuiz_ = {&sourced.origin, std::string(record.testName.view()), record.testCrc};
  lastQuizAt_ = section->second;
  return lastQuizAt_;
}

void ReportCollector::NoteQuiz(const SourcedRun& sourced) {
  if (sourced.record.kind == RunKind::kTest) QuizOf(sourced);
}

void ReportCollector::FindQuiz(std::size_t i) {
  ReportQuiz& test = data_.tests[i];
  test.file = source_.FindQuiz(folders_[i], test.name, test.crc);
  if (test.file) analyses_[i].emplace(test.file->entries);
}

void ReportCollector::FindQuizzes() {
  for (std::size_t i = 0; i < data_.tests.size(); ++i) FindQuiz(i);
}

void ReportCollector::Add(const SourcedRun& sourced, RefusedRuns& refused) {
  const AnswersRecord& run = sourced.record;
  ++data_.runs;

  const std::size_t student = StudentOf(run);
  StudentTally& studentTally = studentTallies_[student];
  studentTally.counts.Count(run);
  studentTally.latest = run.finished;
  // GroupOf may move groupTallies_, so the reference is taken from its result; it adds no student,
  // so studentTally stays valid.
  GroupTally& group = groupTallies_[GroupOf(sourced, student)];
  group.counts.Count(run);
  group.latest = run.finished;

  if (run.kind != RunKind::kTest) return;
  ++data_.testRuns;
  const std::size_t section = QuizOf(sourced);
  ReportQuiz& report = data_.tests[section];
  if (report.file) {
    // A refused run returns before the version's run count, sum and bins, but stays in testRuns
    // and in the student's counts.
    if (std::optional<std::string> why = analyses_[section]->AddRecord(run)) {
      refused.Note(sourced, *why);
      return;
    }
  }
  ++report.runs;
  const double percent = Percent({run.rightCount, run.askedCount});
  report.percentSum += percent;
  // 35 % falls into bin 3; 100 % would give index 10 and is held to the last bin, 9.
  report.bins[std::min<std::size_t>(9, static_cast<std::size_t>(percent / 10))]++;
}

void ReportCollector::Finish() {
  for (std::size_t i = 0; i < data_.students.size(); ++i) {
    ReportStudent& student = data_.students[i];
    const StudentTally& tally = studentTallies_[i];
    tally.counts.Into(student.tests, student.practice, student.abandoned, student.best, student.last);
    student.latest_ = ShownFinish({tally.latest.data(), tally.latest.size()});
    std::size_t at = 0;
    // The linked tallies and the student's group rows are walked in step.
    for (std::uint32_t g = tally.firstGroup; g != kNoGroup; g = groupTallies_[g].next, ++at) {
      ReportGroup& group = student.groups[at];
      groupTallies_[g].counts.Into(group.tests, group.practice, group.abandoned, group.best, group.last);
      group.latest = ShownFinish({groupTallies_[g].latest.data(), groupTallies_[g].latest.size()});
    }
  }
  for (std::size_t i = 0; i < data_.tests.size(); ++i)
    if (analyses_[i]) data_.tests[i].stats = analyses_[i]->Result();
}

}  // namespace quill::tool
