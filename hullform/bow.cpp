#include "hullform/bow.h"

#include <algorithm>
#include <cstdint>

#include "numerics/rational_spline.h"

namespace morvenda {

void BuildBowOverhangAndStem(const SectionOffsetsRecord& offsets, StationTableRecord& stations,
                             FineSectionsRecord& fine) {
  auto& stationX = stations.StationX;
  auto& fineY = fine.FineY;
  auto& fineZ = fine.FineZ;
  const auto& sectionY = offsets.SectionY;

  const double X39 = stationX(39);
  const double X40 = stationX(40);

  // Station 42 where the deck edge, continued through stations 39 and 40,
  // reaches the centre plane; station 41 a third of the way there.
  const double X42 = X39 - sectionY(30, 39) * (X40 - X39) / (sectionY(30, 40) - sectionY(30, 39));
  stationX(42) = X42;
  const double X41 = (2.0 * X40 + X42) / 3.0;
  stationX(41) = X41;
  const double f = (X41 - X39) / (X40 - X39);

  // Station 41 extrapolated from stations 39 and 40, from the deck edge down;
  // a point that would fall inside the centre plane goes on it.
  std::int32_t k0 = 100;
  for (int i = 150; i >= 101; --i) {
    const double Y39 = fineY(i, 39);
    const double Y40 = fineY(i, 40);
    const double Z39 = fineZ(i, 39);
    const double Z40 = fineZ(i, 40);
    const double y = Y39 + (Y40 - Y39) * f;
    const double z = Z39 + (Z40 - Z39) * f;
    if (y > 0.0) {
      fineY(i, 41) = y;
      fineZ(i, 41) = z;
    } else {
      fineY(i, 41) = 0.0;
      fineZ(i, 41) = Z39 + (Z40 - Z39) * Y39 / (Y39 - Y40);
      if (k0 == 100) k0 = i;
    }
    fineZ(i, 42) = fineZ(i, 41);
    fineY(i, 42) = 0.0;
  }
  stations.BowFirstPoint = k0;

  // Stem depth on the centre plane: a spline of depth over half-breadth
  // through the five points above the crossing, extrapolated to 0. Without
  // a fit station 41 starts at the DWL point.
  const int m = std::min(k0, 145);
  SplineVector xs;
  SplineVector zs;
  for (int j = 1; j <= 5; ++j) {
    xs(j) = fineY(m + j, 41);
    zs(j) = fineZ(m + j, 41);
  }
  const SplineFit stem = FitRationalSpline(5, xs, zs);
  if (stem.status != SplineFitStatus::kOk) {
    stations.BowFirstPoint = 100;
  } else {
    fineZ(k0, 41) = EvaluateRationalSpline(5, xs, stem, 0.0, 2).y;
  }

  // Station 42 on the centre plane but for its two highest points.
  fineY(149, 42) = 0.1 * fineY(149, 41);
  fineY(150, 42) = 0.1 * fineY(150, 41);

  auto& stemX = stations.StemX;
  auto& stemZ = stations.StemZ;
  stemX(2) = X42;
  stemZ(2) = fineZ(150, 42);
  stemZ(1) = fineZ(149, 42);
  // Where point 149, taken straight through stations 40 and 41, reaches the
  // centre plane; never beyond station 42.
  if (fineY(149, 41) == fineY(149, 40)) {
    stemX(1) = X42;
  } else {
    stemX(1) =
        std::min(X42, X40 - (X41 - X40) * fineY(149, 40) / (fineY(149, 41) - fineY(149, 40)));
  }
}

}  // namespace morvenda
