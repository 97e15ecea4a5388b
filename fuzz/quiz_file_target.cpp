// A test file's bytes, opened and taken to the end by a whole program on the
// scripted platform, and checked and listed by quilltool.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/run_folder.h"
#include "platform/scripted_platform.h"
#include "quiz/run/score_record.h"
#include "shell/program.h"
#include "tool/checks.h"
#include "tool/quiz_file_io.h"

namespace {

// Opens the test, signs in and answers every question, pressing Esc at
// whatever message or warning comes.
void TakeQuiz(quill::ScriptedPlatform& platform) {
  platform.Type("\r\rFUZZ\r");  // Open, and the test's name
  platform.Type("\x1b\x1b");    // a message about the file, and its follow-up
  platform.Type("ttann lee\r");
  for (int i = 0; i < 50; ++i) platform.Key(static_cast<std::uint8_t>('1' + i % 4));
  platform.Type("\x1b\x1b\x1b");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quill::QuizEntry;
  using quill::ScoreRecord;
  static quill::fuzz::RunFolder folder;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  folder.Write("FUZZ.TST", bytes);
  folder.Write("QUILL.SCR", "");
  {
    quill::ScriptedPlatform platform(folder.path());
    quill::Program program(platform.platform());
    TakeQuiz(platform);
    try {
      program.Run();
    } catch (const quill::ScriptExhausted&) {
    } catch (const quill::ProcessEnded&) {
    }
  }
  // At most the one record of this run, and whole.
  const std::string log = folder.Read("QUILL.SCR");
  FUZZ_CHECK(log.empty() || log.size() == ScoreRecord::kSize);
  if (!log.empty()) {
    quill::tool::CheckResult check = quill::tool::CheckScoreBytes(log);
    FUZZ_CHECK(check.problems.empty() && check.count == 1);
    FUZZ_CHECK(size <= quill::kMaxQuizEntries * QuizEntry::kSize && size % QuizEntry::kSize == 0);
    ScoreRecord record;
    record.Read(std::span<const std::uint8_t, ScoreRecord::kSize>(
        reinterpret_cast<const std::uint8_t*>(log.data()), ScoreRecord::kSize));
    FUZZ_CHECK(record.testName == std::string_view("FUZZ"));
  }

  // The tool reads the same whole entries as the program, and a test it
  // finds sound is one the program takes to its end and logs.
  std::vector<QuizEntry> entries = quill::tool::DecodeQuizFile(bytes);
  FUZZ_CHECK(entries.size() == size / QuizEntry::kSize);
  const std::string encoded = quill::tool::EncodeQuizFile(entries);
  FUZZ_CHECK(quill::tool::EncodeQuizFile(quill::tool::DecodeQuizFile(encoded)) == encoded);
  quill::tool::CheckResult check = quill::tool::CheckQuizBytes(bytes);
  FUZZ_CHECK(check.count == entries.size());
  if (check.problems.empty()) FUZZ_CHECK(log.size() == ScoreRecord::kSize);
  return 0;
}
