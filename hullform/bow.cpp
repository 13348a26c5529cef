#include "hullform/bow.h"

#include <algorithm>
#include <cstdint>

#include "model/point_grid.h"
#include "numerics/rational_spline.h"

namespace morvenda {

void BuildBowOverhangAndStem(const SectionOffsetsRecord& offsets, StationTableRecord& stations,
                             FineSectionsRecord& fine) {
  auto& stationX = stations.StationX;
  auto& fineY = fine.FineY;
  auto& fineZ = fine.FineZ;
  const auto& sectionY = offsets.SectionY;

  const double X39 = stationX(39);
  const double X40 = stationX(kBowStation);

  // Station 42 where the deck edge, continued through stations 39 and 40,
  // reaches the centre plane; station 41 a third of the way there.
  const double X42 =
      X39 - sectionY(kCoarseDeckPoint, 39) * (X40 - X39) /
                (sectionY(kCoarseDeckPoint, kBowStation) - sectionY(kCoarseDeckPoint, 39));
  stationX(kStemTopStation) = X42;
  const double X41 = (2.0 * X40 + X42) / 3.0;
  stationX(kStemStation) = X41;
  const double f = (X41 - X39) / (X40 - X39);

  // Station 41 extrapolated from stations 39 and 40, from the deck edge down;
  // a point that would fall inside the centre plane goes on it.
  std::int32_t k0 = kWaterlinePoint;
  for (int i = kDeckPoint; i > kWaterlinePoint; --i) {
    const double Y39 = fineY(i, 39);
    const double Y40 = fineY(i, kBowStation);
    const double Z39 = fineZ(i, 39);
    const double Z40 = fineZ(i, kBowStation);
    const double y = Y39 + (Y40 - Y39) * f;
    const double z = Z39 + (Z40 - Z39) * f;
    if (y > 0.0) {
      fineY(i, kStemStation) = y;
      fineZ(i, kStemStation) = z;
    } else {
      fineY(i, kStemStation) = 0.0;
      fineZ(i, kStemStation) = Z39 + (Z40 - Z39) * Y39 / (Y39 - Y40);
      if (k0 == kWaterlinePoint) k0 = i;
    }
    fineZ(i, kStemTopStation) = fineZ(i, kStemStation);
    fineY(i, kStemTopStation) = 0.0;
  }
  stations.BowFirstPoint = k0;

  // Stem depth on the centre plane: a spline of depth over half-breadth
  // through the five points above the crossing, extrapolated to 0. Without
  // a fit station 41 starts at the DWL point.
  constexpr int kStemPoints = 5;
  const int m = std::min(k0, kDeckPoint - kStemPoints);
  SplineVector xs;
  SplineVector zs;
  for (int j = 1; j <= kStemPoints; ++j) {
    xs(j) = fineY(m + j, kStemStation);
    zs(j) = fineZ(m + j, kStemStation);
  }
  const SplineFit stem = FitRationalSpline(kStemPoints, xs, zs);
  if (stem.status != SplineFitStatus::kOk) {
    stations.BowFirstPoint = kWaterlinePoint;
  } else {
    fineZ(k0, kStemStation) = EvaluateRationalSpline(kStemPoints, xs, stem, 0.0, 2).y;
  }

  // Station 42 on the centre plane but for its two highest points.
  fineY(kDeckPoint - 1, kStemTopStation) = 0.1 * fineY(kDeckPoint - 1, kStemStation);
  fineY(kDeckPoint, kStemTopStation) = 0.1 * fineY(kDeckPoint, kStemStation);

  auto& stemX = stations.StemX;
  auto& stemZ = stations.StemZ;
  stemX(2) = X42;
  stemZ(2) = fineZ(kDeckPoint, kStemTopStation);
  stemZ(1) = fineZ(kDeckPoint - 1, kStemTopStation);
  // Where point 149, taken straight through stations 40 and 41, reaches the
  // centre plane; never beyond station 42.
  if (fineY(kDeckPoint - 1, kStemStation) == fineY(kDeckPoint - 1, kBowStation)) {
    stemX(1) = X42;
  } else {
    stemX(1) = std::min(
        X42, X40 - (X41 - X40) * fineY(kDeckPoint - 1, kBowStation) /
                       (fineY(kDeckPoint - 1, kStemStation) - fineY(kDeckPoint - 1, kBowStation)));
  }
}

}  // namespace morvenda
