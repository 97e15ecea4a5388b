#include "tool/report_data.h"

#include <algorithm>

#include "tool/cp437_text.h"
#include "tool/printable.h"

namespace quill::tool {
namespace {

double Percent(const RunScore& score) { return score.asked > 0 ? 100.0 * score.right / score.asked : 0; }

void Count(const AnswersRecord& run, int& tests, int& practice, int& abandoned, std::optional<RunScore>& best,
           std::optional<RunScore>& last) {
  switch (run.kind) {
    case RunKind::kTest: {
      ++tests;
      RunScore score{run.rightCount, run.askedCount};
      if (!best || score.Beats(*best)) best = score;
      last = score;
      break;
    }
    case RunKind::kPractice: ++practice; break;
    case RunKind::kAbandoned: ++abandoned; break;
  }
}

std::string Shown(std::string_view cp437) { return Printable(Utf8FromCp437(cp437)); }

}  // namespace

// Runs of one test version follow one another: the last one is tried first.
std::size_t ReportCollector::TestOf(const SourcedRun& sourced) {
  const AnswersRecord& record = sourced.record;
  if (!data_.tests.empty() && std::get<0>(lastTest_) == &sourced.origin &&
      std::get<2>(lastTest_) == record.testCrc && std::get<1>(lastTest_) == record.testName.view())
    return lastTestAt_;
  std::string test = Shown(record.testName.view());
  auto [section, fresh] =
      testOf_.try_emplace(std::make_tuple(sourced.origin.folder, test, record.testCrc), data_.tests.size());
  if (fresh) {
    ReportTest made;
    made.name = test;
    made.source = sourced.origin.label;
    made.crc = record.testCrc;
    analyses_.emplace_back();
    folders_.push_back(sourced.origin.folder);
    data_.tests.push_back(std::move(made));
  }
  lastTest_ = {&sourced.origin, std::string(record.testName.view()), record.testCrc};
  lastTestAt_ = section->second;
  return lastTestAt_;
}

void ReportCollector::NoteTest(const SourcedRun& sourced) {
  if (sourced.record.kind == RunKind::kTest) TestOf(sourced);
}

void ReportCollector::FindTests() {
  for (std::size_t i = 0; i < data_.tests.size(); ++i) {
    ReportTest& test = data_.tests[i];
    test.file = source_.FindTest(folders_[i], test.name, test.crc);
    if (test.file) analyses_[i].emplace(test.file->entries);
  }
}

void ReportCollector::Add(const SourcedRun& sourced, RefusedRuns& refused) {
  const AnswersRecord& run = sourced.record;
  ++data_.runs;

  // The student, by the name folded (accented letters too), as first seen.
  auto [at, added] = studentOf_.try_emplace(fold_.Key(StoredName(run)), data_.students.size());
  if (added) data_.students.push_back({Shown(StoredName(run)), 0, 0, 0, std::nullopt, std::nullopt, {}, {}});
  ReportStudent& student = data_.students[at->second];
  Count(run, student.tests, student.practice, student.abandoned, student.best, student.last);
  std::string_view test = run.testName.view();
  auto group = std::find_if(student.groups.begin(), student.groups.end(), [&](const ReportGroup& g) {
    return g.origin == &sourced.origin && g.storedTest == test;
  });
  if (group == student.groups.end()) {
    student.groups.push_back({&sourced.origin,
                              sourced.origin.label,
                              Shown(test),
                              std::string(test),
                              0,
                              0,
                              0,
                              std::nullopt,
                              std::nullopt,
                              Shown(run.finishedText()),
                              {}});
    group = student.groups.end() - 1;
  }
  Count(run, group->tests, group->practice, group->abandoned, group->best, group->last);
  std::string_view finished = run.finishedText();
  if (std::all_of(finished.begin(), finished.end(), [](char c) { return c >= 32 && c < 127; }))
    group->latest.assign(finished);  // without a string made for each run
  else
    group->latest = Shown(finished);
  student.latest_ = group->latest;

  if (run.kind != RunKind::kTest) return;
  ++data_.testRuns;
  const std::size_t section = TestOf(sourced);
  ReportTest& report = data_.tests[section];
  if (report.file) {
    if (std::optional<std::string> why = analyses_[section]->AddRecord(run)) {
      refused.Note(sourced, *why);
      return;
    }
  }
  ++report.runs;
  const double percent = Percent({run.rightCount, run.askedCount});
  report.percentSum += percent;
  report.bins[std::min<std::size_t>(9, static_cast<std::size_t>(percent / 10))]++;
}

void ReportCollector::Finish() {
  for (std::size_t i = 0; i < data_.tests.size(); ++i)
    if (analyses_[i]) data_.tests[i].stats = analyses_[i]->Result();
}

}  // namespace quill::tool
