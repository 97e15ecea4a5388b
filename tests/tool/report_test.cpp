// The class report's content: the whole class first, a row per student,
// each test, each student's runs by test; the same size for a class
// however many runs it has taken.

#include <gtest/gtest.h>

#include <sstream>

#include "answers_fixture.h"
#include "support/temp_folder.h"
#include "tool/log_commands.h"
#include "tool/teacher_commands.h"

namespace quill::tool {
namespace {

using quill::testing::AnswersBytes;
using quill::testing::ClassFixture;
using quill::testing::CrcOf;
using quill::testing::TempFolder;

std::string ReportOf(const TempFolder& folder, int expectedCode = kExitOk) {
  std::ostringstream out, err;
  std::vector<std::string> folders = {folder.path()};
  EXPECT_EQ(Report(folders, folder.PathOf("report.html"), out, err, true), expectedCode) << err.str();
  return folder.Read("report.html");
}

TEST(Report, OpensWithTheClassAndCountsOnlyTests) {
  TempFolder folder;
  ClassFixture::WriteTo(folder);
  const std::uint32_t crc = CrcOf(ClassFixture::Test());
  folder.Write("QUILL.ANS", folder.Read("QUILL.ANS") +
                                AnswersBytes("ANN LEE", "ENGLISH", "2026-03-03T08:00:00Z", crc, "14",
                                             ClassFixture::kAnswers, RunKind::kAbandoned) +
                                AnswersBytes("ann lee", "ENGLISH", "2026-03-03T08:05:00Z", crc, "4444",
                                             ClassFixture::kAnswers, RunKind::kPractice) +
                                AnswersBytes("Ann Lee", "ENGLISH", "2026-03-04T08:00:00Z", crc, "2222",
                                             ClassFixture::kAnswers) +
                                AnswersBytes("Ann Lee", "FRENCH", "2026-03-05T08:00:00Z", 99, "12"));
  const std::string html = ReportOf(folder);
  const std::size_t classAt = html.find("<h2>Class</h2>");
  const std::size_t testsAt = html.find("<h2>Tests</h2>");
  const std::size_t studentsAt = html.find("<h2>Students</h2>");
  ASSERT_TRUE(classAt < testsAt && testsAt < studentsAt) << html;
  EXPECT_NE(html.find("quilltool history --name NAME"), std::string::npos);
  // Ann: three test runs (3/4 and 0/4 of ENGLISH, 0/2 of FRENCH), one
  // abandoned, one practice, in any case of her name.
  EXPECT_NE(html.find("<tr><td>Ann Lee</td><td class=n>3</td><td class=n>75.00</td><td class=n>0.00</td>"
                      "<td class=n>1</td><td class=n>1</td><td>2026-03-02 09:10:00</td>"
                      "<td>2026-03-05 08:00:00</td></tr>"),
            std::string::npos)
      << html.substr(classAt, testsAt - classAt);
  EXPECT_NE(html.find("<tr><td>Bo Chan</td><td class=n>1</td><td class=n>75.00</td><td class=n>75.00</td>"
                      "<td class=n>0</td><td class=n>0</td><td>2026-03-02 09:11:00</td>"
                      "<td>2026-03-02 09:11:00</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<p>6 test runs, mean score 45.8 %"), std::string::npos)
      << "abandoned and practice apart";
  // By test, for her alone: the others took one test.
  const std::string students = html.substr(studentsAt);
  EXPECT_NE(
      students.find("<tr><td>Ann Lee</td><td>ENGLISH</td><td class=n>2</td><td class=n>75.00</td>"
                    "<td class=n>0.00</td><td class=n>1</td><td class=n>1</td><td>2026-03-02 09:10:00</td>"
                    "<td>2026-03-04 08:00:00</td></tr>\n<tr><td></td><td>FRENCH</td><td class=n>1</td>"),
      std::string::npos)
      << students;
  EXPECT_EQ(students.find("Bo Chan"), std::string::npos);
}

// A hundred times the runs of the same students: a few digits more, not a
// line more.
TEST(Report, StaysTheSizeOfTheClass) {
  TempFolder few, many;
  ClassFixture::WriteTo(few);
  ClassFixture::WriteTo(many);
  std::string log = many.Read("QUILL.ANS");
  std::string runs;
  for (int i = 0; i < 100; ++i) runs += log;
  many.Write("QUILL.ANS", runs);
  const std::string small = ReportOf(few), large = ReportOf(many);
  EXPECT_LT(large.size(), small.size() + 400);
  EXPECT_EQ(std::count(large.begin(), large.end(), '\n'), std::count(small.begin(), small.end(), '\n'));
}

// A test run that contradicts its test is told and kept out of its figures.
TEST(Report, RefusesRecordsThatContradictTheirTest) {
  TempFolder folder;
  ClassFixture::WriteTo(folder);
  std::string forged = AnswersBytes("Forger", "ENGLISH", "2026-03-05T08:00:00Z", CrcOf(ClassFixture::Test()),
                                    "1431", ClassFixture::kAnswers);
  forged[AnswersRecord::kRightOffset] = 1;
  folder.Write("QUILL.ANS", folder.Read("QUILL.ANS") + forged);
  std::ostringstream out, err;
  std::vector<std::string> folders = {folder.path()};
  EXPECT_EQ(Report(folders, folder.PathOf("report.html"), out, err, true), kExitBadData);
  EXPECT_EQ(err.str(),
            folder.PathOf("QUILL.ANS") +
                ": record 6 contradicts itself (says 1 right where its answers give 4); it is left "
                "out of the analysis\n");
  EXPECT_NE(folder.Read("report.html").find("<p>5 test runs,"), std::string::npos);
}

}  // namespace
}  // namespace quill::tool
