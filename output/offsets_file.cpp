// Offsets table: station 42 as the step before the writer moved it
// half-way towards station 41 with its topsides extrapolated from stations
// 35..41, then the points of the export walk; x forward of the aft end of
// the DWL, one bare (3F18.10) line a point.

#include <cstdint>

#include "model/point_grid.h"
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
  stations.StationX(kStemTopStation) =
      (stations.StationX(kStemStation) + stations.StationX(kStemTopStation)) * 0.5;

  // The spline's points k = 1..7 on stations 35..41, up to the stem station.
  SplineVector x;
  for (std::int32_t k = 1; k <= kBowSplinePoints; ++k) {
    x(k) = stations.StationX(kStemStation - kBowSplinePoints + k);
  }

  std::int32_t found = kNoPointFound;
  for (std::int32_t i = kWaterlinePoint + 1; i <= kDeckPoint; ++i) {
    SplineVector y;
    for (std::int32_t k = 1; k <= kBowSplinePoints; ++k) {
      y(k) = fine.FineY(i, kStemStation - kBowSplinePoints + k);
    }
    const SplineFit spline = FitRationalSpline(kBowSplinePoints, x, y);
    // Stations 35..41 out of order give no spline at all: station 42 then
    // keeps the half-breadths the bow gave it.
    if (spline.status == SplineFitStatus::kNotIncreasing) continue;

    const double value =
        EvaluateRationalSpline(kBowSplinePoints, x, spline, stations.StationX(kStemTopStation),
                               kBowSplinePoints)
            .y;
    if (value > 0.0) {
      fine.FineY(i, kStemTopStation) = value;
      if (found == kNoPointFound) found = i;
    }
  }

  fine.FineY(kWaterlinePoint, kStemTopStation) = 0.0;
  return found == kNoPointFound ? kWaterlinePoint : found - 1;
}

void WriteOffsetsFile(int unit, const HullLines& lines, std::int32_t station42FirstPoint) {
  const FineSectionsRecord& fine = lines.fine;
  const double x42 = ExportX(lines, ExportOrigin::kAftEnd, kStemTopStation);
  for (std::int32_t i = station42FirstPoint; i <= kDeckPoint; ++i) {
    WriteRecord(
        unit, kPointLayout,
        {x42, fine.FineY(i, kStemTopStation), ExportHeight(lines, fine.FineZ(i, kStemTopStation))});
  }

  OffsetsPoints points(unit);
  WalkExportPoints(lines, ExportOrigin::kAftEnd, points);
}

}  // namespace morvenda
