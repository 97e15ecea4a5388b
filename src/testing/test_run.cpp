/*
 * Runs one test from the loaded state to the logged score. RunTest shuffles the order, signs the
 * student in, then shows each entry, waits for a key, judges it and redraws the running score;
 * after the last one it rates the result and appends a record. The counts live in RunTest alone,
 * so leaving by Esc drops them. The sign-in must come before the questions, as it fills the name
 * that the greeting and the record use.
 */
#include "testing/test_run.h"

#include "testing/scoring.h"

namespace quill {

namespace {

// Fixed attributes of the test window, the same on every display.
constexpr std::uint8_t kEntryAttr = 0x0B;
constexpr std::uint8_t kVerdictAttr = 0x74;
constexpr std::uint8_t kRatingAttr = 0x3E;

constexpr int kQuestionColumn = 3;
constexpr int kQuestionRow = 9;
constexpr int kQuestionWidth = 74;
constexpr int kChoiceColumn = 11;
constexpr int kFirstChoiceRow = 11;
constexpr int kChoiceWidth = 25;
constexpr int kVerdictColumn = 25;
constexpr int kVerdictRow = 17;

constexpr int kVerdictMs = 500;
constexpr int kWarningGapMs = 75;
constexpr int kRatingMs = 2000;
}  // namespace

void TestRun::RunTest() {
  if (!state_.testLoaded) {
    messages_.ReportMessage(msg::kNoFileOpened);
    return;
  }
  // An empty test has nothing to ask and no score to log.
  if (state_.entryCount <= 0) {
    messages_.ReportMessage(msg::kNoQuestions);
    return;
  }
  shuffle.ShuffleOrder(state_);
  signIn.SignIn();
  CountedString<25> firstName(FirstWord(state_.studentName));  // cut to 25
  int rightCount = 0;
  int askedCount = 0;

  const ColourScheme& s = screen_.scheme();
  windows_.OpenWindow(kTestWindow);
  screen_.PutAt(4, 6, s.attrText, firstName.view());
  // The text starts where the name ends: a name of 3 letters puts it at column 7.
  screen_.PutAt(4 + static_cast<int>(firstName.length()), 6, s.attrText, ", your score thus far is");
  // Called before the first question, so 0 right out of 0 asked must have a score text too.
  ShowScore(rightCount, askedCount);
  screen_.PutAt(10, 7, s.attrText, "right out of");
  screen_.PutAt(50, 7, s.attrText, "% SCORE:");
  for (int j = 0; j < 4; ++j) {
    // There is no terminating zero here, so the length is passed along below.
    const char label[] = {static_cast<char>('1' + j), '.'};
    screen_.PutAt(8, kFirstChoiceRow + j, s.attrText, std::string_view(label, 2));
  }
  screen_.PutAt(8, 16, s.attrText, "Correct answer is?");

  for (int i = 1; i <= state_.entryCount; ++i) {
    // The order holds entry numbers counted from 1, so number 5 is table index 4.
    const TestEntry& entry = state_.entryTable[static_cast<std::size_t>(state_.questionOrder[i - 1] - 1)];
    ++askedCount;
    ShowEntry(entry);

    std::uint8_t answer = ReadAnswer();
    // Esc ends the test at once: no rating is shown and no record is written, whatever was
    // answered before.
    if (answer == 0) {
      windows_.CloseWindow(kTestWindow);
      return;
    }
    const char keyText[] = {static_cast<char>(answer)};
    // The stored answer is text, so the key code is compared as a string of one character: code
    // 0x32 matches "2".
    if (entry.answer == std::string_view(keyText, 1)) {
      ++rightCount;
      screen_.PutAt(kVerdictColumn, kVerdictRow, kVerdictAttr, "  CORRECT!  ");
    } else {
      messages_.WrongTone();
      screen_.PutAt(kVerdictColumn, kVerdictRow, kVerdictAttr, "   WRONG!   ");
      messages_.WrongTone();
    }
    console_.Pause(kVerdictMs);
    // Twelve blanks, as long as either verdict, wipe it before the next question.
    screen_.PutAt(kVerdictColumn, kVerdictRow, s.attrText, "            ");
    ShowScore(rightCount, askedCount);
  }

  int whole = WholePercentage(rightCount, askedCount);
  CountedString<20> rating = RatingFor(whole);
  windows_.ClearRows(8, 15);
  screen_.PutAt(12, 10, s.attrText, "This score qualifies you as a");
  screen_.PutAt(42, 10, kRatingAttr, rating.view());
  // A score equal to the limit counts as poor too.
  if (whole <= kPoorScoreLimit) {
    messages_.WrongTone();
    console_.Pause(kWarningGapMs);
    messages_.WrongTone();
    messages_.ReportMessage(msg::kPoorScore);
  }
  console_.Pause(kRatingMs);

  ScoreRecord record;
  record.name = state_.studentName;
  record.testName = state_.testBaseName;
  record.kind = CountedString<4>(kTestScoreKind);
  record.score = ScoreText(rightCount, askedCount);
  // The result can be dropped because Append shows its own failures; the window closes either way.
  scoreLog.Append(record);
  windows_.CloseWindow(kTestWindow);
}

void TestRun::ShowEntry(const TestEntry& entry) {
  // Blank the fields first so that nothing of a longer earlier text stays.
  const std::uint8_t text = screen_.scheme().attrText;
  screen_.PutAt(kQuestionColumn, kQuestionRow, text, PadRight("", kQuestionWidth).view());
  for (int j = 0; j < 4; ++j)
    screen_.PutAt(kChoiceColumn, kFirstChoiceRow + j, text, PadRight("", kChoiceWidth).view());

  screen_.PutAt(kQuestionColumn, kQuestionRow, kEntryAttr, entry.question.view());
  for (int j = 0; j < 4; ++j)
    screen_.PutAt(kChoiceColumn, kFirstChoiceRow + j, kEntryAttr,
                  entry.choices[static_cast<std::size_t>(j)].view());
}

std::uint8_t TestRun::ReadAnswer() {
  // Codes come raw, as the keyboard delivers them: an extended key is a 0,
  // ignored, then its scan code, judged like any other code.
  for (;;) {
    std::uint8_t code = console_.ReadKey();
    // The codes '1' to '4' are returned as they are, which leaves 0 free to mean Esc.
    if (code >= '1' && code <= '4') return code;
    if (code == key::kEsc) return 0;
  }
}

void TestRun::ShowScore(int rightCount, int askedCount) {
  const std::uint8_t emphasis = screen_.scheme().attrEmphasis;
  screen_.PutAt(4, 7, emphasis, CountText(rightCount).view());
  screen_.PutAt(23, 7, emphasis, CountText(askedCount).view());
  screen_.PutAt(60, 7, emphasis, ScoreText(rightCount, askedCount).view());
}

}  // namespace quill
