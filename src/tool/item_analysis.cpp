/*
 * Turns the answers of a test's runs into figures for each question and for the whole test. The
 * constructor takes the keys from the entries and sizes two tables of counts; Add and AddRecord
 * work out one run's total score, then raise runsAt_ at that total and tally_ once for each
 * question counted. Result reads nothing but those tables, so it can be called at any point
 * between runs. AddRecord checks a stored record as it counts it and hands an unsound one to
 * ContradictionOfKeys, which finds the words for the refusal. RefusedRuns gathers such refusals
 * until the caller tells them.
 */
#include "tool/item_analysis.h"

#include <algorithm>
#include <cmath>

#include "quiz/file/quiz_entry.h"
#include "tool/plain_text.h"
#include "tool/printable.h"

namespace quill::tool {
namespace {

// Both bounds are inclusive: 9 right of 10 is flagged easy, 1 right of 10 hard.
constexpr double kAlmostAll = 0.9;
constexpr double kAlmostNone = 0.1;
constexpr double kUpperShare = 0.27;
// With fewer runs some choice is often left unpicked by chance alone.
constexpr int kRunsToJudgeDistractors = 10;

// A variance this small counts as none, so that neither the correlation nor KR-20 divides by zero
// or by what rounding left over.
constexpr double kTiny = 1e-12;

}  // namespace

std::string ItemFlags::Short() const {
  std::string out;
  auto add = [&](const std::string& word) { out += (out.empty() ? "" : ", ") + word; };
  if (noKey) add("no key");
  if (almostAllRight) add("easy");
  if (almostAllWrong) add("hard");
  if (negativeDiscrimination) add("neg");
  if (keyRejectedFor != 0) add("key? " + std::to_string(keyRejectedFor));
  // Choices are joined by a plus, since the comma already parts the flags: 2 and 4 give "unused
  // 2+4".
  if (!unpickedDistractors.empty()) {
    std::string list;
    for (int choice : unpickedDistractors) {
      if (!list.empty()) list += '+';
      list += std::to_string(choice);
    }
    add("unused " + list);
  }
  return out;
}

std::vector<std::string> ItemFlags::Long() const {
  std::vector<std::string> out;
  if (noKey) out.push_back("the answer names no choice, so every key counts as wrong");
  if (almostAllRight) out.push_back("almost everyone got it right");
  if (almostAllWrong) out.push_back("almost everyone got it wrong");
  if (negativeDiscrimination) out.push_back("negative discrimination: weaker students did better on it");
  if (keyRejectedFor != 0)
    out.push_back("the best students chose " + std::to_string(keyRejectedFor) +
                  " over the key: is the key right?");
  if (!unpickedDistractors.empty()) {
    std::string list;
    // The last choice is joined by "and", those before it by commas: 1, 3 and 4 give "choices 1, 3
    // and 4".
    for (std::size_t i = 0; i < unpickedDistractors.size(); ++i) {
      if (i > 0) list += i + 1 == unpickedDistractors.size() ? " and " : ", ";
      list += std::to_string(unpickedDistractors[i]);
    }
    out.push_back(std::string("nobody picked choice") + (unpickedDistractors.size() > 1 ? "s " : " ") + list);
  }
  return out;
}

ItemAnalysis::ItemAnalysis(std::span<const QuizEntry> entries) {
  // Entries past kMaxQuizEntries are ignored, which bounds the tables and the bit masks below. The
  // minimum is needed because first() may not be asked for more than the span holds.
  for (const QuizEntry& entry : entries.first(std::min<std::size_t>(entries.size(), kMaxQuizEntries)))
    keys_.push_back(entry.RightChoice());
  // Slot 0 and the slots past the last entry stay 0, so AddRecord can look up whatever byte a
  // record holds without a range check.
  for (std::size_t e = 0; e < keys_.size(); ++e) keyOfEntry_[e + 1] = static_cast<std::uint8_t>(keys_[e]);
  // Totals run from 0 to the number of questions, both included, hence one slot more than there
  // are keys.
  runsAt_.assign(keys_.size() + 1, 0);
  tally_.assign(keys_.size() * 5 * (keys_.size() + 1), 0);
}

// Takes answers as they come: an entry outside the test is skipped and a repeated one replaces the
// earlier. The answers are held back until the end because tally_ is indexed by the run's total,
// which is not known before the last of them.
void ItemAnalysis::Add(std::span<const AnsweredQuestion> answers) {
  const std::size_t k = keys_.size();
  // The run's answer to each entry asked, the last one where an entry is
  // asked twice.
  std::array<std::uint8_t, AnswersRecord::kMaxQuestions> entry, choice;
  std::uint64_t seen = 0;
  std::size_t count = 0;
  int total = 0;
  for (const AnsweredQuestion& answer : answers) {
    // Entry 0 wraps round to a huge number, so the one comparison below turns away both 0 and
    // entries beyond the test.
    std::size_t i = answer.entry - 1u;
    if (i >= k) continue;
    int chosen = ChoiceOfKey(answer.key);
    // The test for 0 keeps an entry without a key from scoring when the answer names no choice
    // either.
    int score = static_cast<int>(keys_[i] != 0 && chosen == keys_[i]);
    std::uint64_t bit = std::uint64_t{1} << i;
    // The earlier answer's point is taken back before the new one is added below: right first and
    // wrong later makes +1, -1, +0.
    if ((seen & bit) != 0) {
      std::size_t before = 0;
      while (entry[before] != i) ++before;
      total -= static_cast<int>(keys_[i] != 0 && choice[before] == keys_[i]);
      choice[before] = static_cast<std::uint8_t>(chosen);
    } else if (count < entry.size()) {
      seen |= bit;
      entry[count] = static_cast<std::uint8_t>(i);
      choice[count++] = static_cast<std::uint8_t>(chosen);
    }
    total += score;
  }
  // A run with no answer that counts is still a run, with a total of 0.
  ++runsAt_[static_cast<std::size_t>(total)];
  for (std::size_t n = 0; n < count; ++n) ++tally_[At(entry[n], choice[n], total)];
}

namespace {

// n times the sum of squares less the square of the sum: n squared times
// the population variance, exactly.
double Spread(std::int64_t n, std::int64_t sum, std::int64_t squares) {
  // The products are taken in 128 bits so that only the finished difference is rounded. Totals of
  // 1, 2 and 3 give 3 * 14 - 6 * 6 = 6, a variance of 6 / 9.
  __extension__ using Wide = __int128;
  return static_cast<double>(Wide{n} * squares - Wide{sum} * sum);
}

// The runs' scores: how many runs, the sum of their totals and of the
// totals' squares.
struct Totals {
  std::int64_t runs = 0, sum = 0, squares = 0;
};
Totals TotalsOf(std::span<const std::int64_t> runsAt) {
  Totals totals;
  // The index is the score itself: counts of 1, 0 and 2 mean 3 runs, a sum of 4 and squares of 8.
  for (std::size_t t = 0; t < runsAt.size(); ++t) {
    totals.runs += runsAt[t];
    totals.sum += runsAt[t] * static_cast<std::int64_t>(t);
    totals.squares += runsAt[t] * static_cast<std::int64_t>(t * t);
  }
  return totals;
}

// The best group: the top 27 % by score, at least one run, and every run
// tied with the last one taken. Its lowest total and how many runs it has.
struct UpperGroup {
  std::size_t cut = 0;
  std::int64_t runs = 0;
};
UpperGroup UpperGroupOf(std::span<const std::int64_t> runsAt, std::int64_t runs) {
  UpperGroup upper;
  if (runs == 0) return upper;
  // Ten runs make 2.7, rounded to 3; a single run makes 0.27, rounded to 0 and raised to 1.
  auto size = std::max<std::int64_t>(1, std::lround(kUpperShare * static_cast<double>(runs)));
  // Goes down from the highest total and takes all runs of a total at once, which brings in the
  // ties. Of ten runs, with 2 at a total of 9 and 4 at 8, the group wanted is 3, so the cut is 8
  // and the group has 6.
  for (std::size_t t = runsAt.size(); t-- > 0;) {
    upper.runs += runsAt[t];
    if (upper.runs >= size) {
      upper.cut = t;
      break;
    }
  }
  return upper;
}

// What a teacher should look at in a question of these figures, the best
// group having picked its choices `upperPicks` times.
ItemFlags FlagsOf(const ItemStats& item, const std::array<std::int64_t, 4>& upperPicks) {
  ItemFlags flags;
  flags.noKey = item.key == 0;
  // A question nobody was asked has a facility of 0 and would otherwise be flagged hard.
  if (item.asked == 0) return flags;
  flags.almostAllRight = item.facility >= kAlmostAll;
  flags.almostAllWrong = item.facility <= kAlmostNone;
  flags.negativeDiscrimination = item.discrimination && ClearlyNegative(*item.discrimination, item.asked);
  // Below the limit of runs the loop does not start. With a key of 0 all four choices are looked
  // at.
  for (int choice = 1; choice <= 4 && item.asked >= kRunsToJudgeDistractors; ++choice)
    if (choice != item.key && item.picks[static_cast<std::size_t>(choice - 1)] == 0)
      flags.unpickedDistractors.push_back(choice);
  if (item.key != 0) {
    std::int64_t keyPicks = upperPicks[static_cast<std::size_t>(item.key - 1)];
    // Both comparisons are strict: a tie with the key is no flag, and of equal rivals the lowest
    // number stays. Picks of 2, 5, 5 and 1 with key 1 give choice 2.
    for (int choice = 1; choice <= 4; ++choice) {
      std::int64_t picks = upperPicks[static_cast<std::size_t>(choice - 1)];
      if (choice != item.key && picks > keyPicks &&
          (flags.keyRejectedFor == 0 ||
           picks > upperPicks[static_cast<std::size_t>(flags.keyRejectedFor - 1)]))
        flags.keyRejectedFor = choice;
    }
  }
  return flags;
}

}  // namespace

// Each count in the table stands for that many runs alike in choice and total, so the sums are
// weighted by it instead of going over runs.
ItemStats ItemAnalysis::ItemOf(std::size_t question, std::size_t cut) const {
  const std::size_t k = keys_.size();
  ItemStats item;
  item.entry = static_cast<int>(question + 1);
  item.key = keys_[question];
  // The sums of the point-biserial: x is 1 for the key, rest the total less x.
  std::int64_t asked = 0, right = 0, rest = 0, restSquared = 0, rightTimesRest = 0;
  std::array<std::int64_t, 4> upperPicks{};
  for (int c = 0; c <= 4; ++c) {
    const std::int64_t x = item.key != 0 && c == item.key ? 1 : 0;
    for (std::size_t t = 0; t <= k; ++t) {
      const std::int64_t runsHere = tally_[At(question, c, static_cast<int>(t))];
      if (runsHere == 0) continue;
      // The question's own point is taken off the total, or it would be correlated with itself: a
      // total of 7 with this question right leaves 6.
      const std::int64_t r = static_cast<std::int64_t>(t) - x;
      asked += runsHere;
      right += runsHere * x;
      rest += runsHere * r;
      restSquared += runsHere * r * r;
      rightTimesRest += runsHere * x * r;
      // An answer naming no choice counts as asked but as no pick, so the picks can add up to less
      // than asked.
      if (c != 0) {
        item.picks[static_cast<std::size_t>(c - 1)] += static_cast<int>(runsHere);
        if (t >= cut) upperPicks[static_cast<std::size_t>(c - 1)] += runsHere;
      }
    }
  }
  item.asked = static_cast<int>(asked);
  item.right = static_cast<int>(right);
  if (item.asked > 0) item.facility = static_cast<double>(item.right) / item.asked;
  if (asked > 0) {
    double asked2 = static_cast<double>(asked) * static_cast<double>(asked);
    // Since x is 0 or 1 its squares sum to the same as x itself, so right is given twice: 4 right
    // of 10 gives 40 - 16 = 24.
    double spreadX = Spread(asked, right, right);
    double spreadY = Spread(asked, rest, restSquared);
    __extension__ using Wide = __int128;
    // The covariance times asked squared. The same factor is in the root of the two spreads and
    // cancels, so only the comparisons with kTiny divide by it.
    double together = static_cast<double>(Wide{asked} * rightTimesRest - Wide{right} * rest);
    if (spreadX / asked2 > kTiny && spreadY / asked2 > kTiny)
      item.discrimination = together / std::sqrt(spreadX * spreadY);
  }
  item.flags = FlagsOf(item, upperPicks);
  return item;
}

QuizStats ItemAnalysis::Result() const {
  QuizStats stats;
  const std::size_t k = keys_.size();
  const Totals totals = TotalsOf(runsAt_);
  stats.runs = static_cast<int>(totals.runs);
  stats.questions = static_cast<int>(k);
  // Found before the items, as each of them needs the cut to count the best group's picks.
  const UpperGroup upper = UpperGroupOf(runsAt_, totals.runs);
  stats.upperGroup = static_cast<int>(upper.runs);

  double sumPq = 0;
  for (std::size_t i = 0; i < k; ++i) {
    stats.items.push_back(ItemOf(i, upper.cut));
    const double facility = stats.items.back().facility;
    // The variance of one question scored 0 or 1, summed for KR-20.
    sumPq += facility * (1 - facility);
  }

  if (totals.runs > 0) {
    const auto n = static_cast<double>(totals.runs);
    stats.meanRight = static_cast<double>(totals.sum) / n;
    double variance = Spread(totals.runs, totals.sum, totals.squares) / (n * n);
    stats.spread = std::sqrt(variance);
    // Two questions and two runs, one all right and one all wrong, give a sumPq of 0.5 and a
    // variance of 1, so 2 / 1 * (1 - 0.5) = 1.
    if (k >= 2 && totals.runs >= 2 && variance > kTiny)
      stats.kr20 = static_cast<double>(k) / static_cast<double>(k - 1) * (1 - sumPq / variance);
  }
  return stats;
}

// With 25 runs the bound is -2 / 5 = -0.4; from 400 runs on it stays at -0.1.
bool ClearlyNegative(double discrimination, int asked) {
  return asked > 0 && discrimination < -std::max(0.1, 2 / std::sqrt(static_cast<double>(asked)));
}

namespace {

// Why the record contradicts a test of these keys (0 for an entry with no
// key), or none.
std::optional<std::string> ContradictionOfKeys(const AnswersRecord& record, std::span<const int> keys) {
  const std::size_t k = keys.size();
  if (record.askedCount != k)
    return "asks " + std::to_string(record.askedCount) + " questions of a test of " + std::to_string(k);
  std::uint64_t seen = 0;
  int right = 0;
  auto question = [](std::size_t i) { return "question " + std::to_string(i + 1); };
  for (std::size_t i = 0; i < record.askedCount; ++i) {
    const AnsweredQuestion& answer = record.answers[i];
    if (answer.entry < 1 || answer.entry > k)
      return question(i) + " is entry " + std::to_string(answer.entry) + ", beyond the test's " +
             std::to_string(k);
    // The range check above has to come first: entry - 1 is a shift here and an index into the
    // keys below.
    std::uint64_t bit = std::uint64_t{1} << (answer.entry - 1);
    if ((seen & bit) != 0) return question(i) + " asks entry " + std::to_string(answer.entry) + " again";
    seen |= bit;
    int chosen = ChoiceOfKey(answer.key);
    if (chosen == 0) return question(i) + " has key code " + std::to_string(answer.key) + ", not 1 to 4";
    // The choice is 1 to 4 by now, so a key of 0 matches nothing.
    right += chosen == keys[answer.entry - 1u];
  }
  if (right != record.rightCount)
    return "says " + std::to_string(record.rightCount) + " right where its answers give " +
           std::to_string(right);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Contradiction(const AnswersRecord& record, std::span<const QuizEntry> entries) {
  std::vector<int> keys;
  for (const QuizEntry& entry : entries) keys.push_back(entry.RightChoice());
  return ContradictionOfKeys(record, keys);
}

std::optional<std::string> ItemAnalysis::AddRecord(const AnswersRecord& record) {
  // One look at each answer: sound, as the program writes them, it is
  // counted at once; anything else is told by the slow way. No branch for
  // each answer: whether one is unsound (an entry beyond the test, a key
  // code other than 1 to 4, an entry asked twice) is learnt at the end.
  const std::size_t k = keys_.size();
  // Turned away before the loop, which reads exactly k answers.
  if (record.askedCount != k) return ContradictionOfKeys(record, keys_);
  const std::size_t stride = k + 1;
  std::array<std::size_t, AnswersRecord::kMaxQuestions> place;  // each answer's At(), less the total
  std::uint64_t seen = 0;
  bool unsound = false;
  int total = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const std::uint8_t entry = record.answers[i].entry;
    // Entry 0 wraps to the largest value and so fails the check against k, as at Add.
    const std::size_t e = entry - std::size_t{1};
    // Key codes are digit characters; one below '0' wraps to a huge number and fails the check
    // below.
    const std::size_t c = record.answers[i].key - std::size_t{'0'};
    // Subtracting 1 makes a choice of 0 wrap, so one comparison catches both 0 and anything above
    // 4.
    unsound |= (e >= k) | (c - 1 > 3);
    // The mask keeps the shift below 64 for an unsound entry too. The wrong bit it may set does no
    // harm, as unsound already refuses the record.
    seen |= std::uint64_t{1} << (e & 63);
    total += keyOfEntry_[entry] == c;
    place[i] = (e * 5 + c) * stride;
  }
  // Every entry once: k answers of entries below k see all k of them.
  const std::uint64_t all = k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
  // Nothing has been counted up to here, so a refused record leaves both tables as they were.
  if (unsound || seen != all || total != record.rightCount) return ContradictionOfKeys(record, keys_);
  ++runsAt_[static_cast<std::size_t>(total)];
  // The total is the last term of At(), so adding it once to the base completes all the places.
  std::int64_t* const tally = tally_.data() + total;
  for (std::size_t i = 0; i < k; ++i) ++tally[place[i]];
  return std::nullopt;
}

void RefusedRuns::Note(const SourcedRun& run, const std::string& why) {
  // Refusals beyond kTold are counted but their text is not kept, so a bad log cannot make told_
  // grow without end.
  if (++count_ <= kTold)
    told_ += Printable(run.origin.path) + ": record " + std::to_string(run.number) + " contradicts itself (" +
             why + "); it is left out of the analysis\n";
}

void RefusedRuns::Tell(std::ostream& err) const {
  err << told_;
  if (count_ > kTold)
    err << "quilltool: and " << Count(count_ - kTold, "more record", "more records") << " like it\n";
}

// Goes through Add, not AddRecord: a run that contradicts the test is counted as far as its
// answers go and is not refused.
QuizStats AnalyseQuiz(std::span<const QuizEntry> entries, std::span<const LoggedRun* const> runs) {
  ItemAnalysis analysis(entries);
  for (const LoggedRun* run : runs) analysis.Add(run->answers);
  return analysis.Result();
}

}  // namespace quill::tool
