/*
 * Checks that MakeRunRecords zero-fills every record, and that IndexedArray and IndexedArray2
 * index over inclusive bounds.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvenda {
namespace {

TEST(Records, ARunsRecordsStartZeroed) {
  const RunRecordsPointer r = MakeRunRecords();
  EXPECT_EQ(r->HullParameters.Lwl, 0.0);
  EXPECT_EQ(r->MainSection.SectionCoef(3, 5), 0.0);
  EXPECT_EQ(r->FineSections.FineY(150, 42), 0.0);
  EXPECT_EQ(r->SectionIntegrals.AftGirth(150, 19), 0.0);
  EXPECT_EQ(r->StationTable.LastPoint(19), 0);
  EXPECT_EQ(r->HydrostaticResults.VCB, 0.0);
  EXPECT_EQ(r->AbortFlag, HullStatus::kSuccess);
}

TEST(IndexedArray, IndexesOverItsOwnRange) {
  IndexedArray<int, 20, 42> a;
  a(20) = 1;
  a(42) = 2;
  EXPECT_EQ(a(20), 1);
  EXPECT_EQ(a(42), 2);
  // Unwritten cells read zero.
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
  // Built only without NDEBUG; an index just below or just above the range must abort.
  EXPECT_DEATH(keel(3) = 1, "");
  EXPECT_DEATH(keel(21) = 1, "");
}
#endif

}  // namespace
}  // namespace morvenda
