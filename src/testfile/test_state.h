#pragma once

#include <array>
#include <cstdint>

#include "common/counted_string.h"
#include "common/lazy_table.h"
#include "testfile/test_entry.h"

namespace quill {

inline constexpr int kMaxEntries = 50;

// The loaded test and what the Open and Test commands share about it.
struct TestState {
  LazyTable<TestEntry, kMaxEntries> entryTable;  // entries 1..entryCount at [0..]
  std::int16_t entryCount = 0;
  std::array<std::int16_t, kMaxEntries> questionOrder{};
  bool testLoaded = false;
  CountedString<40> studentName;
  CountedString<8> testBaseName;
  std::uint32_t testFileCrc = 0;  // CRC-32 of the loaded file's bytes, for the answers log
};

}  // namespace quill
