#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "quiz/file/quiz_entry.h"
#include "tool/checks.h"
#include "tool/quiz_builder.h"
#include "tool/quiz_file_io.h"
#include "tool/source_text.h"

namespace quill::fuzz {

using WriteText = std::function<std::string(std::span<const QuizEntry>)>;
using ReadText = std::function<tool::SourceRead(std::string_view)>;

// What an importer made of a text: a test is made only from a text without
// problems, holds 1 to 50 entries that the tool's check finds whole, and
// comes back byte for byte through the test file and through the format's
// own writer and reader (the tool's export, then import).
inline void CheckImport(std::string_view text, const ReadText& read, const WriteText& write) {
  tool::SourceRead source = read(text);
  for (const auto* list : {&source.problems, &source.notes})
    for (const tool::Problem& problem : *list)
      FUZZ_CHECK(problem.pos.line >= 0 && problem.pos.column >= 0 && !problem.message.empty());
  tool::BuiltQuiz built = tool::BuildQuiz(source.questions);
  if (!source.problems.empty() || !built.problems.empty()) return;

  FUZZ_CHECK(!built.entries.empty() && built.entries.size() <= kMaxQuizEntries);
  const std::string bytes = tool::EncodeQuizFile(built.entries);
  FUZZ_CHECK(bytes.size() == built.entries.size() * QuizEntry::kSize);
  tool::CheckResult check = tool::CheckQuizBytes(bytes);
  FUZZ_CHECK(check.problems.empty() && check.count == built.entries.size());
  FUZZ_CHECK(tool::EncodeQuizFile(tool::DecodeQuizFile(bytes)) == bytes);

  tool::SourceRead again = read(write(built.entries));
  FUZZ_CHECK(again.problems.empty());
  tool::BuiltQuiz rebuilt = tool::BuildQuiz(again.questions);
  FUZZ_CHECK(rebuilt.problems.empty());
  FUZZ_CHECK(tool::EncodeQuizFile(rebuilt.entries) == bytes);
}

}  // namespace quill::fuzz
