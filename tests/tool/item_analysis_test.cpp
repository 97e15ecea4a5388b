#include "tool/item_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "answers_fixture.h"
#include "tool/logged_runs.h"
#include "tool/quiz_file_io.h"

namespace quill::tool {
namespace {

using quill::testing::AnswersBytes;
using quill::testing::ClassFixture;
using quill::testing::EntryBytes;

constexpr double kNone = -99;  // no discrimination: a score that does not vary

struct Item {
  double facility;
  double discrimination;
  std::array<int, 4> picks;
  std::string flags;
};

struct Case {
  const char* what;
  std::string test;
  std::vector<std::string> keys;  // per run, the keys for entries 1, 2, ...
  double mean;
  double spread;
  double kr20;  // kNone when there is none
  std::vector<Item> items;
};

// Figures worked by hand from the definitions: facility right/asked;
// discrimination the correlation of the item (0/1) with the rest score;
// KR-20 = k/(k-1) (1 - sum pq / variance), variances over the runs.
TEST(ItemAnalysis, FiguresOfSmallClasses) {
  std::vector<std::string> fiveRuns;
  for (const auto& run : ClassFixture::kRuns) fiveRuns.emplace_back(run.keys);
  const Case cases[] = {
      // Totals 3 3 2 2 1: mean 2.2, variance 0.56; sum pq 0.88.
      {"a wrong key: the best students reject it and it discriminates the wrong way",
       ClassFixture::Test('3'),
       fiveRuns,
       2.2,
       std::sqrt(0.56),
       4.0 / 3 * (1 - 0.88 / 0.56),
       {{0.6, 1.0 / 6, {3, 2, 0, 0}, ""},
        {0.4, 0.40825, {3, 0, 0, 2}, ""},
        {0.4, -0.91018, {0, 3, 2, 0}, "neg, key? 2"},
        {0.8, 0.40825, {4, 1, 0, 0}, ""}}},
      // The key put right: totals 4 4 3 1 0, mean 2.4, variance 2.64.
      {"the same runs with the key put right",
       ClassFixture::Test('2'),
       fiveRuns,
       2.4,
       std::sqrt(2.64),
       4.0 / 3 * (1 - 0.88 / 2.64),
       {{0.6, 0.91018, {3, 2, 0, 0}, ""},
        {0.4, 0.64550, {3, 0, 0, 2}, ""},
        {0.6, 0.91018, {0, 3, 2, 0}, ""},
        {0.8, 0.58977, {4, 1, 0, 0}, ""}}},
      // Ten runs, enough to judge the distractors.
      {"everyone right on one, an entry with no key, no spread",
       EntryBytes("easy", {"a", "b", "c", "d"}, "1") + EntryBytes("broken", {"a", "b", "c", "d"}, ""),
       {"12", "13", "14", "12", "13", "14", "12", "13", "14", "12"},
       1,
       0,
       kNone,
       {{1.0, kNone, {10, 0, 0, 0}, "easy, unused 2+3+4"},
        {0.0, kNone, {0, 4, 3, 3}, "no key, hard, unused 1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LoggedRun> runs;
    for (const std::string& keys : c.keys) {
      AnswersLog log =
          DecodeAnswersLog(AnswersBytes("x", "T", "2026-01-01T00:00:00Z", 0, keys), "QUILL.ANS", ".");
      runs.push_back(log.runs.at(0));
    }
    std::vector<const LoggedRun*> pointers;
    for (const LoggedRun& run : runs) pointers.push_back(&run);
    std::vector<QuizEntry> entries = DecodeQuizFile(c.test);
    QuizStats stats = AnalyseQuiz(entries, pointers);

    EXPECT_EQ(stats.runs, static_cast<int>(c.keys.size()));
    EXPECT_NEAR(stats.meanRight, c.mean, 1e-9);
    EXPECT_NEAR(stats.spread, c.spread, 1e-9);
    if (c.kr20 == kNone) {
      EXPECT_FALSE(stats.kr20.has_value());
    } else {
      ASSERT_TRUE(stats.kr20.has_value());
      EXPECT_NEAR(*stats.kr20, c.kr20, 1e-9);
    }
    ASSERT_EQ(stats.items.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      const ItemStats& item = stats.items[i];
      EXPECT_NEAR(item.facility, c.items[i].facility, 1e-9);
      if (c.items[i].discrimination == kNone) {
        EXPECT_FALSE(item.discrimination.has_value());
      } else {
        ASSERT_TRUE(item.discrimination.has_value());
        EXPECT_NEAR(*item.discrimination, c.items[i].discrimination, 1e-4);
      }
      EXPECT_EQ(item.picks, c.items[i].picks);
      EXPECT_EQ(item.flags.Short(), c.items[i].flags);
    }
  }
}

}  // namespace
}  // namespace quill::tool

namespace quill::tool {
namespace {

// "neg" only when clearly negative: below -0.1 and below twice the spread
// that chance alone gives (2 / sqrt(runs)), so the -0.00 and -0.02 of
// random answers are no flag while a wrong key in a small class still is.
TEST(ItemAnalysis, NegativeDiscriminationOnlyWhenClear) {
  struct Case {
    double discrimination;
    int asked;
    bool flagged;
  };
  for (Case c : {Case{-0.004, 300, false}, Case{-0.02, 40, false}, Case{-0.09, 100000, false},
                 Case{-0.11, 100000, true}, Case{-0.3, 25, false}, Case{-0.45, 25, true},
                 Case{-0.91, 5, true}, Case{-0.85, 5, false}, Case{0.5, 100, false}}) {
    SCOPED_TRACE(std::to_string(c.discrimination) + " over " + std::to_string(c.asked));
    EXPECT_EQ(ClearlyNegative(c.discrimination, c.asked), c.flagged);
  }
}

}  // namespace
}  // namespace quill::tool
