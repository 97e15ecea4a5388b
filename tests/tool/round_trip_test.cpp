/*
 * Turns question texts into binary test files with Import and back into text with Export, and
 * checks that nothing is lost on the way. ImportAndExport makes the first trip for the tests on
 * samples and hands back both the test file and the text. Later trips feed exported text to Import
 * under a new name, so two test files can be compared byte by byte. Each test works in its own
 * TempFolder, and a damaged test file is checked to give no text at all.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_folder.h"
#include "tool/files.h"
#include "tool/quiz_file_io.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::SamplePath;
using quill::testing::TempFolder;

// Imports a sample into a fresh test file and exports it again.
struct RoundTrip {
  // The raw bytes, not decoded entries, so a comparison also catches a difference in padding or in
  // a length byte.
  std::string tst;
  std::string text;
};
// EXPECT is used because ASSERT can only return from a void function. After a failed import the
// helper therefore still goes on to export, and the caller gets whatever is there.
RoundTrip ImportAndExport(const TempFolder& folder, std::string_view sample, std::string_view name,
                          TextFormat exportAs) {
  std::ostringstream out, err;
  ImportRequest request{SamplePath(sample), folder.PathOf(name), std::nullopt, false};
  EXPECT_EQ(Import(request, out, err), kExitOk) << err.str();
  // Export writes to a stream of its own, since what Import reports in out would otherwise mix
  // with the text that callers compare.
  std::ostringstream text;
  EXPECT_EQ(Export(folder.PathOf(name), exportAs, text, err), kExitOk) << err.str();
  return {folder.Read(name), text.str()};
}

TEST(RoundTrip, SamplesComeBackAsTheyWereWritten) {
  struct Case {
    std::string_view sample;
    std::string_view name;
    TextFormat format;
    std::size_t entries;
  };
  // Each sample is exported in the format it was written in; only then can the text equal the
  // source.
  for (Case c : {Case{"ENGLISH.csv", "ENGLISH.TST", TextFormat::kCsv, 20},
                 Case{"SPANISH.txt", "SPANISH.TST", TextFormat::kAiken, 10},
                 Case{"FULL50.csv", "FULL50.TST", TextFormat::kCsv, 50}}) {
    TempFolder folder;
    RoundTrip trip = ImportAndExport(folder, c.sample, c.name, c.format);
    // Entries stand back to back with no header or trailer, so 20 questions take exactly 20 times
    // QuizEntry::kSize.
    EXPECT_EQ(trip.tst.size(), c.entries * QuizEntry::kSize) << c.sample;
    // The whole text is compared, so quoting, line ends and the last newline count as well as the
    // words.
    EXPECT_EQ(trip.text, ReadWholeFile(SamplePath(c.sample), {1 << 20, "a sample"}).bytes) << c.sample;
  }
}

// The CSV sample goes into A.TST and out as Aiken, and that Aiken text goes into B.TST. Equal
// bytes show that neither format carries more or less into a test than the other.
TEST(RoundTrip, CsvAndAikenMakeTheSameTestFile) {
  TempFolder folder;
  RoundTrip fromCsv = ImportAndExport(folder, "ENGLISH.csv", "A.TST", TextFormat::kAiken);
  folder.Write("english.aiken", fromCsv.text);
  std::ostringstream out, err;
  ASSERT_EQ(Import({folder.PathOf("english.aiken"), folder.PathOf("B.TST"), std::nullopt, false}, out, err),
            kExitOk)
      << err.str();
  EXPECT_EQ(folder.Read("B.TST"), fromCsv.tst);
}

TEST(RoundTrip, SpanishAccentsAreCodePage437Letters) {
  TempFolder folder;
  RoundTrip trip = ImportAndExport(folder, "SPANISH.txt", "SPANISH.TST", TextFormat::kCsv);
  std::vector<QuizEntry> entries = DecodeQuizFile(trip.tst);
  ASSERT_EQ(entries.size(), 10u);
  // The test file holds one byte for each accented letter: A2h is ó in code page 437. The escape
  // ends before the n, which is no hex digit.
  EXPECT_EQ(entries[0].question, std::string_view("What does 'el coraz\xA2n' mean?"));
  EXPECT_EQ(entries[9].question.at(1), 0xA8);  // ¿
  // The exported text is UTF-8 again, so it is searched for the letters as this source spells
  // them.
  EXPECT_NE(trip.text.find("¿Cómo se dice"), std::string::npos);
}

TEST(RoundTrip, ByteOrderMarkOnRequestAndEachFormatReadsBack) {
  TempFolder folder;
  RoundTrip trip = ImportAndExport(folder, "SPANISH.txt", "SPANISH.TST", TextFormat::kCsv);
  // A mark that Import took for text would end up in the first heading or question, and AGAIN.TST
  // would then differ from the first test file.
  for (TextFormat format : {TextFormat::kCsv, TextFormat::kTsv, TextFormat::kAiken, TextFormat::kGift}) {
    std::ostringstream text, err;
    ASSERT_EQ(Export(folder.PathOf("SPANISH.TST"), format, text, err, true), kExitOk) << err.str();
    ASSERT_TRUE(text.str().starts_with("\xEF\xBB\xBF")) << static_cast<int>(format);
    folder.Write("again.txt", text.str());
    std::ostringstream out;
    // All four formats pass through the one name again.txt, so the format is given outright. The
    // last argument is true because AGAIN.TST is already there from the second format on.
    ASSERT_EQ(Import({folder.PathOf("again.txt"), folder.PathOf("AGAIN.TST"), format, true}, out, err),
              kExitOk)
        << err.str();
    EXPECT_EQ(folder.Read("AGAIN.TST"), trip.tst) << static_cast<int>(format);
  }
}

TEST(RoundTrip, GiftExportReadsBackAsTheSameTest) {
  struct Case {
    std::string_view gift;
    std::string_view question;  // as the test holds it
  };
  // Text after the braces makes them a gap, as in 'I ___?___ happy.', while braces at the end add
  // none. Entities are decoded under [html], so &lt;b&gt; becomes <b>. Only the first marker is
  // taken off: [plain][HTML] leaves [HTML] in the question. The empty title :::: keeps // from
  // starting the line, where GIFT would read a comment.
  const Case cases[] = {
      {"The opposite of hot is ___?___ {=cold ~warm ~wet ~dry}", "The opposite of hot is ___?___"},
      // The braces, then a no-break space: text after them, so a gap.
      {"::terse:: What does 'terse' mean? { =brief ~long ~kind ~wet }\u00A0",
       "What does 'terse' mean? ___?___"},
      {"I {=am ~is ~are ~be} happy.", "I ___?___ happy."},
      {"{=Am ~Is ~Are ~Be} I late? And ___?___", "___?___ I late? And ___?___"},
      {"[html]&lt;b&gt; makes it bold? {=yes ~no ~&amp;lt; ~&lt;!-- --&gt;}", "<b> makes it bold?"},
      {"[plain]$$x$$ is TeX? {=yes ~no ~a &amp; b ~&#233;}", "$$x$$ is TeX?"},
      {"[plain][HTML] is a marker? {=[plain][moodle] too ~b ~c ~d}", "[HTML] is a marker?"},
      {"::::// not a comment {=a ~b ~c ~d}", "// not a comment"},
      // A no-break space that a tag left at the end is a blank there.
      {"<p>\u00A0Tom\u00A0</p>{=a ~b<br>\u00A0 ~c ~d}", "Tom"},
      {"a\\=b, a\\~b, \\{x\\} or \\#1\\:2? {=\\%50% ~%c ~c\\#d ~\\\\}", "a=b, a~b, {x} or #1:2?"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("in.gift", c.gift);
    std::ostringstream out, err, text, again;
    ASSERT_EQ(Import({folder.PathOf("in.gift"), folder.PathOf("A.TST"), std::nullopt, false}, out, err),
              kExitOk)
        << c.gift << "\n"
        << err.str();
    std::vector<QuizEntry> entries = DecodeQuizFile(folder.Read("A.TST"));
    // Stops here unless there is one entry, as the next line indexes it.
    ASSERT_EQ(entries.size(), 1u) << c.gift;
    EXPECT_EQ(entries[0].question.view(), c.question) << c.gift;
    ASSERT_EQ(Export(folder.PathOf("A.TST"), TextFormat::kGift, text, err), kExitOk) << err.str();
    folder.Write("again.gift", text.str());
    ASSERT_EQ(Import({folder.PathOf("again.gift"), folder.PathOf("B.TST"), std::nullopt, false}, out, err),
              kExitOk)
        << text.str() << "\n"
        << err.str();
    // Only the question was compared with a literal above. This comparison covers the choices and
    // the answer too, so an export that forgets to escape a character in a choice fails here.
    EXPECT_EQ(folder.Read("B.TST"), folder.Read("A.TST")) << c.gift << "\nexported as\n" << text.str();
    ASSERT_EQ(Export(folder.PathOf("B.TST"), TextFormat::kGift, again, err), kExitOk) << err.str();
    // The two tests have different names, so a file name written into the export would show as a
    // difference.
    EXPECT_EQ(again.str(), text.str());
  }
}

// One sound entry followed by four stray bytes. The sound entry is not exported either: out stays
// empty, so nobody takes a partial text for the whole test.
TEST(RoundTrip, ExportRefusesADamagedTest) {
  TempFolder folder;
  folder.Write("BAD.TST", quill::testing::GoodEntry() + "torn");
  std::ostringstream out, err;
  EXPECT_EQ(Export(folder.PathOf("BAD.TST"), TextFormat::kCsv, out, err), kExitBadData);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("is not a sound test file; nothing exported"), std::string::npos);
}

}  // namespace
}  // namespace quill::tool
