// Writes class folders of tests and logs for the tool's benchmarks and for
// the comparison of its outputs from one version to the next:
//
//   quilltool_log_gen class FOLDER [RUNS]     two labs FOLDER/lab1, FOLDER/lab2
//       sharing one clock (so equal times across the logs), 300 students
//       (some names differing only in case or accents), three tests, one of
//       them changed halfway (the old bytes kept as a test of another name),
//       a tenth of the runs practice, and one foreign record in lab2.
//   quilltool_log_gen district FOLDER [RUNS]  one folder: 5,000 students
//       ("STUDENT 00042"), one 20-question test, every run a test, and its
//       score log.
//
// The same arguments always give the same bytes.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "generated_logs.h"

namespace {

using quill::AnswersRecord;
using quill::QuizEntry;
using quill::RunKind;
using quill::bench::GeneratedQuiz;
using quill::bench::LogWriter;
using quill::bench::MakeQuiz;
using quill::bench::WriteFile;

struct Clock {
  // Seconds since 2026-01-05 00:00:00 UTC, as the program's finish time.
  std::int64_t seconds = 0;
  void Fill(AnswersRecord& record) const {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t day = seconds / 86400 + 4;  // 2026-01-01 is day 0
    int year = 2026, month = 0;
    for (;;) {
      int inYear = (year % 4 == 0) ? 366 : 365;
      if (day < inYear) break;
      day -= inYear;
      ++year;
    }
    for (;; ++month) {
      int inMonth = kDays[static_cast<std::size_t>(month)] + (month == 1 && year % 4 == 0 ? 1 : 0);
      if (day < inMonth) break;
      day -= inMonth;
    }
    std::int64_t s = seconds % 86400;
    quill::UtcTime when{};
    when.date.year = year;
    when.date.month = month + 1;
    when.date.day = static_cast<int>(day) + 1;
    when.hour = static_cast<int>(s / 3600);
    when.minute = static_cast<int>(s / 60 % 60);
    when.second = static_cast<int>(s % 60);
    record.SetFinished(when);
  }
};

// One run of a student of the given ability (0 to 1) on the test; the
// questions in a fresh order.
AnswersRecord TakeRun(const std::string& name, const GeneratedQuiz& test, double ability, RunKind kind,
                      std::mt19937_64& random) {
  AnswersRecord record;
  record.kind = kind;
  std::string padded = name;
  padded.resize(40, ' ');
  record.name.Assign(padded);
  record.testName.Assign(test.name);
  record.testCrc = test.crc;
  std::vector<int> order(test.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i + 1);
  std::shuffle(order.begin(), order.end(), random);
  std::uniform_real_distribution<double> chance(0, 1);
  record.askedCount = static_cast<std::uint8_t>(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const QuizEntry& entry = test.entries[static_cast<std::size_t>(order[i] - 1)];
    int key = entry.answer[0] - '0';
    double difficulty = 0.15 + 0.7 * ((order[i] * 37) % 11) / 10.0;
    int choice = chance(random) < ability * (1.2 - difficulty) ? key : static_cast<int>(random() % 4) + 1;
    record.answers[i] = {static_cast<std::uint8_t>(order[i]), static_cast<std::uint8_t>('0' + choice)};
    if (choice == key) ++record.rightCount;
  }
  return record;
}

int Class(const std::string& folder, long runs) {
  std::mt19937_64 random(20260105);
  const std::string labs[] = {folder + "/lab1", folder + "/lab2"};
  GeneratedQuiz english = MakeQuiz("ENGLISH", 20, random, 4);
  GeneratedQuiz englishFixed = english;
  englishFixed.entries[4] = MakeQuiz("ENGLISH", 20, random).entries[4];
  englishFixed.Encode();
  GeneratedQuiz french = MakeQuiz("FRENCH", 10, random);
  GeneratedQuiz maths = MakeQuiz("MATHS", 15, random, 2);
  for (const std::string& lab : labs) {
    WriteFile(lab + "/ENGLISH.TST", englishFixed.bytes);
    WriteFile(lab + "/ENGLISHA.TST", english.bytes);  // the first version, under a name of its own
    WriteFile(lab + "/FRENCH.TST", french.bytes);
    WriteFile(lab + "/MATHS.TST", maths.bytes);
  }
  static const char* kFirst[] = {"Ann",   "Bo",   "Cy",  "Dee", "Eve", "Fritz", "Gül", "Hana",
                                 "Iñigo", "José", "Kai", "Léa", "Mo",  "Nils",  "Ola"};
  static const char* kLast[] = {"Lee",  "Chan",  "Diaz",  "Eng",   "Fox",  "Núñez", "Öz",
                                "Park", "Quinn", "Roy",   "Søren", "Tran", "Ueda",  "Vo",
                                "Wu",   "Xu",    "Yates", "Zhou",  "Abel", "Bauer"};
  std::vector<std::string> students;
  std::vector<double> ability;
  std::uniform_real_distribution<double> chance(0, 1);
  for (const char* last : kLast)
    for (const char* first : kFirst) {
      std::string name = std::string(first) + " " + last;
      // The program keeps names in code page 437: the accented letters as
      // one byte each.
      std::string cp437;
      for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
          cp437.push_back(static_cast<char>(c));
          continue;
        }
        std::string two = name.substr(i, 2);
        ++i;
        cp437.push_back(two == "ü"   ? '\x81'
                        : two == "ñ" ? '\xA4'
                        : two == "é" ? '\x82'
                        : two == "Ö" ? '\x99'
                        : two == "ø" ? 'o'
                        : two == "Ø" ? 'O'
                        : two == "ú" ? '\xA3'
                                     : '?');
      }
      students.push_back(cp437);
      ability.push_back(0.3 + 0.7 * chance(random));
    }
  students.push_back("ann lee");  // the same student typed in another case
  ability.push_back(0.5);
  students.push_back(
      "N\xA3\xA4"
      "ez Roy");
  ability.push_back(0.6);

  LogWriter answers[] = {LogWriter(labs[0] + "/QUILL.ANS"), LogWriter(labs[1] + "/QUILL.ANS")};
  LogWriter scores[] = {LogWriter(labs[0] + "/QUILL.SCR"), LogWriter(labs[1] + "/QUILL.SCR")};
  Clock clock;
  bool foreignWritten = false;
  for (long r = 0; r < runs; ++r) {
    // Often the same second, in the other lab or the same.
    clock.seconds += static_cast<std::int64_t>(random() % 3 == 0 ? 0 : random() % 400);
    std::size_t s = random() % students.size();
    int pick = static_cast<int>(random() % 10);
    const GeneratedQuiz& test = pick < 5   ? (r < runs / 2 ? english : englishFixed)
                                : pick < 8 ? french
                                           : maths;
    RunKind kind = random() % 10 == 0 ? RunKind::kPractice : RunKind::kTest;
    AnswersRecord run = TakeRun(students[s], test, ability[s], kind, random);
    clock.Fill(run);
    std::size_t lab = random() % 2;
    answers[lab].AddRun(run);
    if (kind == RunKind::kTest) scores[lab].AddScoreOf(run);
    if (r >= runs / 3 && lab == 1 && !foreignWritten) {
      foreignWritten = true;
      std::array<std::uint8_t, AnswersRecord::kSize> foreign{};
      foreign.fill('x');
      answers[1].Add(foreign.data(), foreign.size());
    }
  }
  return 0;
}

int District(const std::string& folder, long runs) {
  std::mt19937_64 random(1000000);
  GeneratedQuiz english = MakeQuiz("ENGLISH", 20, random, 7);
  WriteFile(folder + "/ENGLISH.TST", english.bytes);
  constexpr int kStudents = 5000;
  std::vector<double> ability;
  std::uniform_real_distribution<double> chance(0, 1);
  for (int s = 0; s < kStudents; ++s) ability.push_back(0.3 + 0.7 * chance(random));
  LogWriter answers(folder + "/QUILL.ANS");
  LogWriter scores(folder + "/QUILL.SCR");
  Clock clock;
  char name[16];
  for (long r = 0; r < runs; ++r) {
    clock.seconds += static_cast<std::int64_t>(random() % 60);
    int s = static_cast<int>(r % kStudents);
    std::snprintf(name, sizeof name, "STUDENT %05d", s);
    AnswersRecord run = TakeRun(name, english, ability[static_cast<std::size_t>(s)], RunKind::kTest, random);
    clock.Fill(run);
    answers.AddRun(run);
    scores.AddScoreOf(run);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s class|district FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  std::string mode = argv[1];
  long runs = argc > 3 ? std::atol(argv[3]) : (mode == "class" ? 100000 : 1000000);
  if (mode == "class") return Class(argv[2], runs);
  if (mode == "district") return District(argv[2], runs);
  std::fprintf(stderr, "%s: class or district\n", argv[0]);
  return 2;
}
