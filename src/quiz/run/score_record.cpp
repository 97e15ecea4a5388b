/*
 * Copies a score record between its counted strings and their fixed places on disk, with the same
 * offsets in both directions.
 */
#include "quiz/run/score_record.h"

namespace quill {

void ScoreRecord::Read(std::span<const std::uint8_t, kSize> bytes) {
  name.Load(bytes.subspan<kNameOffset, decltype(name)::fieldSize>());
  testName.Load(bytes.subspan<kTestNameOffset, decltype(testName)::fieldSize>());
  kind.Load(bytes.subspan<kKindOffset, decltype(kind)::fieldSize>());
  score.Load(bytes.subspan<kScoreOffset, decltype(score)::fieldSize>());
}

void ScoreRecord::Write(std::span<std::uint8_t, kSize> bytes) const {
  // Each field takes its capacity plus one byte, as 41 + 9 = 50, so the four fill the 62 bytes
  // without a gap.
  name.Store(bytes.subspan<kNameOffset, decltype(name)::fieldSize>());
  testName.Store(bytes.subspan<kTestNameOffset, decltype(testName)::fieldSize>());
  kind.Store(bytes.subspan<kKindOffset, decltype(kind)::fieldSize>());
  score.Store(bytes.subspan<kScoreOffset, decltype(score)::fieldSize>());
}

}  // namespace quill
