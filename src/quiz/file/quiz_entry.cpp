/*
 * Moves a question between its 181-byte file record and its fields; Read and Write use the same
 * offsets and must change together.
 */
#include "quiz/file/quiz_entry.h"

namespace quill {

void QuizEntry::Read(std::span<const std::uint8_t, kSize> bytes) {
  question.Load(bytes.subspan<kQuestionOffset, decltype(question)::fieldSize>());
  // The choices lie 26 bytes apart: the last, j = 3, starts at 75 + 78 = 153 and its 26 bytes end
  // where the answer starts, at 179.
  for (std::size_t j = 0; j < choices.size(); ++j)
    choices[j].Load(bytes.subspan(kChoiceOffset + kChoiceStride * j).first<CountedString<25>::fieldSize>());
  answer.Load(bytes.subspan<kAnswerOffset, decltype(answer)::fieldSize>());
}

void QuizEntry::Write(std::span<std::uint8_t, kSize> bytes) const {
  question.Store(bytes.subspan<kQuestionOffset, decltype(question)::fieldSize>());
  for (std::size_t j = 0; j < choices.size(); ++j)
    choices[j].Store(bytes.subspan(kChoiceOffset + kChoiceStride * j).first<CountedString<25>::fieldSize>());
  answer.Store(bytes.subspan<kAnswerOffset, decltype(answer)::fieldSize>());
}

}  // namespace quill
