// Writes a district for the database benchmark: FOLDERS class folders
// ROOT/c000 ... each holding the same four 20-question tests and a score
// log and an answers log, RUNS runs in all shared among them, by 30,000
// students ("STUDENT 00042") who each sit in many folders. Then, with
// "schema TARGET", makes an empty database of the tool's schema.
//
//   quilltool_db_district ROOT FOLDERS RUNS
//   quilltool_db_district schema TARGET
//
// The same arguments always give the same bytes.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "generated_logs.h"
#include "tool/db/store.h"

namespace {

// The moment MINUTE minutes and SECOND seconds after 2026-01-01 00:00 UTC.
quill::UtcTime MinuteOf2026(long minute, int second) {
  constexpr std::time_t kStartOf2026 = 1767225600;
  std::time_t moment = kStartOf2026 + static_cast<std::time_t>(minute) * 60 + second;
  std::tm parts{};
  gmtime_r(&moment, &parts);
  quill::UtcTime when{};
  when.date = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
  when.hour = parts.tm_hour;
  when.minute = parts.tm_min;
  when.second = parts.tm_sec;
  return when;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "schema") {
    quill::tool::db::Opened opened = quill::tool::db::Open(quill::tool::db::ParseTarget(argv[2]), true);
    if (!opened.store) std::cerr << opened.status.error << "\n";
    return opened.store ? 0 : 1;
  }
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " ROOT FOLDERS RUNS | schema TARGET\n";
    return 2;
  }
  const std::string root = argv[1];
  const int folders = std::atoi(argv[2]);
  const long runs = std::atol(argv[3]);
  std::mt19937_64 random(20260305);
  std::vector<quill::bench::GeneratedQuiz> tests;
  for (const char* name : {"ENGLISH", "SPANISH", "FRENCH", "GERMAN"})
    tests.push_back(quill::bench::MakeQuiz(name, 20, random));
  mkdir(root.c_str(), 0755);
  for (int f = 0; f < folders; ++f) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/c%03d", f);
    std::string path = root + folder;
    mkdir(path.c_str(), 0755);
    for (const auto& test : tests) quill::bench::WriteFile(path + "/" + test.name + ".TST", test.bytes);
    long count = runs / folders + (f < runs % folders ? 1 : 0);
    quill::bench::LogWriter answers(path + "/QUILL.ANS");
    quill::bench::LogWriter scores(path + "/QUILL.SCR");
    for (long r = 0; r < count; ++r) {
      const auto& test = tests[static_cast<std::size_t>(random() % tests.size())];
      quill::AnswersRecord record;
      char name[41];
      std::snprintf(name, sizeof name, "STUDENT %05u%-27s", static_cast<unsigned>(random() % 30000), "");
      record.name.Assign(name);
      record.testName.Assign(test.name);
      record.testCrc = test.crc;
      // A folder's clock, which only goes forward: a run three minutes
      // after the one before, from the start of 2026.
      record.SetFinished(MinuteOf2026(r * 3 + f % 3, static_cast<int>(random() % 60)));
      record.askedCount = 20;
      for (int q = 0; q < 20; ++q) {
        int choice = random() % 3 == 0 ? static_cast<int>(1 + random() % 4)
                                       : test.entries[static_cast<std::size_t>(q)].answer[0] - '0';
        record.answers[static_cast<std::size_t>(q)] = {static_cast<std::uint8_t>(q + 1),
                                                       static_cast<std::uint8_t>('0' + choice)};
        if (choice == test.entries[static_cast<std::size_t>(q)].answer[0] - '0') ++record.rightCount;
      }
      answers.AddRun(record);
      scores.AddScoreOf(record);
    }
  }
  return 0;
}
