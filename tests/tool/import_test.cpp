/*
 * Runs the import command in-process on small text files and checks its exit code, its messages
 * and the quiz file it writes. A helper writes the input into the test's own folder, builds an
 * ImportRequest, calls Import with string streams and returns what came back. The tests then
 * compare those texts, list the folder, or decode the written file into QuizEntry values and look
 * at single fields. Cases of one test share the folder, and an output that exists is refused
 * unless replacement is asked for, so loops that import with success remove OUT.TST before the
 * next case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "support/joined.h"
#include "support/temp_folder.h"
#include "tool/quiz_file_io.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

constexpr std::string_view kHeader = "question,choice1,choice2,choice3,choice4,answer\n";

// GoogleTest builds a new fixture object for each TEST_F, so files left by one test are not seen
// by the next.
class ImportTest : public ::testing::Test {
 protected:
  struct Outcome {
    int code;
    std::string out;
    std::string err;
  };
  // Both names are relative to the folder. Without a format the extension of the input decides,
  // and with replace false an output that exists is kept and the import fails.
  Outcome ImportFile(std::string_view input, std::string_view output, bool replace = false,
                     std::optional<TextFormat> format = std::nullopt) {
    // The request takes the format before the replace flag, the reverse of this function's
    // parameters.
    ImportRequest request{folder.PathOf(input), folder.PathOf(output), format, replace};
    std::ostringstream out, err;
    int code = Import(request, out, err);
    return {code, out.str(), err.str()};
  }
  // Never asks for replacement, so a second successful call with the same output name fails unless
  // the caller removes the output first.
  Outcome ImportText(std::string_view name, std::string_view text, std::string_view output = "OUT.TST") {
    folder.Write(name, text);
    return ImportFile(name, output);
  }
  std::vector<QuizEntry> Entries(std::string_view name) { return DecodeQuizFile(folder.Read(name)); }
  std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before tests compare them.
    // Capitals sort before small letters: OUT.TST comes before in.csv.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Runs one faulty file per case. An import with a fault must fail as a whole: exit code, message
// and an untouched folder are checked together.
TEST_F(ImportTest, EachFaultIsNamedByLineAndColumnAndNothingIsWritten) {
  std::string header(kHeader);
  std::string fiftyOne = header;
  for (int i = 1; i <= 51; ++i) fiftyOne += quill::testing::Joined({"Q", std::to_string(i), ",a,b,c,d,1\n"});
  struct Case {
    // The extension picks the reader: .csv is read as a table with a header, .txt as questions
    // with lettered choices and an ANSWER: line.
    std::string_view name;
    std::string text;
    std::string expected;  // after "<file>:"
  };
  // Columns count characters from 1, not bytes. In "q,a,b,Ωβ,d,1" the Ω is column 7 and passes,
  // since code page 437 has it; β is column 8, though it is the ninth byte. An opening quote
  // counts too: in "\"a\tb\"" the tab is column 3. A fault of a whole row or file has no column,
  // and the file without questions has no line either, so its expected text begins with the blank.
  const Case cases[] = {
      {"in.csv", header + "What is €?,a,b,c,d,1\n",
       "2:9: character U+20AC '€' in the question is not in code page 437"},
      {"in.csv", header + "q,a,b,Ωβ,d,1\n", "2:8: character U+03B2 'β' in choice 3 is not in code page 437"},
      {"in.csv", header + "\"a\tb\",a,b,c,d,1\n", "2:3: control character U+0009 in the question"},
      {"in.csv", header + "q,a,b,c,\"¶\",1\n",
       "2:10: character U+00B6 '¶' in choice 4 is a code page 437 control code"},
      {"in.csv", header + "caf\xE9,a,b,c,d,1\n", "2:4: bytes that are not UTF-8 in the question"},
      {"in.csv", header + Repeat('x', 75) + ",a,b,c,d,1\n",
       "2:1: the question is 75 characters long; at most 74 fit"},
      {"in.csv", header + "q,a," + Repeat('y', 26) + ",c,d,1\n",
       "2:5: choice 2 is 26 characters long; at most 25 fit"},
      {"in.csv", header + ",a,b,c,d,1\n", "2:1: the question is empty"},
      {"in.csv", header + "q,a,b,\"\",d,1\n", "2:7: choice 3 is empty"},
      {"in.csv", header + "q,a,b,c,d,e,1\n",
       "2: this row has 7 fields; each row needs the question, exactly four choices"},
      {"in.csv", header + "q,a,b,c,1\n", "2: this row has 5 fields"},
      {"in.csv", header + "q,a,b,c,d,5\n", "2:11: the answer '5' is not 1 to 4 or A to D"},
      {"in.csv", header + "q,a,b,c,d,E\n", "2:11: the answer 'E' is not 1 to 4 or A to D"},
      {"in.csv", header + "q,a,b,c,d,\n", "2:11: the answer is missing; give 1 to 4 or A to D"},
      {"in.csv", fiftyOne, "52: question 51: a test holds at most 50 questions"},
      {"in.csv", "q,a,b,c,d,1\n",
       "1: the first row must be the header question,choice1,choice2,choice3,choice4,answer"},
      {"in.csv", header + "\"open,a,b,c,d,1\n", "2:1: the quoted field that starts here is never closed"},
      {"in.csv", header, " no questions found; a test needs at least one"},
      {"in.txt", "Q\nA. a\nB. b\nC. c\nANSWER: A\n",
       "5:1: ANSWER: after only choices A to C; a question needs exactly four"},
      {"in.txt", "Q\nA. a\nB. b\nC. c\nD. d\nE. e\nANSWER: A\n",
       "6:1: choice E: a question has exactly four choices"},
      {"in.txt", "Q\nA. a\nC. c\n", "3:1: choice C where choice B was expected"},
      {"in.txt", "Q\nA. a\nB. b\nC. c\nD. d\nANSWER: F\n", "6:9: the answer 'F' is not 1 to 4 or A to D"},
      {"in.txt", "Q that goes\non\nA. a\n",
       "2:1: expected choice A. after the question (a question must be on one line)"},
      {"in.txt", "Q\nA. a\nB. b\nC. c\nD. d\n", "1: the question has no ANSWER: line after choice D"},
      {"in.txt", "\nQ\nA. a\nB. b\n\nR\n", "2: the question has only choices A and B and no ANSWER: line"},
      {"in.txt", "Q\nA. a\nB. β\nC. c\nD. d\nANSWER: A\n",
       "3:4: character U+03B2 'β' in choice 2 is not in code page 437"},
      {"in.txt", "Q\nA. a\nB.\nC. c\nD. d\nANSWER: A\n", "3:3: choice 2 is empty"},
      {"in.txt", "Q €\nA. a\nB. b\nC. c\nD. " + Repeat('z', 26) + "\nANSWER: A\n",
       "1:3: character U+20AC '€' in the question"},
  };
  for (const Case& c : cases) {
    Outcome outcome = ImportText(c.name, c.text);
    EXPECT_EQ(outcome.code, kExitBadData) << c.expected;
    // Searches instead of comparing the whole text, because some expected texts are only the start
    // of a message and a file may hold a second fault, as the last case does with its 26-letter
    // choice.
    EXPECT_NE(outcome.err.find(folder.PathOf(c.name) + ":" + c.expected), std::string::npos)
        << "expected: " << c.expected << "\n got: " << outcome.err;
    EXPECT_NE(outcome.err.find("OUT.TST was not written"), std::string::npos) << outcome.err;
    EXPECT_FALSE(folder.Exists("OUT.TST")) << c.expected;
    // Only the input may remain. This also catches a temporary file under a name the test could
    // not foresee.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{std::string(c.name)}) << "a temporary file was left";
    // The cases change from in.csv to in.txt, and an input left behind would break the folder
    // listing of the later ones.
    std::filesystem::remove(folder.PathOf(c.name));
  }
}

TEST_F(ImportTest, ReportsEveryFaultOfTheFileInItsOrder) {
  Outcome outcome =
      ImportText("in.csv", std::string(kHeader) + "q,a,b,c,d,9\n" + "ok,a,b,c,d,1\n" + ",a,b,c,d,1\n");
  std::string prefix = folder.PathOf("in.csv");
  EXPECT_EQ(outcome.err, prefix + ":2:11: the answer '9' is not 1 to 4 or A to D\n" + prefix +
                             ":4:1: the question is empty\n" + "quilltool import: 2 problems in " + prefix +
                             "; " + folder.PathOf("OUT.TST") + " was not written\n");
}

TEST_F(ImportTest, FiveFaultsAreFiveLinesAndALongListIsCut) {
  Outcome five = ImportText("in.csv", std::string(kHeader) +
                                          "q,a,b,c,d,9\n"
                                          "ok,a,b,c,d,1\n"
                                          ",a,b,c,d,1\n"
                                          "q,a,\u20AC,c,d,1\n"
                                          "q,a,b,c,d\n"
                                          "q,a,b,c," +
                                          Repeat('z', 26) + ",2\n");
  std::string prefix = folder.PathOf("in.csv");
  // Five faults are under the listing limit, so there is no "and ... more" line. The row with five
  // fields is reported without a column, because the fault belongs to the row and not to one
  // field.
  EXPECT_EQ(five.err,
            prefix + ":2:11: the answer '9' is not 1 to 4 or A to D\n" + prefix +
                ":4:1: the question is empty\n" + prefix +
                ":5:5: character U+20AC '\u20AC' in choice 2 is not in code page 437\n" + prefix +
                ":6: this row has 5 fields; each row needs the question, exactly four choices and the "
                "answer (6 fields, as in the header)\n" +
                prefix + ":7:9: choice 4 is 26 characters long; at most 25 fit\n" +
                "quilltool import: 5 problems in " + prefix + "; " + folder.PathOf("OUT.TST") +
                " was not written\n");

  std::string many(kHeader);
  // Seven rows over the limit, each with one fault, the answer x.
  for (std::size_t i = 0; i < kMaxListedProblems + 7; ++i) many += "q,a,b,c,d,x\n";
  Outcome cut = ImportText("in.csv", many);
  // The listed faults, one line for the rest and one for the summary: with a limit of 20 that is
  // 22 lines. The cast keeps the comparison between signed types, as std::count returns one.
  EXPECT_EQ(std::count(cut.err.begin(), cut.err.end(), '\n'), static_cast<long>(kMaxListedProblems + 2));
  // The 27 is written out, 20 listed and 7 more, so a change of kMaxListedProblems needs this text
  // changed as well. The summary counts the unlisted faults too.
  EXPECT_NE(cut.err.find(prefix + ": and 7 more\nquilltool import: 27 problems in"), std::string::npos)
      << cut.err;
}

// Covers input that is accepted with or without a note, next to close neighbours that must still
// be refused, so that leniency does not spread to cases where the meaning is unclear.
TEST_F(ImportTest, ForgivesWhatLosesNothingWithANote) {
  struct Case {
    std::string_view what;
    std::string_view name;
    std::string text;
    std::string_view report;  // the one line after "<file>:", a note or a fault; empty for none
    std::string_view question;
    std::string_view choice2;
    char answer;  // 0 when the import fails
  };
  std::string row = "q,a,b,c,d,1\n";
  // Curly quotes become plain ones only after the fields are split: they stay in the question as
  // text and do not quote the cell. A note about replaced characters gives the place of the first,
  // column 9 for the dash in "q,a,well–known…". An answer is tried as a number or letter before it
  // is tried as a choice's text, so with the choices D, C, B, A the answer A means choice 1, not
  // the fourth. Two tabs in a row enclose an empty cell and are not taken as one separator.
  const Case cases[] = {
      {"header names in any case, with spaces or underscores", "in.csv",
       "Question, Choice 1,CHOICE_2,choice 3,Choice4,ANSWER\n" + row, "", "q", "b", '1'},
      {"columns in another order", "in.csv", "answer,choice1,choice2,choice3,choice4,question\n2,a,b,c,d,q\n",
       "", "q", "b", '2'},
      {"an extra column", "in.csv",
       "question,choice1,choice2,choice3,choice4,answer,notes\nq,a,b,c,d,1,easy\n",
       "1:49: note: the column 'notes' is not part of a test; ignored", "q", "b", '1'},
      {"curly quotes", "in.csv", std::string(kHeader) + "\u201CWhat\u2019s it?\u201D,a,b,c,d,1\n",
       "2:1: note: typographic characters replaced: \u201C by \", \u2019 by '", "\"What's it?\"", "b", '1'},
      {"dashes and the ellipsis", "in.csv", std::string(kHeader) + "q,a,well\u2013known\u2026,c,d,1\n",
       "2:9: note: typographic characters replaced: \u2013 by -, \u2026 by ...", "q", "well-known...", '1'},
      {"a no-break space", "in.csv", std::string(kHeader) + "q,a,b\u00A0c,c,d,1\n",
       "2:6: note: typographic characters replaced: U+00A0 by a space", "q", "b c", '1'},
      {"a line break in a cell", "in.csv",
       std::string(kHeader) + "\"What does\r\n  'terse' mean?\",a,b,c,d,1\n",
       "2:1: note: a line break in the question became a space", "What does 'terse' mean?", "b", '1'},
      {"tabs in the header", "in.csv",
       "question\tchoice1\tchoice2\tchoice3\tchoice4\tanswer\nq\ta\tb, c\tc\td\t1\n", "", "q", "b, c", '1'},
      {"the .tsv extension; an empty cell stays one", "in.tsv",
       "question\tchoice1\tchoice2\tchoice3\tchoice4\tanswer\nq\ta\t\t\"b\"\tc\tB\n",
       "2:5: choice 2 is empty", "", "", 0},
      {"the answer as a choice's text", "in.csv", std::string(kHeader) + "q,brief,long,kind,wet, kind \n",
       "2:24: note: the answer 'kind' is the text of choice 3; taken as 3", "q", "long", '3'},
      {"the text of two choices", "in.csv", std::string(kHeader) + "q,x,y,y,z,y\n",
       "2:11: the answer 'y' is the text of more than one choice, so it is not 1 to 4 or A to D", "", "", 0},
      {"a letter is a letter", "in.csv", std::string(kHeader) + "q,D,C,B,A,A\n", "", "q", "C", '1'},
      {"no plain form", "in.csv", std::string(kHeader) + "q,a,b\u2122,c,d,1\n",
       "2:6: character U+2122 '\u2122' in choice 2 is not in code page 437", "", "", 0},
      {"a missing column", "in.csv", "question,choice1,choice 2,choice3,choice4\nq,a,b,c,d\n",
       "1: the header has no column answer; the first row must be the header", "", "", 0},
      {"a column twice", "in.csv", "question,choice1,choice2,choice3,choice4,answer,Choice 1\n" + row,
       "1:49: the column choice1 is named twice in the header", "", "", 0},
  };
  for (const Case& c : cases) {
    Outcome outcome = ImportText(c.name, c.text);
    std::string prefix = folder.PathOf(c.name) + ":";
    if (c.report.empty()) {
      EXPECT_EQ(outcome.err, "") << c.what;
    } else {
      EXPECT_TRUE(outcome.err.starts_with(prefix + std::string(c.report))) << c.what << "\n" << outcome.err;
      // A success with a note prints that line alone; a failure prints the fault and the closing
      // summary, hence 2.
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), c.answer ? 1 : 2) << outcome.err;
    }
    if (c.answer == 0) {
      EXPECT_EQ(outcome.code, kExitBadData) << c.what;
      EXPECT_FALSE(folder.Exists("OUT.TST")) << c.what;
      // A failed import leaves no file to decode or remove.
      continue;
    }
    ASSERT_EQ(outcome.code, kExitOk) << c.what << "\n" << outcome.err;
    std::vector<QuizEntry> entries = Entries("OUT.TST");
    // Must stop here on a mismatch, since the lines below index entry 0.
    ASSERT_EQ(entries.size(), 1u) << c.what;
    EXPECT_EQ(entries[0].question.view(), c.question) << c.what;
    EXPECT_EQ(entries[0].choices[1].view(), c.choice2) << c.what;
    EXPECT_EQ(entries[0].answer.view(), std::string(1, c.answer)) << c.what;
    // The next case imports to the same name without replacement and would be refused.
    std::filesystem::remove(folder.PathOf("OUT.TST"));
  }
}

TEST_F(ImportTest, TakesCsvTheWaySpreadsheetsWriteIt) {
  // The longest question and choice that fit; one character more of either is a fault.
  std::string q74 = Repeat('q', 74), c25 = Repeat('c', 25);
  struct Case {
    std::string_view what;
    std::string text;
  };
  // Three spellings of the same two questions, so one set of checks serves them all. The byte
  // order mark has to be dropped before the header is matched, the row of bare commas and the
  // empty line must not count as questions, and a last row without a line break still counts.
  const Case cases[] = {
      {"CRLF, byte order mark, capitals in the header, letters as answers, blank rows",
       "\xEF\xBB\xBFQuestion,Choice1,CHOICE2,choice3,choice4,Answer\r\n"
       "What does 'terse' mean?,Brief,Long,Kind,Wet,a\r\n,,,,,\r\n\r\nSecond?,w,x,y,z,D\r\n"},
      {"semicolons",
       "question;choice1;choice2;choice3;choice4;answer\n"
       "What does 'terse' mean?;Brief;Long;Kind;Wet;1\nSecond?;w;x;y;z;4\n"},
      {"quoting and blanks", std::string(kHeader) +
                                 "  \"What does 'terse' mean?\" , Brief ,Long,Kind,\"Wet\",  1\n"
                                 "Second?,w,x,y,z,4"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ImportText("in.csv", c.text).code, kExitOk) << c.what;
    std::vector<QuizEntry> entries = Entries("OUT.TST");
    ASSERT_EQ(entries.size(), 2u) << c.what;
    EXPECT_EQ(entries[0].question, std::string_view("What does 'terse' mean?")) << c.what;
    EXPECT_EQ(entries[0].choices[0], std::string_view("Brief")) << c.what;
    EXPECT_EQ(entries[0].choices[3], std::string_view("Wet")) << c.what;
    EXPECT_EQ(entries[0].answer, std::string_view("1")) << c.what;
    EXPECT_EQ(entries[1].answer, std::string_view("4")) << c.what;
    std::filesystem::remove(folder.PathOf("OUT.TST"));
  }

  // Doubled quotes inside a quoted field stand for one quote, and the comma there does not split
  // the field. The last choice ends in a plain e and a combining accent, which must be joined into
  // one letter before code page 437 can hold it.
  Outcome full = ImportText(
      "in.csv", std::string(kHeader) + "\"" + q74 + "\",\"say \"\"hi\"\", ok\"," + c25 + ",ñ,cafe\u0301,3\n");
  ASSERT_EQ(full.code, kExitOk) << full.err;
  EXPECT_EQ(full.out, folder.PathOf("OUT.TST") + ": 1 question from " + folder.PathOf("in.csv") + "\n");
  std::string bytes = folder.Read("OUT.TST");
  // One question makes a file of exactly one fixed-size entry, with no header or trailer around
  // it.
  ASSERT_EQ(bytes.size(), QuizEntry::kSize);
  std::vector<QuizEntry> entries = Entries("OUT.TST");
  EXPECT_EQ(entries[0].question.length(), 74u);
  EXPECT_EQ(entries[0].choices[0], std::string_view("say \"hi\", ok"));
  EXPECT_EQ(entries[0].choices[1].length(), 25u);
  // ñ is the single byte A4 in code page 437, and the é joined from two characters is 82.
  EXPECT_EQ(entries[0].choices[2], std::string_view("\xA4"));
  EXPECT_EQ(entries[0].choices[3], std::string_view("caf\x82"));
  // The answer is stored as a length byte, 1, and then the digit as a character, not as the number
  // 3.
  EXPECT_EQ(bytes[QuizEntry::kAnswerOffset], 1);
  EXPECT_EQ(bytes[QuizEntry::kAnswerOffset + 1], '3');
}

TEST_F(ImportTest, TakesAikenWithEitherMarkAnyCaseAndCrlf) {
  // The second question follows the first ANSWER: line with no blank line between, so that line
  // alone ends a question. Marks may be small letters, indented, or written with a dot or a
  // bracket, and the answer may be a letter or a number.
  ASSERT_EQ(
      ImportText(
          "in.aiken",
          "Q one\r\nA) a\r\nB) b\r\nC) c\r\nD) d\r\nanswer : c\r\nQ two\r\n  a. w\r\nb. x\r\nc. y\r\nd. z\r\n"
          "ANSWER: 2\r\n\r\n\r\n"
          "Q three, marks with no space after them\r\nA)Correct\r\nB.Wrong\r\nC)x.y\r\nD.B. King\r\nANSWER: "
          "A\r\n")
          .code,
      kExitOk);
  std::vector<QuizEntry> entries = Entries("OUT.TST");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].choices[0], std::string_view("Correct"));
  EXPECT_EQ(entries[2].choices[1], std::string_view("Wrong"));
  // Only the first letter and its dot are the mark; "D.B. King" keeps the rest, including what
  // looks like another mark.
  EXPECT_EQ(entries[2].choices[3], std::string_view("B. King"));
  EXPECT_EQ(entries[0].question, std::string_view("Q one"));
  EXPECT_EQ(entries[0].choices[3], std::string_view("d"));
  EXPECT_EQ(entries[0].answer, std::string_view("3"));
  EXPECT_EQ(entries[1].choices[0], std::string_view("w"));
  EXPECT_EQ(entries[1].answer, std::string_view("2"));
}

TEST_F(ImportTest, OutputNameMustBeOneTheProgramCanOpen) {
  folder.Write("in.csv", std::string(kHeader) + "q,a,b,c,d,1\n");
  // The names fail by a wrong extension, a stem of nine letters, a hyphen, an empty stem, a blank
  // and a missing extension.
  for (std::string_view bad : {"ENGLISH.TXT", "TOOLONGNM.TST", "EN-1.TST", ".TST", "A B.TST", "ENGLISH"}) {
    Outcome outcome = ImportFile("in.csv", bad);
    EXPECT_EQ(outcome.code, kExitBadUsage) << bad;
    EXPECT_NE(outcome.err.find("the program cannot open a test named"), std::string::npos) << outcome.err;
  }
  std::filesystem::create_directory(folder.PathOf("class"));
  // The name rule applies to the last part of the path, and small letters pass.
  EXPECT_EQ(ImportFile("in.csv", "class/week1.tst").code, kExitOk);
  EXPECT_EQ(Entries("class/week1.tst").size(), 1u);
  // The name itself is good but its folder does not exist, so this is a data error and not a usage
  // error.
  EXPECT_EQ(ImportFile("in.csv", "gone/WEEK1.TST").code, kExitBadData);

  folder.Write("in.dat", "whatever");
  Outcome unknown = ImportFile("in.dat", "OUT.TST");
  // An unknown extension is refused as wrong usage, whatever the file holds.
  EXPECT_EQ(unknown.code, kExitBadUsage);
  EXPECT_NE(unknown.err.find("give --format csv, tsv, aiken or gift"), std::string::npos);
  folder.Write("in.dat", std::string(kHeader) + "q,a,b,c,d,1\n");
  // A format given by the caller stands in for the extension. The refused import above wrote
  // nothing, so no replacement is needed.
  EXPECT_EQ(ImportFile("in.dat", "OUT.TST", false, TextFormat::kCsv).code, kExitOk);
}

TEST_F(ImportTest, AnExistingTestIsKeptUnlessForced) {
  folder.Write("in.csv", std::string(kHeader) + "new,a,b,c,d,1\n");
  folder.Write("OUT.TST", "old bytes");
  // Sets a mode that a file newly made under the common umask 022 would not have, so the check
  // below can tell whether the old mode was carried over.
  chmod(folder.PathOf("OUT.TST").c_str(), 0664);
  Outcome kept = ImportFile("in.csv", "OUT.TST");
  EXPECT_EQ(kept.code, kExitBadData);
  EXPECT_NE(kept.err.find("already exists and is kept; give --force"), std::string::npos);
  EXPECT_EQ(folder.Read("OUT.TST"), "old bytes");

  EXPECT_EQ(ImportFile("in.csv", "OUT.TST", true).code, kExitOk);
  EXPECT_EQ(Entries("OUT.TST").at(0).question, std::string_view("new"));
  struct stat st;
  ASSERT_EQ(stat(folder.PathOf("OUT.TST").c_str(), &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"OUT.TST", "in.csv"}));

  // The program would not tell out.tst from OUT.TST: neither is made.
  std::filesystem::rename(folder.PathOf("OUT.TST"), folder.PathOf("out.tst"));
  // Permission to replace covers the exact name only, not one that differs in case.
  Outcome other = ImportFile("in.csv", "OUT.TST", true);
  EXPECT_EQ(other.code, kExitBadData);
  EXPECT_NE(other.err.find("out.tst is there already"), std::string::npos) << other.err;
  // Needs a file system that tells case apart; elsewhere out.tst would answer to this name.
  EXPECT_FALSE(folder.Exists("OUT.TST"));
}

TEST_F(ImportTest, AMissingInputIsBadData) {
  Outcome outcome = ImportFile("none.csv", "OUT.TST");
  EXPECT_EQ(outcome.code, kExitBadData);
  // The reason is the system's own error text, and no summary line follows when the input cannot
  // be read at all.
  EXPECT_EQ(outcome.err, folder.PathOf("none.csv") + ": cannot read: No such file or directory\n");
}

}  // namespace
}  // namespace quill::tool
