#include "tool/item_analysis.h"

#include <algorithm>
#include <cmath>

namespace quill::tool {
namespace {

constexpr double kAlmostAll = 0.9;
constexpr double kAlmostNone = 0.1;
constexpr double kUpperShare = 0.27;
// With fewer runs some choice is often left unpicked by chance alone.
constexpr int kRunsToJudgeDistractors = 10;

// Population standard deviation of paired values and their covariance.
struct Moments {
  double meanX = 0, meanY = 0, varX = 0, varY = 0, cov = 0;
};
Moments MomentsOf(std::span<const double> x, std::span<const double> y) {
  Moments m;
  double n = static_cast<double>(x.size());
  if (x.empty()) return m;
  for (std::size_t i = 0; i < x.size(); ++i) {
    m.meanX += x[i] / n;
    m.meanY += y[i] / n;
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    m.varX += (x[i] - m.meanX) * (x[i] - m.meanX) / n;
    m.varY += (y[i] - m.meanY) * (y[i] - m.meanY) / n;
    m.cov += (x[i] - m.meanX) * (y[i] - m.meanY) / n;
  }
  return m;
}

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
    for (std::size_t i = 0; i < unpickedDistractors.size(); ++i) {
      if (i > 0) list += i + 1 == unpickedDistractors.size() ? " and " : ", ";
      list += std::to_string(unpickedDistractors[i]);
    }
    out.push_back(std::string("nobody picked choice") + (unpickedDistractors.size() > 1 ? "s " : " ") + list);
  }
  return out;
}

TestStats AnalyseTest(std::span<const TestEntry> entries, std::span<const LoggedRun* const> runs) {
  TestStats stats;
  const std::size_t k = entries.size();
  const std::size_t n = runs.size();
  stats.runs = static_cast<int>(n);
  stats.questions = static_cast<int>(k);

  // scores[r][i]: 1 when run r got entry i right; asked[r][i] when it was asked.
  std::vector<std::vector<double>> scores(n, std::vector<double>(k, 0));
  std::vector<std::vector<bool>> asked(n, std::vector<bool>(k, false));
  std::vector<std::vector<int>> chosen(n, std::vector<int>(k, 0));
  std::vector<double> totals(n, 0);
  for (std::size_t r = 0; r < n; ++r) {
    for (const AnsweredQuestion& answer : runs[r]->answers) {
      if (answer.entry < 1 || answer.entry > k) continue;
      std::size_t i = answer.entry - 1u;
      asked[r][i] = true;
      chosen[r][i] = ChoiceOfKey(answer.key);
      int key = KeyOf(entries[i]);
      scores[r][i] = key != 0 && chosen[r][i] == key ? 1 : 0;
    }
    for (std::size_t i = 0; i < k; ++i) totals[r] += scores[r][i];
  }

  // The best group: the top 27 % by score, at least one run, and every run
  // tied with the last one taken.
  std::vector<double> sorted = totals;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  std::vector<bool> upper(n, false);
  if (n > 0) {
    std::size_t size = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kUpperShare * n)));
    double cut = sorted[size - 1];
    for (std::size_t r = 0; r < n; ++r)
      if (totals[r] >= cut) {
        upper[r] = true;
        ++stats.upperGroup;
      }
  }

  double sumPq = 0;
  for (std::size_t i = 0; i < k; ++i) {
    ItemStats item;
    item.entry = static_cast<int>(i + 1);
    item.key = KeyOf(entries[i]);
    std::vector<double> x, rest;
    std::array<int, 4> upperPicks{};
    for (std::size_t r = 0; r < n; ++r) {
      if (!asked[r][i]) continue;
      ++item.asked;
      item.right += static_cast<int>(scores[r][i]);
      if (chosen[r][i] != 0) {
        ++item.picks[static_cast<std::size_t>(chosen[r][i] - 1)];
        if (upper[r]) ++upperPicks[static_cast<std::size_t>(chosen[r][i] - 1)];
      }
      x.push_back(scores[r][i]);
      rest.push_back(totals[r] - scores[r][i]);
    }
    if (item.asked > 0) item.facility = static_cast<double>(item.right) / item.asked;
    Moments m = MomentsOf(x, rest);
    if (m.varX > kTiny && m.varY > kTiny) item.discrimination = m.cov / std::sqrt(m.varX * m.varY);
    sumPq += item.facility * (1 - item.facility);

    ItemFlags& flags = item.flags;
    flags.noKey = item.key == 0;
    if (item.asked > 0) {
      flags.almostAllRight = item.facility >= kAlmostAll;
      flags.almostAllWrong = item.facility <= kAlmostNone;
      flags.negativeDiscrimination = item.discrimination && *item.discrimination < 0;
      for (int choice = 1; choice <= 4 && item.asked >= kRunsToJudgeDistractors; ++choice)
        if (choice != item.key && item.picks[static_cast<std::size_t>(choice - 1)] == 0)
          flags.unpickedDistractors.push_back(choice);
      if (item.key != 0) {
        int keyPicks = upperPicks[static_cast<std::size_t>(item.key - 1)];
        for (int choice = 1; choice <= 4; ++choice) {
          int picks = upperPicks[static_cast<std::size_t>(choice - 1)];
          if (choice != item.key && picks > keyPicks &&
              (flags.keyRejectedFor == 0 ||
               picks > upperPicks[static_cast<std::size_t>(flags.keyRejectedFor - 1)]))
            flags.keyRejectedFor = choice;
        }
      }
    }
    stats.items.push_back(std::move(item));
  }

  Moments total = MomentsOf(totals, totals);
  stats.meanRight = total.meanX;
  stats.spread = std::sqrt(total.varX);
  if (k >= 2 && n >= 2 && total.varX > kTiny)
    stats.kr20 = static_cast<double>(k) / static_cast<double>(k - 1) * (1 - sumPq / total.varX);
  return stats;
}

}  // namespace quill::tool
