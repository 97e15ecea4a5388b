#pragma once

#include "common/counted_string.h"

namespace quill {

// The percentage right to the nearest hundredth, an exact half going up,
// with two decimals right-aligned in 6 characters: "  0.00" to "100.00".
// Worked in integers, so every count gives one exact text.
CountedString<6> ScoreText(int rightCount, int askedCount);

// The integer part of 100 x right / asked, which chooses the rating and
// the warning.
int WholePercentage(int rightCount, int askedCount);

// A counter right-aligned in 4 characters.
CountedString<4> CountText(int count);

// The rating of a whole percentage from 0 to 100.
CountedString<20> RatingFor(int wholePercentage);

// A whole percentage at or below this earns the poor-score warning.
inline constexpr int kPoorScoreLimit = 75;

}  // namespace quill
