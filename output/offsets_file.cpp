// Offsets table: station 42 as the step before the writer moved it
// half-way towards station 41 with its topsides extrapolated from stations
// 35..41, then the points of the export walk; x forward of the aft end of
// the DWL, one bare (3F18.10) line a point.

#include <cstdint>

#include "numerics/rational_spline.h"
#include "output/export_walk.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

constexpr RecordLayout kPointLayout{"(3F18.10)"};
constexpr std::int32_t kBowSplinePoints = 7;
constexpr std::int32_t kNoPointFound = -1;

class OffsetsPoints : public ExportWalkVisitor {
 public:
  explicit OffsetsPoints(int unit) : unit_(unit) {}
  void Point(double x, double halfBreadth, double height) override {
    WriteRecord(unit_, kPointLayout, {x, halfBreadth, height});
  }

 private:
  int unit_;
};

}  // namespace

std::int32_t ReshapeStation42ForOffsets(StationTableRecord& stations, FineSectionsRecord& fine) {
  stations.StationX(42) = (stations.StationX(41) + stations.StationX(42)) * 0.5;

  SplineVector x;
  for (std::int32_t k = 1; k <= kBowSplinePoints; ++k) x(k) = stations.StationX(34 + k);

  std::int32_t found = kNoPointFound;
  for (std::int32_t i = 101; i <= 150; ++i) {
    SplineVector y;
    for (std::int32_t k = 1; k <= kBowSplinePoints; ++k) y(k) = fine.FineY(i, 34 + k);
    const SplineFit spline = FitRationalSpline(kBowSplinePoints, x, y);
    // Stations 35..41 out of order give no spline at all: station 42 then
    // keeps the half-breadths the bow gave it.
    if (spline.status == SplineFitStatus::kNotIncreasing) continue;

    const double value =
        EvaluateRationalSpline(kBowSplinePoints, x, spline, stations.StationX(42), kBowSplinePoints)
            .y;
    if (value > 0.0) {
      fine.FineY(i, 42) = value;
      if (found == kNoPointFound) found = i;
    }
  }

  fine.FineY(100, 42) = 0.0;
  return found == kNoPointFound ? 100 : found - 1;
}

void WriteOffsetsFile(int unit, const HullLines& lines, std::int32_t station42FirstPoint) {
  const FineSectionsRecord& fine = lines.fine;
  const double x42 = ExportX(lines, ExportOrigin::kAftEnd, 42);
  for (std::int32_t i = station42FirstPoint; i <= 150; ++i) {
    WriteRecord(unit, kPointLayout,
                {x42, fine.FineY(i, 42), ExportHeight(lines, fine.FineZ(i, 42))});
  }

  OffsetsPoints points(unit);
  WalkExportPoints(lines, ExportOrigin::kAftEnd, points);
}

}  // namespace morvenda
