#pragma once

// Arrays that carry their own index range, first..last inclusive, so that an
// array over stations 20..42 is indexed 20..42 in the code as in the records.
// The range is checked by assert in debug builds.

#include <array>
#include <cassert>
#include <cstddef>

namespace morvenda {

template <typename T, int First, int Last>
class IndexedArray {
  static_assert(First <= Last, "empty index range");

 public:
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;
  static constexpr std::size_t kSize = static_cast<std::size_t>(Last - First + 1);

  constexpr T& operator()(int i) {
    assert(i >= First && i <= Last);
    return data_[static_cast<std::size_t>(i - First)];
  }
  constexpr const T& operator()(int i) const {
    assert(i >= First && i <= Last);
    return data_[static_cast<std::size_t>(i - First)];
  }

  constexpr void Fill(const T& value) { data_.fill(value); }

 private:
  std::array<T, kSize> data_{};
};

// Two-index array (first index, second index), e.g. (point, station).
template <typename T, int First1, int Last1, int First2, int Last2>
class IndexedArray2 {
  static_assert(First1 <= Last1 && First2 <= Last2, "empty index range");

 public:
  static constexpr int kFirst1 = First1;
  static constexpr int kLast1 = Last1;
  static constexpr int kFirst2 = First2;
  static constexpr int kLast2 = Last2;
  static constexpr std::size_t kRows = static_cast<std::size_t>(Last1 - First1 + 1);
  static constexpr std::size_t kCols = static_cast<std::size_t>(Last2 - First2 + 1);

  constexpr T& operator()(int i, int j) {
    assert(i >= First1 && i <= Last1 && j >= First2 && j <= Last2);
    return data_[Offset(i, j)];
  }
  constexpr const T& operator()(int i, int j) const {
    assert(i >= First1 && i <= Last1 && j >= First2 && j <= Last2);
    return data_[Offset(i, j)];
  }

  constexpr void Fill(const T& value) { data_.fill(value); }

 private:
  // First index runs fastest: the points of one station lie together.
  static constexpr std::size_t Offset(int i, int j) {
    return static_cast<std::size_t>(i - First1) + kRows * static_cast<std::size_t>(j - First2);
  }

  std::array<T, kRows * kCols> data_{};
};

}  // namespace morvenda
