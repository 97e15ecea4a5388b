#pragma once

#include <array>

#include "common/counted_string.h"
#include "messages/error.h"
#include "platform/platform.h"
#include "quiz/file/quiz_entry.h"
#include "quiz/file/quiz_state.h"

namespace quill {

// Reads a whole test file into memory. The entries are read into the test
// state's spare table, which becomes the loaded test's, with the file's
// names, only when the whole file has been read and closed without fault:
// a failed load leaves the test loaded earlier as it was. It shows
// nothing: its failure goes back to the Open command, which tells of it.
class QuizLoader {
 public:
  QuizLoader(Files& files, QuizState& state) : files_(files), state_(state) {}

  // Names the test that the next LoadTest reads: the base name as typed.
  // Only the name is kept; LoadTest opens the file it names.
  void BindQuizFile(const CountedString<8>& baseName);
  // Reads the bound file: no error when it was read and closed without
  // fault and is now the loaded test; otherwise the first failure, the
  // file closed.
  Error LoadTest();

 private:
  // Reads entries until the end of the file into the spare table; the
  // first fault, none when all were read.
  Error ReadEntries(FileHandle file, std::int64_t size, std::int16_t& count);

  Files& files_;
  QuizState& state_;
  CountedString<8> boundBaseName_;
  std::uint32_t readCrc_ = 0;  // of the bytes read into the spare table
};

}  // namespace quill
