// The records as a run finds them: a test binary of its own, so that no
// other test has filled them before, whatever order the tests run in.

#include <gtest/gtest.h>

#include "run/records.h"

namespace morvenda {
namespace {

TEST(Records, StartZeroed) {
  EXPECT_EQ(HullParameters.Lwl, 0.0);
  EXPECT_EQ(FineSections.FineY(150, 42), 0.0);
  EXPECT_EQ(StationTable.LastPoint(19), 0);
  EXPECT_EQ(AbortFlag, 0);
}

}  // namespace
}  // namespace morvenda
