#pragma once

#include <array>
#include <cstdint>

#include "common/counted_string.h"
#include "common/lazy_table.h"
#include "quiz/file/quiz_entry.h"

namespace quill {

using EntryTable = LazyTable<QuizEntry, kMaxQuizEntries>;

// The loaded test and what the Open and Test commands share about it.
struct QuizState {
  // The loaded test's entries, 1..entryCount at [0..].
  EntryTable& entryTable() { return tables[loadedTable]; }
  const EntryTable& entryTable() const { return tables[loadedTable]; }
  // The table a load reads into, so that the loaded test stays as it was
  // until a whole file has been read; then the two change places
  // (TakeSpareTable). One table, not a copy from a second, is written by a
  // program's first load.
  EntryTable& spareTable() { return tables[1 - loadedTable]; }
  void TakeSpareTable() { loadedTable = static_cast<std::uint8_t>(1 - loadedTable); }

  std::uint8_t loadedTable = 1;  // so that a first load reads into the first table
  std::int16_t entryCount = 0;
  std::array<std::int16_t, kMaxQuizEntries> questionOrder{};
  bool testLoaded = false;
  CountedString<40> studentName;
  CountedString<8> testBaseName;
  std::uint32_t testFileCrc = 0;  // CRC-32 of the loaded file's bytes, for the answers log
  // Last, and the first of them first to be written: where the state
  // written before them ends, a test's entries begin.
  std::array<EntryTable, 2> tables;
};

}  // namespace quill
