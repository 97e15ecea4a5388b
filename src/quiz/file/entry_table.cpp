/*
 * Packs quiz entries one after another into a byte store and rebuilds them from it. Append and the
 * index operator walk the fields in the same order, question, choices, answer, because a field's
 * start follows from the lengths before it. An entry's start is the end recorded for the one
 * before, so reading entry i unpacks no other entry.
 */
#include "quiz/file/entry_table.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace quill {

namespace {

// Writes the field's length byte and its bytes at `out`; returns how many.
template <std::size_t Capacity>
std::size_t Pack(const CountedString<Capacity>& field, std::span<std::uint8_t> out) {
  const std::span<const std::uint8_t> text = field.bytes();
  out[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(out.data() + 1, text.data(), text.size());
  return 1 + text.size();
}

// Reads a field that Pack wrote at `in`; returns how many bytes it took.
template <std::size_t Capacity>
std::size_t Unpack(std::span<const std::uint8_t> in, CountedString<Capacity>& field) {
  const std::size_t length = std::min<std::size_t>(in[0], Capacity);
  field.Assign(std::string_view(reinterpret_cast<const char*>(in.data() + 1), length));
  return 1 + length;
}

}  // namespace

void EntryTable::Append(const QuizEntry& entry) {
  if (count_ >= kCapacity) return;
  // With a question of 10 bytes, four choices of 3 and an answer of 1, the first entry takes 11 +
  // 16 + 2 = 29 bytes, so ends_[0] is 29 and the second entry starts there.
  std::size_t end = count_ == 0 ? 0 : ends_[count_ - 1];
  const std::span<std::uint8_t> bytes(bytes_);
  end += Pack(entry.question, bytes.subspan(end));
  for (const CountedString<25>& choice : entry.choices) end += Pack(choice, bytes.subspan(end));
  end += Pack(entry.answer, bytes.subspan(end));
  ends_[count_] = static_cast<std::uint16_t>(end);
  ++count_;
}

QuizEntry EntryTable::operator[](std::size_t i) const {
  QuizEntry entry;
  if (i >= count_) return entry;
  std::size_t at = i == 0 ? 0 : ends_[i - 1];
  const std::span<const std::uint8_t> bytes(bytes_);
  at += Unpack(bytes.subspan(at), entry.question);
  for (CountedString<25>& choice : entry.choices) at += Unpack(bytes.subspan(at), choice);
  Unpack(bytes.subspan(at), entry.answer);
  return entry;
}

}  // namespace quill
