#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

namespace quill {

// A table of N values that nothing writes to until a value is put in it: no
// constructor runs over the whole table. The program's one instance lives in
// static storage, where such a table stays in the kernel's zero pages until
// used, so a table sized for the largest test costs memory only as far as it
// is filled. The values are objects of an aggregate type that its bytes
// bring into being; one not yet written holds whatever the storage held
// (zeros in static storage), and callers read only what they have written.
template <typename T, std::size_t N>
class LazyTable {
  static_assert(std::is_aggregate_v<T> && std::is_trivially_copyable_v<T> &&
                std::is_trivially_destructible_v<T>);

 public:
  LazyTable() {}  // leaves the storage as it is

  static constexpr std::size_t size() { return N; }
  T* begin() { return std::launder(reinterpret_cast<T*>(bytes_)); }
  const T* begin() const { return std::launder(reinterpret_cast<const T*>(bytes_)); }
  T* end() { return begin() + N; }
  const T* end() const { return begin() + N; }
  T& operator[](std::size_t i) { return begin()[i]; }
  const T& operator[](std::size_t i) const { return begin()[i]; }

 private:
  alignas(T) std::byte bytes_[N * sizeof(T)];
};

}  // namespace quill
