/*
 * Checks CSV text being split into records whose fields remember where they stood in the source,
 * and fields being written back with quotes only where a reader needs them. The reading tests turn
 * a result into plain strings with Values; the position tests ask a single field's SourceText,
 * where At(i) gives the line and column of byte i. Bad quoting is expected as a problem with a
 * place, not as a wrong record. The last group covers report cells, which get an apostrophe in
 * front when a spreadsheet could run them as a formula.
 */
#include "tool/csv.h"

#include <gtest/gtest.h>

#include <vector>

namespace quill::tool {
namespace {

std::vector<std::vector<std::string>> Values(const CsvRead& read) {
  std::vector<std::vector<std::string>> rows;
  for (const CsvRecord& record : read.records) {
    rows.emplace_back();
    for (const CsvField& field : record.fields) rows.back().push_back(field.value.text);
  }
  return rows;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(Csv, ReadsRecordsAsSpreadsheetsWriteThem) {
  struct Case {
    std::string_view text;
    Rows rows;
  };
  // Blanks around an unquoted field are trimmed, blanks inside quotes are kept, and a separator at
  // the end of a line opens one more empty field. An empty line is a record with one empty field,
  // while empty text has no records.
  const Case cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\xEF\xBB\xBFx,y\n", {{"x", "y"}}},
      {"\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}},
      {"\"two\r\nlines\",z\n", {{"two\r\nlines", "z"}}},
      {"  pad  , \" kept \" ,\n", {{"pad", " kept ", ""}}},
      {"a,,\n\n", {{"a", "", ""}, {""}}},
      {"it\"s,x\n", {{"it\"s", "x"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    CsvRead read = ReadCsv(c.text);
    EXPECT_FALSE(read.problem) << c.text;
    EXPECT_EQ(Values(read), c.rows) << ::testing::PrintToString(c.text);
  }
  EXPECT_EQ(Values(ReadCsv("a;\"b;c\"\n", ';')), (Rows{{"a", "b;c"}}));
}

TEST(Csv, KnowsWhereEachCharacterCameFrom) {
  CsvRead read = ReadCsv("h\n\"é\"\"x\",\"a\nb\"\n  y\n");
  ASSERT_EQ(read.records.size(), 3u);
  // Columns count characters, At counts bytes: é is bytes 0 and 1 at column 2, the doubled quote
  // is byte 2 at column 3 and fills column 4 too, so x, byte 3, is at column 5.
  const SourceText& quoted = read.records[1].fields[0].value;
  ASSERT_EQ(quoted.text, "é\"x");
  EXPECT_EQ(quoted.At(0).line, 2);
  EXPECT_EQ(quoted.At(0).column, 2);
  EXPECT_EQ(quoted.At(2).column, 3);  // the doubled quote
  EXPECT_EQ(quoted.At(3).column, 5);
  const SourceText& broken = read.records[1].fields[1].value;
  EXPECT_EQ(broken.At(2).line, 3);
  EXPECT_EQ(broken.At(2).column, 1);
  EXPECT_EQ(read.records[2].pos.line, 4);
  EXPECT_EQ(read.records[2].fields[0].value.start.column, 3);
}

TEST(Csv, StopsAtAQuoteLeftOpenOrFollowedByText) {
  // The place told is the opening quote, not the end of the text where the reader notices it.
  CsvRead open = ReadCsv("a\n\"never closed,b\n");
  ASSERT_TRUE(open.problem);
  EXPECT_EQ(open.problem->pos.line, 2);
  EXPECT_EQ(open.problem->pos.column, 1);
  CsvRead stray = ReadCsv("\"ab\"c,d\n");
  ASSERT_TRUE(stray.problem);
  EXPECT_EQ(stray.problem->pos.column, 5);
}

TEST(Csv, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CsvQuote("plain text"), "plain text");
  EXPECT_EQ(CsvQuote("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvQuote("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvQuote("two\nlines"), "\"two\nlines\"");
  // Without quotes the blank would be trimmed when the text is read back.
  EXPECT_EQ(CsvQuote(" lead"), "\" lead\"");
  EXPECT_EQ(CsvQuote("a;b"), "a;b");
  EXPECT_EQ(CsvQuote(""), "");
  std::string out;
  std::vector<std::string> fields = {"x", "y,z", ""};
  AppendCsvRecord(out, fields);
  EXPECT_EQ(out, "x,\"y,z\",\n");
}

}  // namespace
}  // namespace quill::tool

namespace quill::tool {
namespace {

TEST(CsvReport, CellsASpreadsheetWouldRunBecomeText) {
  struct Case {
    std::string_view cell;
    std::string_view written;
  };
  // A leading minus is harmless when the whole cell is a number: -0.25 stays, but -1+1 and a lone
  // - get the apostrophe.
  for (Case c : {Case{"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
                 Case{"+1+1", "'+1+1"}, Case{"-1+1", "'-1+1"}, Case{"@SUM(A1)", "'@SUM(A1)"},
                 Case{"\tcmd", "'\tcmd"}, Case{"\rcmd", "'\rcmd"}, Case{"-", "'-"}, Case{"-0.25", "-0.25"},
                 Case{"100.00", "100.00"}, Case{"12", "12"}, Case{"Ann = Bo", "Ann = Bo"}, Case{"", ""}})
    EXPECT_EQ(SpreadsheetCell(c.cell), c.written) << c.cell;
  std::string out;
  AppendReportRecord(out, std::vector<std::string>{"=1+2", "a,b", "-3"});
  // The apostrophe and the quoting are separate steps: the first cell needs one, the second the
  // other, and -3 neither.
  EXPECT_EQ(out, "'=1+2,\"a,b\",-3\n");
}

}  // namespace
}  // namespace quill::tool
