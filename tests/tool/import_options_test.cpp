// The import and export options for the files quiz tools and spreadsheets
// really write: a mixed question bank, keys that pile up on one choice, the
// separators of European spreadsheets, and the logs new-log makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/temp_folder.h"
#include "tool/log_commands.h"
#include "tool/quiz_file_io.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

// What a command leaves behind: its exit code and the text of both streams.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Uses new streams for each call, so a test sees the output of one import alone.
Outcome Imported(const ImportRequest& request) {
  std::ostringstream out, err;
  int code = Import(request, out, err);
  return {code, out.str(), err.str()};
}

// A bank as a quiz tool exports it: categories, feedback, HTML, and
// questions of every kind among the multiple-choice ones.
constexpr std::string_view kBank =
    "// question: 1  name: sky\n"
    "$CATEGORY: $course$/top/Week 1\n"
    "\n"
    "::sky::[html]<p dir\\=\"ltr\" style\\=\"text-align\\: left;\">What colour is the <b>sky</b>?</p>{\n"
    "\t=[moodle]blue#Right!\n"
    "\t~%-33.33333%[moodle]red\n"
    "\t~%-33.33333%[moodle]green\n"
    "\t~%-33.33333%[moodle]yellow\n"
    "}\n"
    "\n"
    "::tf::[html]The sun is a star.{TRUE}\n"
    "\n"
    "::terse::[html]What does 'terse' mean?{\n"
    "\t=brief\n\t~long\n\t~kind\n\t~wet\n"
    "}\n"
    "\n"
    "::essay::[html]Describe your summer.{}\n"
    "\n"
    "::candid::[html]Caf&eacute; talk is <i>candid</i> when it is...{\n"
    "\t=frank\n\t~sweet\n\t~hidden\n\t~tired\n"
    "}\n"
    "\n"
    "::ubiq::[html]<p>What does 'ubiquitous' mean?<br></p>{\n"
    "\t=found everywhere\n\t~very old\n\t~hard to see\n\t~easily broken\n"
    "}\n";

TEST(ImportOptions, AMixedBankGivesItsTestQuestionsOnlyWhenAsked) {
  TempFolder folder;
  folder.Write("bank.gift", kBank);
  ImportRequest request{folder.PathOf("bank.gift"), folder.PathOf("BANK.TST"), std::nullopt, false};
  Outcome refused = Imported(request);
  // The default refuses the whole file if it holds one question of another kind: both faults are
  // told and no quiz is written, not even with the four good questions.
  EXPECT_EQ(refused.code, kExitBadData);
  // A fault of a whole question has no column, so the message gives the file and the line alone.
  EXPECT_NE(refused.err.find("bank.gift:11: a true-false question"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("bank.gift:20: an essay question"), std::string::npos) << refused.err;
  EXPECT_FALSE(folder.Exists("BANK.TST"));

  request.onlyMultipleChoice = true;
  Outcome taken = Imported(request);
  ASSERT_EQ(taken.code, kExitOk) << taken.err;
  EXPECT_EQ(taken.out, folder.PathOf("BANK.TST") + ": 4 questions from " + folder.PathOf("bank.gift") +
                           ", 2 of other kinds skipped\n");
  for (std::string_view note : {
           ":2:1: note: category line ignored",
           ":4:14: note: HTML made plain text: <p>, <b>\n",
           ":5:15: note: feedback (#...) dropped",
           ":6:3: note: weights on wrong answers (%-33.33333%) dropped; a test gives no partial credit\n",
           ":11: note: skipped: a true-false question ({T} or {F})\n",
           ":20: note: skipped: an essay question ({} with nothing in it)\n",
           ":22:17: note: HTML made plain text: &eacute;, <i>\n",
       })
    EXPECT_NE(taken.err.find(folder.PathOf("bank.gift") + std::string(note)), std::string::npos)
        << note << "\n"
        << taken.err;
  // Four questions with the key on choice 1, as GIFT lists it.
  EXPECT_NE(
      taken.err.find(folder.PathOf("BANK.TST") +
                     ": warning: choice 1 is the right answer in 4 of 4 questions; import --shuffle (or "
                     "quilltool shuffle) gives each question its choices in a new order\n"),
      std::string::npos)
      << taken.err;
  // Reads the written file back, to see that the questions left are the right ones in their old
  // order and that é is stored as the single byte 0x82.
  std::vector<QuizEntry> entries = DecodeQuizFile(folder.Read("BANK.TST"));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].question.view(), "What colour is the sky?");
  EXPECT_EQ(entries[2].question.view(), "Caf\x82 talk is candid when it is...");
  EXPECT_EQ(entries[3].question.view(), "What does 'ubiquitous' mean?");

  // Aiken has one kind of question, but quiz tools allow other numbers of
  // choices.
  folder.Write("bank.txt",
               "Three?\nA. a\nB. b\nC. c\nANSWER: A\n\nFour?\nA. a\nB. b\nC. c\nD. d\nANSWER: D\n"
               "Five?\nA. a\nB. b\nC. c\nD. d\nE. e\nANSWER: E\nAlso four?\nA)a\nB)b\nC)c\nD)d\nANSWER: B\n");
  // The last value is onlyMultipleChoice, set by name above. The text also mixes both ways to mark
  // a choice, A. and A), and starts two questions right after an ANSWER line without a blank line
  // between.
  Outcome aiken =
      Imported({folder.PathOf("bank.txt"), folder.PathOf("AIKEN.TST"), std::nullopt, false, true});
  ASSERT_EQ(aiken.code, kExitOk) << aiken.err;
  EXPECT_EQ(aiken.err,
            folder.PathOf("bank.txt") +
                ":1: note: skipped: a multiple-choice question with 3 choices; a test question has "
                "four\n" +
                folder.PathOf("bank.txt") +
                ":13: note: skipped: a multiple-choice question with more than four choices; a test "
                "question has four\n");
  EXPECT_EQ(DecodeQuizFile(folder.Read("AIKEN.TST")).size(), 2u);
}

TEST(ImportOptions, ShuffleInTheSameStepIsTheShuffleCommand) {
  TempFolder folder;
  folder.Write("bank.gift", kBank);
  // The fifth value skips the questions of other kinds; without it this bank would be refused.
  ImportRequest plain{folder.PathOf("bank.gift"), folder.PathOf("A.TST"), std::nullopt, false, true};
  ASSERT_EQ(Imported(plain).code, kExitOk);
  std::ostringstream out, err;
  // B.TST is made in two steps, an import and then a shuffle with seed 7, and is the measure for
  // the import that does both at once.
  ASSERT_EQ(Shuffle({folder.PathOf("A.TST"), folder.PathOf("B.TST"), 7, false}, out, err), kExitOk);

  // A copy, so the two imports differ only in the output file and the shuffling.
  ImportRequest shuffled = plain;
  shuffled.output = folder.PathOf("C.TST");
  shuffled.shuffle = true;
  shuffled.seed = 7;
  Outcome outcome = Imported(shuffled);
  ASSERT_EQ(outcome.code, kExitOk) << outcome.err;
  // The same seed has to give the same bytes on both ways, so a teacher can repeat a shuffled
  // import later with the shuffle command.
  EXPECT_EQ(folder.Read("C.TST"), folder.Read("B.TST"));
  EXPECT_TRUE(outcome.out.ends_with("4 questions from " + folder.PathOf("bank.gift") +
                                    ", 2 of other kinds skipped, choices shuffled with --seed 7\n"))
      << outcome.out;

  // A fresh seed is drawn and told.
  shuffled.output = folder.PathOf("D.TST");
  // With no seed given the number cannot be foreseen, so the check stops just before it. The
  // message tells it so that the same order can be made again.
  shuffled.seed.reset();
  outcome = Imported(shuffled);
  ASSERT_EQ(outcome.code, kExitOk) << outcome.err;
  EXPECT_NE(outcome.out.find(", choices shuffled with --seed "), std::string::npos) << outcome.out;
}

TEST(ImportOptions, CheckWarnsOfKeysOnOneChoice) {
  TempFolder folder;
  // Makes the bytes of one entry with the given key. A quiz file is just its entries one after
  // another, so the cases below join them with +.
  auto entry = [](std::string_view answer) {
    return quill::testing::EntryBytes("Q?", {"a", "b", "c", "d"}, answer);
  };
  struct Case {
    std::string bytes;
    bool warned;
  };
  // A warning needs one choice to be right in more than half of the questions: 3 of 4 is enough, 2
  // of 4 is not, and neither are the 2 of 5 in the last case.
  const Case cases[] = {
      {entry("2") + entry("2") + entry("2") + entry("1"), true},   // 3 of 4
      {entry("2") + entry("2") + entry("1") + entry("3"), false},  // half is not more than half
      {entry("4") + entry("4") + entry("4"), false},               // too few to tell
      {entry("1") + entry("2") + entry("3") + entry("4") + entry("4"), false},
  };
  for (const Case& c : cases) {
    folder.Write("T.TST", c.bytes);
    std::vector<std::string> paths{folder.PathOf("T.TST")};
    std::ostringstream out, err;
    // The warning does not change the exit code, and Check writes it to its normal output, where
    // Import uses the error stream.
    EXPECT_EQ(Check(paths, out, err), kExitOk);
    // This text fits the first case alone, with its choice 2 and 3 of 4. The looser search below
    // it makes sure that the other cases give no warning about some other choice either.
    bool warned =
        out.str().find(paths[0] +
                       ": warning: choice 2 is the right answer in 3 of 4 questions; quilltool "
                       "shuffle gives each question its choices in a new order\n") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << out.str();
    EXPECT_EQ(out.str().find("is the right answer in") != std::string::npos, c.warned) << out.str();
  }
}

TEST(ImportOptions, ExportForEuropeanSpreadsheetsQuotesByItsSeparator) {
  TempFolder folder;
  QuizEntry entry;
  entry.question.Assign("Tom; Jerry, or \"both\"?");
  entry.choices[0].Assign("a;b");
  entry.choices[1].Assign("a,b");
  entry.choices[2].Assign("c");
  // The leading blank has to be quoted in each form, or it would be lost when the file is read
  // back.
  entry.choices[3].Assign(" d");
  entry.answer.Assign("2");
  std::string bytes = EncodeQuizFile(std::span<const QuizEntry>(&entry, 1));
  folder.Write("T.TST", bytes);
  struct Case {
    char separator;
    std::string_view row;
  };
  // A field is quoted for the separator in use and not for others: a;b needs quotes in the first
  // form only and a,b in the last only. The question has quotes of its own, so it is quoted in all
  // three.
  for (Case c : {Case{';', "\"Tom; Jerry, or \"\"both\"\"?\";\"a;b\";a,b;c;\" d\";2\n"},
                 Case{'\t', "\"Tom; Jerry, or \"\"both\"\"?\"\ta;b\ta,b\tc\t\" d\"\t2\n"},
                 Case{',', "\"Tom; Jerry, or \"\"both\"\"?\",a;b,\"a,b\",c,\" d\",2\n"}}) {
    std::ostringstream text, err;
    ASSERT_EQ(Export(folder.PathOf("T.TST"), TextFormat::kCsv, text, err, ExportOptions{false, c.separator}),
              kExitOk)
        << err.str();
    std::string header = "question,choice1,choice2,choice3,choice4,answer\n";
    // No column name holds a comma, so replacing each one changes the separators and nothing else.
    std::replace(header.begin(), header.end(), ',', c.separator);
    EXPECT_EQ(text.str(), header + std::string(c.row));
    // The header tells the import the separator.
    folder.Write("back.csv", text.str());
    // The request names no separator; the import has to find it in the header line.
    Outcome back = Imported({folder.PathOf("back.csv"), folder.PathOf("B.TST"), std::nullopt, true});
    ASSERT_EQ(back.code, kExitOk) << back.err;
    // Equal bytes show that no separator, quote or leading blank was lost on the way out and back.
    EXPECT_EQ(folder.Read("B.TST"), bytes) << c.separator;
  }
}

TEST(ImportOptions, NewLogMakesBothLogsUnlessToldScoresOnly) {
  TempFolder folder;
  std::ostringstream out, err;
  // True asks for the answers log beside the score log.
  ASSERT_EQ(NewLog(folder.path(), true, out, err), kExitOk) << err.str();
  EXPECT_EQ(out.str(), folder.PathOf("QUILL.SCR") + ": empty score log created\n" +
                           folder.PathOf("QUILL.ANS") + ": empty answers log created\n");
  // With both logs there nothing is left to make, so the second call fails and keeps the files as
  // they are.
  EXPECT_EQ(NewLog(folder.path(), true, out, err), kExitBadData);
  EXPECT_NE(err.str().find("an answers log is there already; it is kept"), std::string::npos) << err.str();

  TempFolder scoresOnly;
  // The same two streams are used again and still hold the earlier text, so from here on the files
  // are checked and not the messages.
  ASSERT_EQ(NewLog(scoresOnly.path(), false, out, err), kExitOk) << err.str();
  EXPECT_TRUE(scoresOnly.Exists("QUILL.SCR"));
  EXPECT_FALSE(scoresOnly.Exists("QUILL.ANS"));
  // What needs the answers log and finds none names the command that makes it.
  std::vector<std::string> folders{scoresOnly.path()};
  // A stream of its own, because the check below looks at how the whole error text ends.
  std::ostringstream reportErr;
  EXPECT_EQ(Report(folders, scoresOnly.PathOf("r.html"), out, reportErr, false), kExitBadData);
  EXPECT_TRUE(reportErr.str().ends_with(
      "quilltool: make an empty answers log with quilltool new-log (a score log there is kept)\n"))
      << reportErr.str();
  // A folder with a score log gets its answers log beside it.
  ASSERT_EQ(NewLog(scoresOnly.path(), true, out, err), kExitOk) << err.str();
  EXPECT_TRUE(scoresOnly.Exists("QUILL.ANS"));
}

}  // namespace
}  // namespace quill::tool
