/*
 * Turns the counts of a run into fixed-width texts and a rating, and gives zero when no question
 * was asked instead of dividing by it.
 */
#include "quiz/run/scoring.h"

#include <array>

#include "common/number_text.h"

namespace quill {

namespace {
// Texts held in the table, not pointed to, so that it needs no relocation.
struct RatingBand {
  int lowest;
  // Holds 20 characters and the null that ends the string_view.
  char rating[21];
};

// Highest first, because RatingFor takes the first band reached: 85 misses 95 and 90 and stops at
// 80.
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
  // Adding half the divisor rounds to nearest: 2 right of 3 gives (40000 + 3) / 6 = 6667, shown as
  // " 66.67".
  if (askedCount > 0) hundredths = (2 * 10000 * rightCount + askedCount) / (2 * askedCount);
  char text[48];
  char* end = PutDecimal(text, hundredths / 100, 3);
  *end++ = '.';
  end = PutDecimal(end, hundredths % 100, 2, true);
  return CountedString<6>(std::string_view(text, static_cast<std::size_t>(end - text)));
}

int WholePercentage(int rightCount, int askedCount) {
  return askedCount > 0 ? 100 * rightCount / askedCount : 0;
}

CountedString<4> CountText(int count) {
  char text[24];
  char* end = PutDecimal(text, count, 4);
  return CountedString<4>(std::string_view(text, static_cast<std::size_t>(end - text)));
}

CountedString<20> RatingFor(int wholePercentage) {
  for (const RatingBand& band : kRatingBands)
    if (wholePercentage >= band.lowest) return CountedString<20>(std::string_view(band.rating));
  // Reached only by a negative percentage.
  return CountedString<20>(std::string_view(kRatingBands.back().rating));
}

}  // namespace quill
