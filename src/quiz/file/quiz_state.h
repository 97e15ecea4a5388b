#pragma once

#include <array>
#include <cstdint>

#include "common/counted_string.h"
#include "quiz/file/entry_table.h"
#include "quiz/file/quiz_entry.h"

namespace quill {

// The loaded test's entries and the table a load reads into: kept apart
// from the rest of the test state, so that their owner can lay the two
// tables out after the state that is written sooner.
using EntryTables = std::array<EntryTable, 2>;

// The loaded test and what the Open and Test commands share about it.
struct QuizState {
  // On `tables`, which must outlive it.
  explicit QuizState(EntryTables* tables) : tables_(tables) {}

  // The loaded test's entries, 1..entryCount at [0..].
  EntryTable& entryTable() { return (*tables_)[loadedTable]; }
  const EntryTable& entryTable() const { return (*tables_)[loadedTable]; }
  // The table a load reads into, so that the loaded test stays as it was
  // until a whole file has been read; then the two change places
  // (TakeSpareTable). One table, not a copy from a second, is written by a
  // program's first load.
  EntryTable& spareTable() { return (*tables_)[1 - loadedTable]; }
  void TakeSpareTable() { loadedTable = static_cast<std::uint8_t>(1 - loadedTable); }

  std::uint8_t loadedTable = 1;  // so that a first load reads into the first table
  std::int16_t entryCount = 0;
  std::array<std::int16_t, kMaxQuizEntries> questionOrder{};
  bool testLoaded = false;
  CountedString<40> studentName;
  CountedString<8> testBaseName;
  std::uint32_t testFileCrc = 0;  // CRC-32 of the loaded file's bytes, for the answers log

 private:
  EntryTables* tables_;
};

}  // namespace quill
