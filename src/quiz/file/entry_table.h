#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "quiz/file/quiz_entry.h"

namespace quill {

// A test's entries held packed: each field as its length byte and only the
// bytes it holds, one entry after another. Entries seldom fill their
// fields, and every page of the table a copy of the program writes is a
// page of its own: a test of 20 short entries takes 1.6 KB here, where
// entries at their fields' full size take 3.6 KB.
//
// Sized for the worst case, kMaxQuizEntries entries of full fields, with
// nothing allocated, and written only as it fills: the constructor leaves
// the storage as it is (see LazyTable), so in static storage the pages past
// what the entries wrote stay the kernel's zero pages. The count and the
// table of where each entry ends come first, then the packed bytes, so that
// n entries are written in one run from the table's start.
class EntryTable {
 public:
  static constexpr std::size_t kCapacity = kMaxQuizEntries;

  EntryTable() {}  // leaves the storage as it is: Clear comes before the first Append
  EntryTable(const EntryTable&) = delete;
  EntryTable& operator=(const EntryTable&) = delete;

  void Clear() { count_ = 0; }
  // Puts `entry` after the last one; a full table takes no more.
  void Append(const QuizEntry& entry);

  std::size_t size() const { return count_; }
  // Entry i as it was put in, field for field; an empty entry past the last.
  QuizEntry operator[](std::size_t i) const;

 private:
  // A packed entry at its largest, every field full, is its record's size.
  static constexpr std::size_t kPackedCapacity = kCapacity * QuizEntry::kSize;
  static_assert(kPackedCapacity <= UINT16_MAX);

  std::uint16_t count_;
  std::array<std::uint16_t, kCapacity> ends_;  // entry i's bytes end at ends_[i], begin at ends_[i - 1]
  std::array<std::uint8_t, kPackedCapacity> bytes_;
};

}  // namespace quill
