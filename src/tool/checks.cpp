/*
 * Judges the raw bytes of a test file or a log and collects the faults as lines of text. The bytes
 * are split into whole units of fixed size; a remainder is named as a torn tail and not looked
 * into. FieldAt reads a text field, keeping the stored length but cutting the text at the field's
 * end, and CheckField tests its length and characters. A fault in one unit does not stop the next
 * from being checked; the units share nothing but the list of problems.
 */
#include "tool/checks.h"

#include <cstdint>

#include "quiz/file/quiz_entry.h"
#include "quiz/run/answers_record.h"
#include "quiz/run/score_record.h"
#include "tool/cp437_text.h"
#include "tool/plain_text.h"
#include "tool/quiz_builder.h"

namespace quill::tool {
namespace {

// A counted-string field read raw: its length byte as stored, and the
// characters that byte claims, cut at the field's end.
struct RawField {
  std::size_t length;
  std::string_view chars;
};
// A stored length of 200 in a field of 25 gives length 200 but at most 25 characters, so the fault
// can be named without reading into the next field. The record must be longer than the offset.
RawField FieldAt(std::string_view record, std::size_t offset, std::size_t capacity) {
  std::size_t length = static_cast<std::uint8_t>(record[offset]);
  return {length, record.substr(offset + 1, std::min(length, capacity))};
}

// Checks one field's length against its bounds, and its text for control
// codes; `what` names the field in the messages.
void CheckField(const RawField& field, std::string_view what, std::size_t least, std::size_t most,
                const std::string& where, std::vector<std::string>& problems) {
  std::string name(what);
  std::size_t before = problems.size();
  if (field.length > most) {
    problems.push_back(where + name + " length " + std::to_string(field.length) + " is beyond its field of " +
                       std::to_string(most));
  } else if (field.length == 0 && least > 0) {
    problems.push_back(where + "empty " + name);
  } else if (field.length < least) {
    // When both bounds are equal one number is shown: a name of length 39 gives "(must be 40)".
    problems.push_back(
        where + name + " length " + std::to_string(field.length) + " (must be " +
        (least == most ? std::to_string(most) : std::to_string(least) + " to " + std::to_string(most)) + ")");
  }
  if (problems.size() != before) return;  // the text itself is not known
  for (std::size_t i = 0; i < field.chars.size(); ++i) {
    auto code = static_cast<std::uint8_t>(field.chars[i]);
    if (!IsTextCode(code)) {
      problems.push_back(where + name + " holds control code " + std::to_string(code) + " at character " +
                         std::to_string(i + 1));
      // The first control code is enough; a damaged field could otherwise give a line for every
      // character.
      break;
    }
  }
}

std::string Shown(std::string_view chars) {
  std::string text = "'";
  text += Utf8FromCp437(chars);
  return text + "'";
}

}  // namespace

std::string TornTail(std::uint64_t size, std::size_t unit, std::string_view what) {
  return "size " + std::to_string(size) + " bytes is not a multiple of " + std::to_string(unit) +
         ": the last " + std::string(what) + " is torn (" + Count(size % unit, "byte", "bytes") + ")";
}

namespace {

// A log of fixed-size records: a torn tail, then each whole record checked
// with its "record N: " prefix.
template <typename CheckOne>
CheckResult CheckRecords(std::string_view bytes, std::size_t size, CheckOne checkOne) {
  CheckResult result;
  // Rounds down, so the loop hands out whole records only and a checker can read at fixed offsets
  // within them.
  result.count = bytes.size() / size;
  if (bytes.size() % size != 0) result.problems.push_back(TornTail(bytes.size(), size, "record"));
  for (std::size_t k = 0; k < result.count; ++k)
    checkOne(bytes.substr(k * size, size), "record " + std::to_string(k + 1) + ": ", result.problems);
  return result;
}

}  // namespace

CheckResult CheckQuizBytes(std::string_view bytes) {
  CheckResult result;
  constexpr std::size_t kSize = QuizEntry::kSize;
  result.count = bytes.size() / kSize;
  if (bytes.size() % kSize != 0) result.problems.push_back(TornTail(bytes.size(), kSize, "entry"));
  // A file shorter than one entry is already reported as torn, so only a file of 0 bytes is said
  // to have no entries.
  if (result.count == 0 && bytes.size() % kSize == 0)
    result.problems.push_back("no entries; a test needs at least one question");
  // Entries beyond the limit are still checked below.
  if (result.count > kMaxQuizEntries)
    result.problems.push_back(Count(result.count, "entry", "entries") + "; a test holds at most " +
                              std::to_string(kMaxQuizEntries));
  for (std::size_t k = 0; k < result.count; ++k) {
    std::string_view entry = bytes.substr(k * kSize, kSize);
    std::string where = "entry " + std::to_string(k + 1) + ": ";
    CheckField(FieldAt(entry, QuizEntry::kQuestionOffset, 74), "question", 1, 74, where, result.problems);
    for (std::size_t j = 0; j < 4; ++j)
      CheckField(FieldAt(entry, QuizEntry::kChoiceOffset + QuizEntry::kChoiceStride * j, 25),
                 "choice " + std::to_string(j + 1), 1, 25, where, result.problems);
    RawField answer = FieldAt(entry, QuizEntry::kAnswerOffset, 1);
    // The length is tested first because at length 0 there is no character to look at, and
    // chars[0] would read past an empty view.
    if (answer.length != 1) {
      result.problems.push_back(where + "answer length " + std::to_string(answer.length) + " (must be 1)");
    } else if (ChoiceOfKey(static_cast<std::uint8_t>(answer.chars[0])) == 0) {
      result.problems.push_back(where + "answer " + Shown(answer.chars) + " is not 1 to 4");
    }
  }
  return result;
}

void CheckScoreRecord(std::string_view record, const std::string& where, std::vector<std::string>& problems) {
  CheckField(FieldAt(record, ScoreRecord::kNameOffset, 40), "name", 40, 40, where, problems);
  CheckField(FieldAt(record, ScoreRecord::kTestNameOffset, 8), "test name", 1, 8, where, problems);
  // Not left to CheckField, since this text must match exactly and not just be free of control
  // codes; it is compared only once its length is right.
  RawField kind = FieldAt(record, ScoreRecord::kKindOffset, 4);
  if (kind.length != kTestScoreKind.size())
    problems.push_back(where + "kind length " + std::to_string(kind.length) + " (must be 4)");
  else if (kind.chars != kTestScoreKind)
    problems.push_back(where + "kind " + Shown(kind.chars) + " (must be " + std::string(kTestScoreKind) +
                       ")");
  CheckField(FieldAt(record, ScoreRecord::kScoreOffset, 6), "score", 6, 6, where, problems);
}

// The version is read before the magic is compared, so the record must reach the version byte even
// when its magic is wrong.
bool IsAnswersRecord(std::string_view record) {
  auto version = static_cast<std::uint8_t>(record[AnswersRecord::kVersionOffset]);
  return record.starts_with(AnswersRecord::kMagic) &&
         (version == AnswersRecord::kVersion || version == AnswersRecord::kAbandonedVersion);
}

void CheckAnswersRecord(std::string_view record, const std::string& where,
                        std::vector<std::string>& problems) {
  if (!IsAnswersRecord(record)) {
    problems.push_back(where + std::string(kNotAnAnswersRecord));
    // Under another magic or version the offsets below may mean something else, so nothing more is
    // read.
    return;
  }
  CheckField(FieldAt(record, AnswersRecord::kNameOffset, 40), "name", 40, 40, where, problems);
  CheckField(FieldAt(record, AnswersRecord::kTestNameOffset, 8), "test name", 1, 8, where, problems);
  auto asked = static_cast<std::uint8_t>(record[AnswersRecord::kAskedOffset]);
  auto right = static_cast<std::uint8_t>(record[AnswersRecord::kRightOffset]);
  if (asked > AnswersRecord::kMaxQuestions)
    problems.push_back(where + std::to_string(asked) + " questions asked (at most 50)");
  if (right > asked) problems.push_back(where + "more right (" + std::to_string(right) + ") than asked");
  // One bit for each entry number, bit 0 for entry 1; numbers up to 50 fit in the 64 bits.
  std::uint64_t seen = 0;
  // The count is cut at the limit so that a damaged count of 200 does not read beyond the answers.
  for (std::size_t i = 0; i < std::min<std::size_t>(asked, AnswersRecord::kMaxQuestions); ++i) {
    // Two bytes a question: the third has its entry at offset 4 of the answers and its key at
    // offset 5.
    auto entry = static_cast<std::uint8_t>(record[AnswersRecord::kAnswersOffset + 2 * i]);
    auto key = static_cast<std::uint8_t>(record[AnswersRecord::kAnswersOffset + 2 * i + 1]);
    // An entry of 0 would make the shift below negative, so the range is tested first.
    if (entry < 1 || entry > AnswersRecord::kMaxQuestions || ChoiceOfKey(key) == 0) {
      problems.push_back(where + "question " + std::to_string(i + 1) + " has entry " + std::to_string(entry) +
                         " and key code " + std::to_string(key));
      break;
    }
    // The program asks each entry once.
    if ((seen >> (entry - 1) & 1) != 0) {
      problems.push_back(where + "question " + std::to_string(i + 1) + " asks entry " +
                         std::to_string(entry) + " again");
      break;
    }
    seen |= std::uint64_t{1} << (entry - 1);
  }
}

CheckResult CheckScoreBytes(std::string_view bytes) {
  return CheckRecords(bytes, ScoreRecord::kSize, CheckScoreRecord);
}

CheckResult CheckAnswersBytes(std::string_view bytes) {
  return CheckRecords(bytes, AnswersRecord::kSize, CheckAnswersRecord);
}

}  // namespace quill::tool
