#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "quiz/file/quiz_entry.h"
#include "tool/logged_runs.h"
#include "tool/run_source.h"

namespace quill::tool {

// What a teacher should look at in a question.
struct ItemFlags {
  bool almostAllRight = false;           // facility of 0.9 or more
  bool almostAllWrong = false;           // facility of 0.1 or less
  bool negativeDiscrimination = false;   // clearly negative: see kNegativeDiscrimination
  std::vector<int> unpickedDistractors;  // wrong choices nobody picked in 10 runs or more, 1 to 4
  int keyRejectedFor = 0;                // the choice the best students preferred to the key, or 0
  bool noKey = false;                    // the entry's answer names no choice: every key is wrong

  bool Any() const {
    return almostAllRight || almostAllWrong || negativeDiscrimination || !unpickedDistractors.empty() ||
           keyRejectedFor != 0 || noKey;
  }
  // Short words for a table: "easy", "hard", "neg", "unused 3", "key? 2", "no key".
  std::string Short() const;
  // Sentences for a person, one per flag.
  std::vector<std::string> Long() const;
};

// A discrimination is flagged negative below -0.1 and below -2/sqrt(n), n
// the runs that asked the question: about twice what chance alone gives a
// question that has nothing to do with the rest, so that noise is no flag.
bool ClearlyNegative(double discrimination, int asked);

struct ItemStats {
  int entry = 0;  // 1-based
  int key = 0;    // the right choice, 1 to 4, or 0 when none
  int asked = 0;  // runs that asked it
  int right = 0;
  double facility = 0;  // right / asked
  // The corrected point-biserial: the correlation of the question's score
  // (1 right, 0 wrong) with the score on the rest of the test; none when
  // either does not vary.
  std::optional<double> discrimination;
  std::array<int, 4> picks{};  // how often each choice was picked
  ItemFlags flags;
};

struct QuizStats {
  int runs = 0;
  int questions = 0;
  double meanRight = 0;        // questions right per run
  double spread = 0;           // standard deviation of that, over the runs (population)
  std::optional<double> kr20;  // none for fewer than 2 questions or runs, or no spread
  int upperGroup = 0;          // runs in the best group (27 %, ties included)
  std::vector<ItemStats> items;
};

// Item analysis of a test over its runs, taken one run at a time (each run
// one attempt; every run must be of this version of the test). A run's
// score is counted afresh from the entries and its keys. It keeps counts
// only, never the runs: per question, how many runs of each total score
// took each choice (or none): at most 50 x 5 x 51 counts. They give the
// best group and every sum of the point-biserial, as whole numbers, so
// that the figures do not depend on the order of the runs.
class ItemAnalysis {
 public:
  explicit ItemAnalysis(std::span<const QuizEntry> entries);
  void Add(std::span<const AnsweredQuestion> answers);
  // A test run's record, unless it contradicts the test (see
  // Contradiction): then it is left out and why is told.
  std::optional<std::string> AddRecord(const AnswersRecord& record);
  QuizStats Result() const;

 private:
  std::size_t At(std::size_t question, int choice, int total) const {
    return (question * 5 + static_cast<std::size_t>(choice)) * (keys_.size() + 1) +
           static_cast<std::size_t>(total);
  }
  // The figures of one question; `cut` is the lowest total of the best group.
  ItemStats ItemOf(std::size_t question, std::size_t cut) const;

  std::vector<int> keys_;
  std::array<std::uint8_t, 256> keyOfEntry_{};  // by a record's entry byte: keys_, 0 beyond them
  std::vector<std::int64_t> runsAt_;            // runs by total score
  std::vector<std::int64_t> tally_;             // runs by [question][choice taken, 0 for none][total score]
};

QuizStats AnalyseQuiz(std::span<const QuizEntry> entries, std::span<const LoggedRun* const> runs);

// Why a test run's record cannot be what the program wrote for a run of
// these entries, or none. The program asks every entry once and counts the
// answers equal to the keys, so a record that asks another number of
// questions, an entry beyond the test or the same entry twice, gives a key
// code other than 1 to 4, or another right count, contradicts itself: its
// figures would be nonsense (a reliability above 1, say).
std::optional<std::string> Contradiction(const AnswersRecord& record, std::span<const QuizEntry> entries);

// Test runs left out of an analysis because their records contradict
// themselves, told with the log and the record: the first few, then how
// many more.
class RefusedRuns {
 public:
  void Note(const SourcedRun& run, const std::string& why);
  std::size_t count() const { return count_; }
  void Tell(std::ostream& err) const;

 private:
  static constexpr std::size_t kTold = 20;
  std::size_t count_ = 0;
  std::string told_;
};

}  // namespace quill::tool
