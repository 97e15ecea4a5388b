/*
 * Checks GIFT text being read into quiz entries, other kinds of question being refused or skipped,
 * and entries being written back as GIFT. Most tests go through FromGift, which runs the reader
 * and then, if that found no problem, the builder, and gathers the notes of both. Expected places
 * are written as line:column in front of the message, the form Describe gives; column 0 goes with
 * a fault of the question as a whole. The round trip test runs the import and export commands on
 * real files, so it covers the stored bytes as well.
 */
#include "tool/gift.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_folder.h"
#include "tool/quiz_builder.h"
#include "tool/quiz_file_io.h"
#include "tool/teacher_commands.h"

namespace quill::tool {
namespace {

// Entries stay empty when the reader reports a problem, because the builder is not run then.
struct Built {
  std::vector<QuizEntry> entries;
  std::vector<Problem> problems;
  std::vector<Problem> notes;
};

Built FromGift(std::string_view text) {
  SourceRead read = ReadGift(text);
  Built built{{}, read.problems, read.notes};
  // Building starts only from a clean reading, so a problem found by the reader is not followed by
  // others that merely result from it. The reader's notes are kept in either case.
  if (read.problems.empty()) {
    BuiltQuiz test = BuildQuiz(read.questions);
    built.entries = test.entries;
    built.problems = test.problems;
    // The builder's notes go after the reader's, so the list is in order of the steps and not of
    // the lines.
    built.notes.insert(built.notes.end(), test.notes.begin(), test.notes.end());
  }
  return built;
}

// Gives one line per problem, so that a whole list can be compared as one string and an empty list
// is the empty string.
std::string Describe(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& p : problems)
    text += std::to_string(p.pos.line) + ":" + std::to_string(p.pos.column) + " " + p.message + "\n";
  return text;
}

TEST(Gift, TakesTheMultipleChoiceFormInItsWrittenForms) {
  struct Case {
    std::string_view what;
    std::string_view text;
    std::string_view question;
    std::array<std::string_view, 4> choices;
    char answer;
    // How many notes the reader and the builder give together; what is dropped from a valid
    // question is told in a note, not as a problem.
    std::size_t notes;
  };
  const Case cases[] = {
      {"plain",
       "What is 'terse'? {=brief ~long ~kind ~wet}",
       "What is 'terse'?",
       {"brief", "long", "kind", "wet"},
       '1',
       0},
      {"title, comment, answers on lines, right one last",
       "// week 1\n::t1:: What is 'terse'? {\n\t~long\n\t~kind\n\t~wet\n\t=brief\n}\n",
       "What is 'terse'?",
       {"long", "kind", "wet", "brief"},
       '4',
       0},
      {"question over two lines",
       "What does\n  'terse' mean?\n{~a =b ~c ~d}",
       "What does 'terse' mean?",
       {"a", "b", "c", "d"},
       '2',
       0},
      {"escapes",
       "2 \\= 1\\+1 \\{x\\} \\# \\~ a\\:b \\\\? {=\\~ok ~a\\=b ~c\\#d ~\\{e\\}}",
       "2 = 1\\+1 {x} # ~ a:b \\?",
       {"~ok", "a=b", "c#d", "{e}"},
       '1',
       0},
      {"gap", "I {=am ~is ~are ~be} happy.", "I ___?___ happy.", {"am", "is", "are", "be"}, '1', 0},
      {"gap at the start",
       "{~Am =Is ~Are ~Be} it late?",
       "___?___ it late?",
       {"Am", "Is", "Are", "Be"},
       '2',
       0},
      {"format marker, feedback dropped with a note",
       "[plain]Q? {=a#yes ~b#no ~c ~d####well done}",
       "Q?",
       {"a", "b", "c", "d"},
       '1',
       1},
      {"HTML paragraph and entities",
       "::x::[html]<p>Tom &amp; Jerry?</p>{=a ~b ~c ~d}",
       "Tom & Jerry?",
       {"a", "b", "c", "d"},
       '1',
       1},
      {"category line",
       "$CATEGORY: $course$/top/Week 1\n\nQ? {=a ~b ~c ~d}",
       "Q?",
       {"a", "b", "c", "d"},
       '1',
       1},
      {"weights saying no more than = and ~", "Q? {~%0%a =%100%b ~c ~d}", "Q?", {"a", "b", "c", "d"}, '2', 0},
      {"a percent sign that is no weight; no-break spaces at the ends are blanks",
       "Q {=%c ~\\%50%\u00A0 ~c ~\u00A0d}",
       "Q",
       {"%c", "%50%", "c", "d"},
       '1',
       0},
      {"an arrow in a choice", "Q? {=a -> b ~c ~d ~e}", "Q?", {"a -> b", "c", "d", "e"}, '1', 0},
      {"as a quiz tool exports it: rich text, answer formats, penalties",
       "// question: 42  name: sky\n"
       "::sky::[html]<p dir\\=\"ltr\" style\\=\"text-align\\: left;\">What colour is the "
       "<b>sky</b>?<br></p>{\n"
       "\t=[moodle]blue\n\t~%-33.33333%[plain]red\n\t~%-33.33333%green\n\t~%0%yellow\n}\n",
       "What colour is the sky?",
       {"blue", "red", "green", "yellow"},
       '1',
       2},
      {"paragraphs and breaks part the texts with one space, &nbsp; is a space",
       "<p>Tom&nbsp;&amp;&nbsp;Jerry:<o:p></o:p></p>\n<p>&nbsp;</p><p>  <strong>friends</strong>?<br/>Or "
       "not</p> "
       "{=a ~b ~c ~d}",
       "Tom & Jerry: friends? Or not",
       {"a", "b", "c", "d"},
       '1',
       1},
      {"named and numeric references",
       "[html]Caf&eacute;, caf&#233; or caf&#xE9;? {=&lt;a&gt; ~&quot;b&quot; ~&apos;c&apos; ~d}",
       "Caf\x82, caf\x82 or caf\x82?",
       {"<a>", "\"b\"", "'c'", "d"},
       '1',
       1},
      {"answers in a format of their own; [plain] text keeps its tags",
       "[plain]Is <b> bold? {~[plain]<i> =[moodle]brief ~[html]<i>x</i> ~[MARKDOWN]y}",
       "Is <b> bold?",
       {"<i>", "brief", "x", "y"},
       '2',
       1},
      {"what is no tag or reference stays as written",
       "Is a <noun> & 1 < 2 &c.; &nope; &#0;? {=a ~b ~c ~d}",
       "Is a <noun> & 1 < 2 &c.; &nope; &#0;?",
       {"a", "b", "c", "d"},
       '1',
       0},
  };
  for (const Case& c : cases) {
    Built built = FromGift(c.text);
    // These two are ASSERTs because the lines below take the first entry, which must exist.
    ASSERT_EQ(built.problems.size(), 0u) << c.what << "\n" << Describe(built.problems);
    ASSERT_EQ(built.entries.size(), 1u) << c.what;
    const QuizEntry& entry = built.entries[0];
    EXPECT_EQ(entry.question.view(), c.question) << c.what;
    // Choices keep the order in which they are written; nothing is shuffled here.
    for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(entry.choices[j].view(), c.choices[j]) << c.what;
    // The answer is the digit of the place where = stands: ~long ~kind ~wet =brief gives 4.
    EXPECT_EQ(entry.answer.view(), std::string(1, c.answer)) << c.what;
    EXPECT_EQ(built.notes.size(), c.notes) << c.what << "\n" << Describe(built.notes);
  }
}

TEST(Gift, RefusesEveryOtherKindAtTheLineItStarts) {
  struct Case {
    std::string_view text;
    std::string_view expected;  // line:column and the start of the message
  };
  const Case cases[] = {
      {"Q1 {=a ~b ~c ~d}\n\n::tf:: The sun\nis hot. {T}", "3:0 a true-false question"},
      {"Q {TRUE#right}", "1:0 a true-false question"},
      {"\n\nQ {=a =b}", "3:0 a short-answer question"},
      {"Q {\n=a -> 1\n=b -> 2\n=c -> 3\n}", "1:0 a matching question"},
      {"Q {#3:1}", "1:0 a numerical question"},
      {"Write an essay. {}", "1:0 an essay question"},
      {"Just a note for the class.", "1:0 a question with no answers in braces"},
      {"Q {~%50%a ~%50%b ~c ~d}", "1:0 an answer with a weight (%50%)"},
      {"Q {=a ~b ~c}",
       "1:0 a test question has exactly one right answer (=) and three wrong ones (~); this "
       "one has 1 right and 2 wrong"},
      {"Q {=a =b ~c ~d}", "1:0 a test question has exactly one right answer"},
      {"Q {=a ~b ~c ~d ~e}", "1:0 a test question has exactly one right answer"},
      {"A {=a ~b ~c ~d} and {=e ~f ~g ~h}", "1:21 a second set of answers"},
      {"Q {=a ~b\n~c ~d\n\nR {=a ~b ~c ~d}", "1:3 the answers that start here with { are never closed"},
      {"::title Q {=a ~b ~c ~d}", "1:1 the title that starts here with :: is never closed"},
      {"Q {x =a ~b ~c ~d}", "1:4 text before the first answer"},
      {"<p>Q <img src=\"a.png\"></p> {=a ~b ~c ~d}",
       "1:6 HTML tag <img src=\"a.png\"> in the question cannot be shown as text"},
      {"[html]Q {=<ul><li>a</li></ul> ~b ~c ~d}", "1:11 HTML tag <ul> in choice 1"},
      {"Solve $$x^2 = 4$$ {=2 ~3 ~4 ~5}", "1:7 TeX math ($$...) in the question"},
  };
  for (const Case& c : cases) {
    Built built = FromGift(c.text);
    // One faulty question is enough to leave no entries, and each case must give exactly one
    // problem, so a fault may not set off others.
    EXPECT_TRUE(built.entries.empty()) << c.text;
    ASSERT_EQ(built.problems.size(), 1u) << c.text << "\n" << Describe(built.problems);
    EXPECT_TRUE(Describe(built.problems).starts_with(c.expected)) << c.text << "\n"
                                                                  << Describe(built.problems);
  }
}

TEST(Gift, EveryFaultyQuestionOfAFileIsReported) {
  Built built = FromGift("A {T}\n\nB {=a ~b ~c ~d}\n\nC {}\n\nD {=a ~b ~c ~d}\n\nE {=x}\n");
  EXPECT_EQ(Describe(built.problems).substr(0, 3), "1:0");
  ASSERT_EQ(built.problems.size(), 3u) << Describe(built.problems);
  EXPECT_EQ(built.problems[1].pos.line, 5);
  EXPECT_EQ(built.problems[2].pos.line, 9);
}

TEST(Gift, EveryFaultOfOneQuestionIsReported) {
  Built built = FromGift("<p>See <img src=x></p> {~%50%a ~%50%b ~<table>c ~d}");
  // The weight comes first as a fault of the whole question, then the texts in their order. Two
  // answers have a weight but give one fault, which names the first. The columns count from the
  // start of the line: <img is at 8 and <table>, after the tilde of the third answer, at 40.
  EXPECT_EQ(Describe(built.problems),
            "1:0 an answer with a weight (%50%) belongs to a question with several right answers, not a "
            "multiple-choice test question\n"
            "1:8 HTML tag <img src=x> in the question cannot be shown as text; a test shows plain text only\n"
            "1:40 HTML tag <table> in choice 3 cannot be shown as text; a test shows plain text only\n");
  // Several of one kind in a text are one fault.
  built = FromGift("Q {=a ~<audio src\\=x> ~<video> ~<table><tr><td>d</td></tr></table>}");
  // Choices 2, 3 and 4 give one fault each; the table with its row and cell counts once.
  EXPECT_EQ(built.problems.size(), 3u) << Describe(built.problems);
}

TEST(Gift, AQuestionBankGivesItsTestQuestionsWhenTheOthersAreSkipped) {
  constexpr std::string_view kBank =
      "$CATEGORY: $course$/Week 1\n\n"
      "::tf:: The sun is hot. {T}\n\n"
      "::mc1:: What does 'terse' mean? {=brief ~long ~kind ~wet}\n\n"
      "::sa:: Two plus two? {=four =4}\n\n"
      "::match:: Match {=cat -> chat =dog -> chien =cow -> vache}\n\n"
      "::num:: How many? {#4:1}\n\n"
      "::essay:: Write about summer. {}\n\n"
      "::multi:: Which are fruit? {~%50%apple ~%50%pear ~%-100%stone ~%-100%brick}\n\n"
      "::five:: Pick one. {=a ~b ~c ~d ~e}\n\n"
      "Just a note for the class.\n\n"
      "::mc2:: I {~is =am ~are ~be} happy.\n";
  // With kSkip a question of another kind becomes a note and the reading goes on, where the
  // default makes the same question a problem.
  SourceRead read = ReadGift(kBank, OtherKinds::kSkip);
  EXPECT_EQ(Describe(read.problems), "");
  // Of the ten questions only mc1 and mc2 have one right and three wrong answers; the eight others
  // each leave a note below.
  ASSERT_EQ(read.questions.size(), 2u);
  EXPECT_EQ(read.questions[1].question.text, "I ___?___ happy.");
  EXPECT_EQ(Describe(read.notes),
            "1:1 category line ignored; a test has none\n"
            "3:0 skipped: a true-false question ({T} or {F})\n"
            "7:0 skipped: a short-answer question (only = answers)\n"
            "9:0 skipped: a matching question (->)\n"
            "11:0 skipped: a numerical question ({#...})\n"
            "13:0 skipped: an essay question ({} with nothing in it)\n"
            "15:0 skipped: a question with several right answers (an answer with a weight of %50%)\n"
            "17:0 skipped: a multiple-choice question with 1 right and 4 wrong answers\n"
            "19:0 skipped: a description (no answers in braces)\n");
  // Without skipping, each is a fault, and what is no other kind stays one.
  EXPECT_EQ(ReadGift(kBank).problems.size(), 8u);
  EXPECT_EQ(Describe(ReadGift("Q {x =a ~b ~c ~d}", OtherKinds::kSkip).problems).substr(0, 4), "1:4 ");
}

TEST(Gift, ComesBackAsItWasWritten) {
  // As the export writes it: GIFT -> TST -> GIFT gives the same text.
  constexpr std::string_view kGift =
      "What does 'terse' mean? {\n=brief\n~long\n~kind\n~wet\n}\n"
      "\n"
      "I {~is =am ~are ~be} happy.\n"
      "\n"
      "\\{braces\\}, \\= \\~ \\# a\\:b and \\\\ {\n~x\\=y\n~\\{z\\}\n~\\%50% off\n=\xC2\xBFQu\xC3\xA9?\n}\n";
  quill::testing::TempFolder folder;
  folder.Write("in.gift", kGift);
  std::ostringstream out, err, text;
  ASSERT_EQ(Import({folder.PathOf("in.gift"), folder.PathOf("A.TST"), std::nullopt, false}, out, err),
            kExitOk)
      << err.str();
  // Nothing on the error stream means that the import dropped nothing from the text and had no
  // note to give.
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(Export(folder.PathOf("A.TST"), TextFormat::kGift, text, err), kExitOk);
  // The texts can be equal because the input is already in the form the export writes: answers on
  // lines of their own, and a backslash before special characters. The one in \%50% off is needed
  // too, as the answer would otherwise read as one with a weight.
  EXPECT_EQ(text.str(), kGift);
  // Looks into the stored file as well, since a mistake made by the import and undone by the
  // export would not show in the text.
  std::vector<QuizEntry> entries = DecodeQuizFile(folder.Read("A.TST"));
  ASSERT_EQ(entries.size(), 3u);
  // The entry holds the gap as ___?___, and the export puts the braces with the answers back at
  // that place.
  EXPECT_EQ(entries[1].question.view(), "I ___?___ happy.");
  EXPECT_EQ(entries[2].question.view(), "{braces}, = ~ # a:b and \\");
  EXPECT_EQ(entries[2].answer.view(), "4");

  // A question that would read as a comment keeps its place.
  QuizEntry odd;
  // ReadGift passes over lines that start with //, so WriteGift has to write this question in a
  // way that is not taken for one.
  odd.question.Assign("// not a comment");
  // Gives the choices the texts a, b, c and d.
  for (std::size_t j = 0; j < 4; ++j) odd.choices[j].Assign(std::string(1, static_cast<char>('a' + j)));
  odd.answer.Assign("3");
  Built back = FromGift(WriteGift(std::span<const QuizEntry>(&odd, 1)));
  ASSERT_EQ(back.entries.size(), 1u) << Describe(back.problems);
  // Compares the encoded bytes, which covers question, choices and answer in one step.
  EXPECT_EQ(EncodeQuizFile(back.entries), EncodeQuizFile(std::span<const QuizEntry>(&odd, 1)));
}

}  // namespace
}  // namespace quill::tool
