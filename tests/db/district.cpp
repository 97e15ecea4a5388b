/*
 * Writes the class folders that the database tests collect, and turns a collected database back
 * into text. The logs' contents depend on nothing but the lab and the run number, so a test can
 * append more runs with RunBytes and still compare two databases. DatabaseText reads the sources
 * first, because the lines for runs and scores name their log through them, and sorts all lines at
 * the end.
 */
#include "district.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tool/answers_fixture.h"
#include "tool/db/store.h"
#include "tool/tool_support.h"

namespace quill::testing {
namespace {

constexpr std::string_view kNames[] = {"Ann Lee", "Bo Chan", "Cy Diaz", "Dee Eng", "Eve Fox", "Fay Gil"};

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char two[3];
  for (char c : bytes) {
    // Without the cast a negative char would be widened with its sign and print as ffffff89, cut
    // to ff by the buffer; with it the byte 0x89 gives 89.
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    out += two;
  }
  return out;
}

}  // namespace

std::string District::RunBytes(int lab, int k, std::string_view name) {
  std::string test = ClassFixture::Test();
  char finished[32];
  // The lab is the day and k the minutes after 08:00: lab 3 with k 30 finishes at
  // 2026-03-03T08:30:00Z. A larger k is a later run, and k must stay below 960 for the hour to
  // stay below 24.
  std::snprintf(finished, sizeof finished, "2026-03-%02dT%02d:%02d:00Z", lab, 8 + k / 60, k % 60);
  const std::string keys[] = {"1421", "1431", "2131", "1121", "4444"};
  RunKind kind = k % 4 == 3 ? RunKind::kPractice : RunKind::kTest;
  return AnswersBytes(name, "ENGLISH", finished, CrcOf(test), keys[static_cast<std::size_t>((k + lab) % 5)],
                      ClassFixture::kAnswers, kind);
}

District::District(const TempFolder& root) {
  for (int lab = 1; lab <= 6; ++lab) {
    std::string folder = root.PathOf("lab" + std::to_string(lab));
    std::filesystem::create_directory(folder);
    folders.push_back(folder);
    std::ofstream(folder + "/ENGLISH.TST", std::ios::binary) << ClassFixture::Test();
    std::string answers, scores;
    std::string spanish = QuizOfAnswersOne(3);
    if (lab % 2 == 0) std::ofstream(folder + "/SPANISH.TST", std::ios::binary) << spanish;
    // Lab 1 gets five runs and lab 6 ten. From k 6 on the names start over with the lab's number
    // added, so lab 6 has both Ann Lee and Ann Lee 6.
    for (int k = 0; k < 4 + lab; ++k) {
      std::string name(kNames[static_cast<std::size_t>(k % 6)]);
      if (k >= 6) name.append(" ").append(std::to_string(lab));  // students of this lab alone
      answers += RunBytes(lab, k, name);
      // Practice runs, k 3 and 7 here, go to the answers log alone, so lab 1 has 5 answers records
      // but 4 scores.
      if (k % 4 != 3) scores += ScoreBytes(name, "ENGLISH", " 75.00");
    }
    // Noon is later than any run of the loop above, the last being 08:09 in lab 6, so the log
    // stays in order of finish time.
    if (lab % 2 == 0)
      answers +=
          AnswersBytes("Ann Lee", "SPANISH",
                       "2026-03-" + std::string(lab < 10 ? "0" : "") + std::to_string(lab) + "T12:00:00Z",
                       CrcOf(spanish), "121", "111");
    if (lab == 3) answers += RunBytes(3, 50, "Zo\x89 \x9Anal");  // Zoë Ünal, in code page 437
    if (lab == 5) {                                              // left during the third question
      std::string test = ClassFixture::Test();
      answers += AnswersBytes("Gus Hale", "ENGLISH", "2026-03-05T13:00:00Z", CrcOf(test), "14",
                              ClassFixture::kAnswers, RunKind::kAbandoned);
    }
    Append(folder + "/QUILL.ANS", answers);
    Append(folder + "/QUILL.SCR", scores);
  }
}

std::string DatabaseText(const std::string& target, std::string* error) {
  using namespace quill::tool::db;
  Opened opened = Open(ParseTarget(target), false);
  if (!opened.store) {
    if (error) *error = opened.status.error;
    return {};
  }
  std::vector<SourceRow> sources;
  std::vector<std::string> lines;
  auto fail = [&](const Status& s) {
    if (error) *error = s.error;
    return std::string();
  };
  if (Status s = opened.store->Sources(sources); !s.ok()) return fail(s);
  // Source ids depend on the order in which logs were collected, so the lines carry the log's path
  // instead, which is the same in two databases that took the logs in different orders.
  auto folderOf = [&](std::int64_t id) {
    for (const SourceRow& source : sources)
      if (source.id == id) return source.folder + "/" + source.logName;
    return std::string("?");
  };
  for (const SourceRow& source : sources)
    lines.push_back("source " + source.folder + "/" + source.logName + " " + std::to_string(source.records) +
                    " records, offset " + std::to_string(source.offset));
  Status s = opened.store->ForEachRun({}, [&](const StoredRun& run) {
    lines.push_back("run " + folderOf(run.sourceId) + " #" + std::to_string(run.record) + " " + run.kindText +
                    " " + run.name + " " + run.test + " " + run.finished + " (" + run.mergeTime + ") " +
                    std::to_string(run.testCrc) + " " + std::to_string(run.right) + "/" +
                    std::to_string(run.asked) + " " + run.score + " " + Hex(run.answers) + " " +
                    Hex(run.bytes));
    return true;
  });
  if (!s.ok()) return fail(s);
  // The runs read in any order (PostgreSQL's blocks) are the runs, each once.
  std::vector<std::string> inOrder, anyOrder;
  RunQuery query;
  query.bytesOnly = true;
  for (std::vector<std::string>* list : {&inOrder, &anyOrder}) {
    // The first pass reads in order, the second in any order. Both lists are sorted before they
    // are compared, so only a run that is lost, doubled or changed makes them differ.
    query.anyOrder = list == &anyOrder;
    s = opened.store->ForEachRun(query, [&](const StoredRun& run) {
      list->push_back(folderOf(run.sourceId) + " #" + std::to_string(run.record) + " " + Hex(run.bytes));
      return true;
    });
    if (!s.ok()) return fail(s);
    std::sort(list->begin(), list->end());
  }
  // A mismatch fails the calling test, yet the text is still built and returned.
  EXPECT_EQ(anyOrder, inOrder) << target;
  s = opened.store->ForEachScore([&](std::int64_t source, const ScoreRow& row) {
    lines.push_back("score " + folderOf(source) + " #" + std::to_string(row.record) + " " + row.name + " " +
                    row.test + " " + row.kind + " " + row.score + " " + Hex(row.bytes));
    return true;
  });
  if (!s.ok()) return fail(s);
  // These tables are compared by their row counts alone.
  for (std::string_view table : {"tests", "test_entries", "answers"}) {
    std::uint64_t count = 0;
    if (Status c = opened.store->CountRows(table, count); !c.ok()) return fail(c);
    lines.push_back("count " + std::string(table) + " " + std::to_string(count));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace quill::testing
