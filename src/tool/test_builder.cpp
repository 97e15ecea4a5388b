/*
 * Turns questions read as source text into test entries, gathering faults with their places in the
 * source instead of stopping at the first. BuildTest sends the question and its choices through
 * Fill, which converts them to code page 437, and the answer through ParseAnswer. An entry is kept
 * only when all six texts pass, so once a problem is listed the entries are not the whole test.
 */
#include "tool/test_builder.h"

#include <string>

#include "tool/cp437.h"

namespace quill::tool {
namespace {

std::string ConversionMessage(const Cp437Failure& failure, std::string_view what) {
  using Reason = Cp437Failure::Reason;
  std::string in = " in " + std::string(what);
  switch (failure.reason) {
    case Reason::kBadUtf8: return "bytes that are not UTF-8" + in + "; save the file as UTF-8 text";
    case Reason::kNoSuchCharacter:
      return "character " + DescribeCharacter(failure.character) + in + " is not in code page 437";
    case Reason::kControlCode:
      if (failure.character < 32 || failure.character == 127)
        return "control character " + DescribeCharacter(failure.character) + in + " (text must be one line)";
      return "character " + DescribeCharacter(failure.character) + in +
             " is a code page 437 control code, not allowed in test text";
  }
  return {};
}

// Puts one text into its field, or says why it does not go.
template <std::size_t Capacity>
bool Fill(const SourceText& source, std::string_view what, CountedString<Capacity>& field,
          std::vector<Problem>& problems) {
  // Converted first, because the length limit counts code page bytes: an "é" is two bytes in UTF-8
  // but takes one place in the field. The field is assigned only after every check has passed.
  Cp437Text converted = Cp437FromUtf8(source.text);
  if (converted.failure) {
    problems.push_back({source.At(converted.failure->offset), ConversionMessage(*converted.failure, what)});
    return false;
  }
  if (converted.bytes.empty()) {
    problems.push_back({source.start, std::string(what) + " is empty"});
    return false;
  }
  if (converted.bytes.size() > Capacity) {
    problems.push_back({source.start, std::string(what) + " is " + std::to_string(converted.bytes.size()) +
                                          " characters long; at most " + std::to_string(Capacity) + " fit"});
    return false;
  }
  field.Assign(converted.bytes);
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Gives 1 to 4, or 0 for anything else, so 0 must be tested before the result is used; " b " gives
// 2.
int ParseAnswer(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.size() != 1) return 0;
  char c = text[0];
  if (c >= '1' && c <= '4') return c - '0';
  if (c >= 'A' && c <= 'D') return c - 'A' + 1;
  if (c >= 'a' && c <= 'd') return c - 'a' + 1;
  return 0;
}

BuiltTest BuildTest(std::span<const SourceQuestion> questions) {
  BuiltTest result;
  if (questions.empty()) {
    result.problems.push_back({{}, "no questions found; a test needs at least one"});
    return result;
  }
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const SourceQuestion& source = questions[i];
    // Only the first question past the limit is reported; those after it are not looked at.
    if (i == kMaxTestEntries) {
      result.problems.push_back({source.pos, "question " + std::to_string(i + 1) + ": a test holds at most " +
                                                 std::to_string(kMaxTestEntries) + " questions"});
      break;
    }
    TestEntry entry;
    bool ok = Fill(source.question, "the question", entry.question, result.problems);
    for (std::size_t j = 0; j < entry.choices.size(); ++j) {
      std::string what = "choice " + std::to_string(j + 1);
      // Fill stands left of && so that it runs even when an earlier text has failed; the other way
      // round, faults in later choices would go untold.
      ok = Fill(source.choices[j], what, entry.choices[j], result.problems) && ok;
    }
    int answer = ParseAnswer(source.answer.text);
    if (answer == 0) {
      // An empty text reads "the answer is missing; give 1 to 4 or A to D", an E reads "the answer
      // 'E' is not 1 to 4 or A to D".
      std::string given = source.answer.text.empty() ? "the answer is missing"
                                                     : "the answer '" + source.answer.text + "' is not";
      result.problems.push_back(
          {source.answer.start, given + (source.answer.text.empty() ? "; give" : "") + " 1 to 4 or A to D"});
      ok = false;
    } else {
      // Letters are stored as digits too: "c" becomes "3".
      entry.answer.Assign(std::string(1, static_cast<char>('0' + answer)));
    }
    if (ok) result.entries.push_back(entry);
  }
  return result;
}

}  // namespace quill::tool
