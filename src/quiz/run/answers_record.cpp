/*
 * Turns a run into its 192-byte log record and back. SetFinished makes the time text the record
 * carries; Write lays the fields out at their offsets, and Read takes them back after checking
 * magic and version. Both hold the asked count to fifty, so that their answer loops stay within
 * the pairs the record has room for.
 */
#include "quiz/run/answers_record.h"

#include <algorithm>

#include "common/number_text.h"

namespace quill {

// Each part is clamped so that it keeps its number of digits and the text comes to exactly 20
// characters: a leap second, 60, is written as 59.
void AnswersRecord::SetFinished(const UtcTime& when) {
  // "YYYY-MM-DDTHH:MM:SSZ"
  char text[kFinishedLength + 20];
  char* at = PutDecimal(text, std::clamp(when.date.year, 0, 9999), 4, true);
  *at++ = '-';
  at = PutDecimal(at, std::clamp(when.date.month, 1, 12), 2, true);
  *at++ = '-';
  at = PutDecimal(at, std::clamp(when.date.day, 1, 31), 2, true);
  *at++ = 'T';
  at = PutDecimal(at, std::clamp(when.hour, 0, 23), 2, true);
  *at++ = ':';
  at = PutDecimal(at, std::clamp(when.minute, 0, 59), 2, true);
  *at++ = ':';
  at = PutDecimal(at, std::clamp(when.second, 0, 59), 2, true);
  *at++ = 'Z';
  std::copy_n(text, kFinishedLength, finished.begin());
}

bool AnswersRecord::Read(std::span<const std::uint8_t, kSize> bytes) {
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin() + kMagicOffset) ||
      (bytes[kVersionOffset] != kVersion && bytes[kVersionOffset] != kAbandonedVersion))
    return false;
  kind = static_cast<RunKind>(bytes[kKindOffset]);
  name.Load(bytes.subspan<kNameOffset, decltype(name)::fieldSize>());
  testName.Load(bytes.subspan<kTestNameOffset, decltype(testName)::fieldSize>());
  std::copy_n(bytes.begin() + kFinishedOffset, kFinishedLength, finished.begin());
  testCrc = 0;
  // Least significant byte first: the bytes 78 56 34 12 (hex) give 0x12345678.
  for (std::size_t i = 0; i < 4; ++i)
    testCrc |= static_cast<std::uint32_t>(bytes[kTestCrcOffset + i]) << (8 * i);
  askedCount = std::min<std::uint8_t>(bytes[kAskedOffset], kMaxQuestions);
  // Compared with the asked count already cut, so right cannot exceed asked: stored bytes 60 and
  // 55 give 50 and 50.
  rightCount = std::min(bytes[kRightOffset], askedCount);
  // Clears the pairs an earlier use of this record left past the new count.
  answers = {};
  for (std::size_t i = 0; i < askedCount; ++i)
    answers[i] = {bytes[kAnswersOffset + 2 * i], bytes[kAnswersOffset + 2 * i + 1]};
  return true;
}

void AnswersRecord::Write(std::span<std::uint8_t, kSize> bytes) const {
  // The caller's buffer may hold anything, and unused bytes of the record must be zero.
  std::fill(bytes.begin(), bytes.end(), 0);
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin() + kMagicOffset);
  bytes[kVersionOffset] = kind == RunKind::kAbandoned ? kAbandonedVersion : kVersion;
  bytes[kKindOffset] = static_cast<std::uint8_t>(kind);
  name.Store(bytes.subspan<kNameOffset, decltype(name)::fieldSize>());
  testName.Store(bytes.subspan<kTestNameOffset, decltype(testName)::fieldSize>());
  std::copy(finished.begin(), finished.end(), bytes.begin() + kFinishedOffset);
  for (std::size_t i = 0; i < 4; ++i)
    bytes[kTestCrcOffset + i] = static_cast<std::uint8_t>(testCrc >> (8 * i));
  std::uint8_t asked = std::min<std::uint8_t>(askedCount, kMaxQuestions);
  bytes[kAskedOffset] = asked;
  bytes[kRightOffset] = std::min(rightCount, asked);
  // Only the questions asked are written, so the rest of the record stays zero.
  for (std::size_t i = 0; i < asked; ++i) {
    bytes[kAnswersOffset + 2 * i] = answers[i].entry;
    bytes[kAnswersOffset + 2 * i + 1] = answers[i].key;
  }
}

}  // namespace quill
