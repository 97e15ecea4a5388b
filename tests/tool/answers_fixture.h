#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/crc32.h"
#include "quiz/run/answers_record.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace quill::testing {

// The bytes of one answers record: the name padded to 40 as the program
// writes it, and the keys pressed for entries 1, 2, ... (asked in that
// order unless `order` gives the entry numbers); those equal to the
// test's `answers` (by entry) count as right.
inline std::string AnswersBytes(std::string_view name, std::string_view test, std::string_view finished,
                                std::uint32_t crc, std::string_view keys, std::string_view answers = "",
                                RunKind kind = RunKind::kTest, std::string_view order = "") {
  AnswersRecord record;
  record.kind = kind;
  std::string padded(name);
  padded.resize(40, ' ');
  record.name.Assign(padded);
  record.testName.Assign(test);
  std::copy_n(finished.begin(), std::min(finished.size(), record.finished.size()), record.finished.begin());
  record.testCrc = crc;
  record.askedCount = static_cast<std::uint8_t>(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::uint8_t entry =
        order.empty() ? static_cast<std::uint8_t>(i + 1) : static_cast<std::uint8_t>(order[i] - '0');
    record.answers[i] = {entry, static_cast<std::uint8_t>(keys[i])};
    if (entry >= 1 && entry <= answers.size() && answers[entry - 1u] == keys[i]) ++record.rightCount;
  }
  std::array<std::uint8_t, AnswersRecord::kSize> bytes{};
  record.Write(bytes);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::uint32_t CrcOf(std::string_view bytes) {
  return Crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A class of five on a four-question test whose third key is wrong (the
// file says 3; the word's meaning is choice 2): the best students choose 2.
// Dee and Eve answer 'terse' the same wrong way.
struct ClassFixture {
  static std::string Test(char thirdKey = '3') {
    return EntryBytes("What does 'terse' mean?", {"Brief", "Long", "Kind", "Wet"}, "1") +
           EntryBytes("What does 'vast' mean?", {"Tiny", "Narrow", "Shallow", "Huge"}, "4") +
           EntryBytes("What does 'candid' mean?", {"Sweet", "Frank", "Hidden", "Tired"},
                      std::string(1, thirdKey)) +
           EntryBytes("What does 'big' mean?", {"Large", "Small", "Red", "Old"}, "1");
  }
  static constexpr std::string_view kAnswers = "1431";
  struct Taken {
    std::string_view name;
    std::string_view finished;
    std::string_view keys;
  };
  static constexpr std::array<Taken, 5> kRuns = {{{"Ann Lee", "2026-03-02T09:10:00Z", "1421"},
                                                  {"Bo Chan", "2026-03-02T09:11:00Z", "1421"},
                                                  {"Cy Diaz", "2026-03-02T09:12:00Z", "1121"},
                                                  {"Dee Eng", "2026-03-02T09:13:00Z", "2131"},
                                                  {"Eve Fox", "2026-03-02T09:14:00Z", "2132"}}};

  static std::string Log(std::uint32_t crc) {
    std::string log;
    for (const Taken& run : kRuns)
      log += AnswersBytes(run.name, "ENGLISH", run.finished, crc, run.keys, kAnswers);
    return log;
  }

  // ENGLISH.TST and a QUILL.ANS of the five runs in `folder`.
  static void WriteTo(const TempFolder& folder) {
    std::string test = Test();
    folder.Write("ENGLISH.TST", test);
    folder.Write("QUILL.ANS", Log(CrcOf(test)));
  }
};

}  // namespace quill::testing
