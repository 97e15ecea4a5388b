#include "quiz/file/entry_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace quill {
namespace {

QuizEntry MakeEntry(const std::string& question, const std::array<std::string, 4>& choices,
                    const std::string& answer) {
  QuizEntry entry;
  entry.question.Assign(question);
  for (std::size_t j = 0; j < 4; ++j) entry.choices[j].Assign(choices[j]);
  entry.answer.Assign(answer);
  return entry;
}

// Every field, its length and its bytes.
void ExpectSameEntry(const QuizEntry& got, const QuizEntry& want) {
  EXPECT_EQ(got.question.view(), want.question.view());
  for (std::size_t j = 0; j < 4; ++j)
    EXPECT_EQ(got.choices[j].view(), want.choices[j].view()) << "choice " << j;
  EXPECT_EQ(got.answer.view(), want.answer.view());
}

// An entry whose every field is full, its bytes telling it from the others.
QuizEntry FullEntry(int n) {
  const auto byte = [n](int field) { return static_cast<char>((n * 7 + field) % 256); };
  return MakeEntry(std::string(74, byte(0)),
                   {std::string(25, byte(1)), std::string(25, byte(2)), std::string(25, byte(3)),
                    std::string(25, byte(4))},
                   std::string(1, byte(5)));
}

// One table holds them all, so that each is read back from among others.
TEST(EntryTable, EntriesReadBackAsTheyWerePutIn) {
  const std::string zeroAndFf(
      "a\0\xff"
      "b\0\0\xff",
      7);
  const std::vector<QuizEntry> entries = {
      MakeEntry("", {"", "", "", ""}, ""),
      MakeEntry("What does 'vast' mean?", {"Huge", "Tiny", "Old", "Loud"}, "1"),
      FullEntry(1),
      MakeEntry("", {"", "", "", ""}, ""),
      MakeEntry(zeroAndFf, {std::string(1, '\0'), "\xff", zeroAndFf, std::string(25, '\xff')},
                std::string(1, '\0')),
      MakeEntry(std::string(74, '\0'), {"", std::string(25, '\0'), "", "x"}, "\xff"),
      FullEntry(2),
  };
  EntryTable table;
  table.Clear();
  for (const QuizEntry& entry : entries) table.Append(entry);
  ASSERT_EQ(table.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameEntry(table[i], entries[i]);
  }
  ExpectSameEntry(table[entries.size()], QuizEntry{});

  // Cleared, it fills again from its start.
  table.Clear();
  table.Append(entries[1]);
  EXPECT_EQ(table.size(), 1u);
  ExpectSameEntry(table[0], entries[1]);
  ExpectSameEntry(table[1], QuizEntry{});
}

TEST(EntryTable, HoldsTheLargestTestAtItsFieldsFullSize) {
  EntryTable table;
  table.Clear();
  for (int i = 0; i < static_cast<int>(kMaxQuizEntries); ++i) table.Append(FullEntry(i));
  table.Append(MakeEntry("one too many", {"a", "b", "c", "d"}, "1"));
  ASSERT_EQ(table.size(), kMaxQuizEntries);
  for (int i = 0; i < static_cast<int>(kMaxQuizEntries); ++i) {
    SCOPED_TRACE(i);
    ExpectSameEntry(table[static_cast<std::size_t>(i)], FullEntry(i));
  }
}

// The table is made to stay in zero pages as far as it is not filled: its
// constructor writes nothing, and entries write one run from its start,
// the count, the ends and their packed bytes, a length byte per field.
TEST(EntryTable, WritesOnlyWhatItsEntriesTake) {
  constexpr std::byte kUntouched{0x5a};
  alignas(EntryTable) std::array<std::byte, sizeof(EntryTable)> storage;
  storage.fill(kUntouched);
  // The compiler takes a new object's storage for unwritten: the fill must
  // be done before, and the bytes read after, as the storage holds them.
  asm volatile("" : : "r"(storage.data()) : "memory");
  EntryTable* table = new (storage.data()) EntryTable;
  asm volatile("" : : "r"(storage.data()) : "memory");
  EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [&](std::byte b) { return b == kUntouched; }));

  const QuizEntry entry = MakeEntry("What does 'vast' mean?", {"Huge", "Tiny", "Old", "Loud"}, "1");
  constexpr std::size_t kCount = 20;
  table->Clear();
  for (std::size_t i = 0; i < kCount; ++i) table->Append(entry);
  const std::size_t packed = kCount * (6 + 22 + 4 + 4 + 3 + 4 + 1);
  asm volatile("" : : "r"(storage.data()) : "memory");
  const std::size_t header = sizeof(std::uint16_t) * (1 + EntryTable::kCapacity);
  const auto lastWritten =
      std::find_if(storage.rbegin(), storage.rend(), [&](std::byte b) { return b != kUntouched; });
  EXPECT_EQ(static_cast<std::size_t>(storage.rend() - lastWritten), header + packed);
  ExpectSameEntry((*table)[kCount - 1], entry);
  table->~EntryTable();
}

}  // namespace
}  // namespace quill
