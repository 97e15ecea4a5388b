// What the bench's generators of class folders make alike: tests of
// numbered questions with random keys, files written whole, logs written in
// large appends, and the score record the program writes beside a test run.
// Header-only: each generator is one program of its own.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "quiz/run/answers_record.h"
#include "quiz/run/score_record.h"
#include "quiz/run/scoring.h"
#include "tool/logged_runs.h"
#include "tool/quiz_file_io.h"

namespace quill::bench {

struct GeneratedQuiz {
  std::string name;
  std::vector<QuizEntry> entries;
  std::string bytes;
  std::uint32_t crc = 0;

  // The bytes and CRC again, after a change to the entries.
  void Encode() {
    bytes = tool::EncodeQuizFile(entries);
    crc = tool::QuizCrcOf(bytes);
  }
};

// "What does word 3 of NAME mean?", choices "meaning 1" to "meaning 4",
// each key drawn from `random`; the key of question `wrongKeyAt` (0-based)
// moved on by one, a test that a teacher will want to mend.
inline GeneratedQuiz MakeQuiz(const std::string& name, int questions, std::mt19937_64& random,
                              int wrongKeyAt = -1) {
  GeneratedQuiz test;
  test.name = name;
  for (int q = 0; q < questions; ++q) {
    QuizEntry entry;
    entry.question.Assign("What does word " + std::to_string(q + 1) + " of " + name + " mean?");
    for (int c = 0; c < 4; ++c)
      entry.choices[static_cast<std::size_t>(c)].Assign("meaning " + std::to_string(c + 1));
    int key = static_cast<int>(random() % 4) + 1;
    if (q == wrongKeyAt) key = key % 4 + 1;
    entry.answer.Assign(std::string(1, static_cast<char>('0' + key)));
    test.entries.push_back(entry);
  }
  test.Encode();
  return test;
}

// The file with these bytes, or the program ends saying why.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// A log written in appends of 1 MiB, so that a generator's memory stays
// the same whatever the number of runs.
class LogWriter {
 public:
  explicit LogWriter(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) Fail();
    buffer_.reserve(kFlushAt);
  }
  ~LogWriter() {
    Flush();
    if (file_ && std::fclose(file_) != 0) Fail();
  }
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;
  LogWriter(LogWriter&& other) noexcept
      : path_(std::move(other.path_)), file_(other.file_), buffer_(std::move(other.buffer_)) {
    other.file_ = nullptr;
  }

  void Add(const std::uint8_t* bytes, std::size_t size) {
    buffer_.append(reinterpret_cast<const char*>(bytes), size);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void AddRun(const AnswersRecord& run) {
    std::array<std::uint8_t, AnswersRecord::kSize> bytes{};
    run.Write(bytes);
    Add(bytes.data(), bytes.size());
  }
  // The score record the program writes for a test run.
  void AddScoreOf(const AnswersRecord& run) {
    ScoreRecord score;
    score.name = run.name;
    score.testName = run.testName;
    score.kind.Assign(kTestScoreKind);
    score.score = ScoreText(run.rightCount, run.askedCount);
    std::array<std::uint8_t, ScoreRecord::kSize> bytes{};
    score.Write(bytes);
    Add(bytes.data(), bytes.size());
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  void Flush() {
    if (file_ && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      Fail();
    buffer_.clear();
  }
  [[noreturn]] void Fail() const {
    std::perror(path_.c_str());
    std::exit(1);
  }

  std::string path_;
  std::FILE* file_;
  std::string buffer_;
};

}  // namespace quill::bench
