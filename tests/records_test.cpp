#include "run/records.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace morvenda {
namespace {

TEST(IndexedArray, IndexesOverItsOwnRange) {
  IndexedArray<int, 20, 42> a;
  a(20) = 1;
  a(42) = 2;
  EXPECT_EQ(a(20), 1);
  EXPECT_EQ(a(42), 2);
  EXPECT_EQ(a(21), 0);
}

TEST(IndexedArray, TwoIndicesKeepTheirCellsApart) {
  IndexedArray2<double, 0, 150, 20, 42> fine;
  fine(150, 20) = 1.5;
  fine(0, 21) = 2.5;
  EXPECT_EQ(fine(150, 20), 1.5);
  EXPECT_EQ(fine(0, 21), 2.5);
  EXPECT_EQ(fine(149, 20), 0.0);
  EXPECT_EQ(fine(1, 21), 0.0);
}

#ifndef NDEBUG
TEST(IndexedArrayDeathTest, RefusesAnIndexOutsideItsRange) {
  IndexedArray<int, 4, 20> keel;
  EXPECT_DEATH(keel(3) = 1, "");
  EXPECT_DEATH(keel(21) = 1, "");
}
#endif

// Other tests of this binary fill the records; a fresh process of the test
// binary, running only this test, shows them as a run starts.
TEST(RecordsDeathTest, StartZeroed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool zeroed = HullParameters.Lwl == 0.0 && FineSections.FineY(150, 42) == 0.0 &&
                            StationTable.LastPoint(19) == 0 && AbortFlag == 0;
        std::exit(zeroed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace morvenda
