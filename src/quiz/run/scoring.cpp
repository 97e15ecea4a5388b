#include "quiz/run/scoring.h"

#include <array>
#include <cstdio>

namespace quill {

namespace {
// Texts held in the table, not pointed to, so that it needs no relocation.
struct RatingBand {
  int lowest;
  char rating[21];
};

constexpr std::array<RatingBand, 6> kRatingBands = {{
    {95, " SUPER WORD SCHOLAR."},
    {90, " WORD SCHOLAR."},
    {80, " GOOD WORD SCHOLAR."},
    {70, " SO-SO WORD SCHOLAR."},
    {60, " POOR WORD SCHOLAR."},
    {0, " SHAMEFUL WORD WIMP!"},
}};
}  // namespace

CountedString<6> ScoreText(int rightCount, int askedCount) {
  int hundredths = 0;
  if (askedCount > 0) hundredths = (2 * 10000 * rightCount + askedCount) / (2 * askedCount);
  char text[32];
  std::snprintf(text, sizeof text, "%3d.%02d", hundredths / 100, hundredths % 100);
  return CountedString<6>(std::string_view(text));
}

int WholePercentage(int rightCount, int askedCount) {
  return askedCount > 0 ? 100 * rightCount / askedCount : 0;
}

CountedString<4> CountText(int count) {
  char text[32];
  std::snprintf(text, sizeof text, "%4d", count);
  return CountedString<4>(std::string_view(text));
}

CountedString<20> RatingFor(int wholePercentage) {
  for (const RatingBand& band : kRatingBands)
    if (wholePercentage >= band.lowest) return CountedString<20>(std::string_view(band.rating));
  return CountedString<20>(std::string_view(kRatingBands.back().rating));
}

}  // namespace quill
