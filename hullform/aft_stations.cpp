#include "hullform/aft_stations.h"

#include <cmath>
#include <cstdint>

#include "hullform/section_family.h"
#include "hullform/station_breadths.h"
#include "model/point_grid.h"
#include "numerics/checked_maths.h"

namespace morvenda {
namespace {

// Running trapezoid sums from the bow aft.
struct HullSums {
  double W = 0.0;  // wetted surface
  double F = 0.0;  // friction surface
  double V = 0.0;  // volume
  double M = 0.0;  // vertical moment about the DWL
  double I = 0.0;  // cubed half-breadths at the DWL
};

// What the sums take from one station.
struct StationValues {
  double x;   // StationX
  double zk;  // keel depth
  double wb;  // full breadth at the DWL
  double g;   // girth of the underwater half section
  double a;   // half area below the DWL
  double m;   // first moment of that area about the DWL
};

// The interval between station s (aft end) and station s+1 (fore end).
void AddInterval(const StationValues& s0, const StationValues& s1, HullSums& sums) {
  const double dx = s1.x - s0.x;
  // The wetted panel runs along the hull slanted by c: a third of the change
  // of keel depth and of full waterline breadth from one station to the
  // next, as far as the section's outline moves across the hull on average.
  const double c = ((s0.zk - s1.zk) + (s0.wb - s1.wb)) / 3.0;
  const double dl = maths::Sqrt(dx * dx + c * c);
  sums.W = sums.W + (s1.g + s0.g) * dl;
  sums.F = sums.F + (s1.g + s0.g) * dx;
  sums.V = sums.V + (s1.a + s0.a) * dx;
  sums.M = sums.M + (s1.m + s0.m) * dx;
  const double y0 = s0.wb / 2.0;
  const double y1 = s1.wb / 2.0;
  sums.I = sums.I + ((y0 * y0) * y0 + (y1 * y1) * y1) * 0.5 * dx;
}

// A fore station at its DWL point; its keel is its first coarse point.
StationValues ForeStation(const RunRecords& records, std::int32_t s,
                          const StationBreadths& waterlineBreadth) {
  const SectionIntegralsRecord& integrals = records.SectionIntegrals;
  return {.x = records.StationTable.StationX(s),
          .zk = records.SectionOffsets.SectionZ(FirstCoarsePoint(s), s),
          .wb = waterlineBreadth(s),
          .g = integrals.FineGirth(kWaterlinePoint, s),
          .a = integrals.FineArea(kWaterlinePoint, s),
          .m = integrals.FineMomentZ(kWaterlinePoint, s)};
}

// Girth table, section points and underwater values of aft station s.
StationValues BuildAftStation(RunRecords& records, std::int32_t s,
                              const StationBreadths& waterlineBreadth) {
  StationTableRecord& stations = records.StationTable;
  const FineSectionsRecord& fine = records.FineSections;
  const auto& fineY = fine.FineY;
  const auto& fineZ = fine.FineZ;
  auto& girth = records.SectionIntegrals.AftGirth;
  const double T = records.MainSection.SectionTcb;
  const double H = stations.TransomHeight;
  const double S = stations.SectionScale(s);
  const double B = stations.BreadthFactor(s);

  girth(0, s) = 0.0;
  for (std::int32_t i = 1; i <= kDeckPoint; ++i) {
    const double dz = fineZ(i, kMainSectionStation) - fineZ(i - 1, kMainSectionStation);
    const double dy = B * (fineY(i, kMainSectionStation) - fineY(i - 1, kMainSectionStation));
    girth(i, s) = girth(i - 1, s) + S * maths::Sqrt(dz * dz + dy * dy);
  }

  BuildScaledStationPoints(records.HullParameters, records.MainSection, fine, stations,
                           records.SectionOffsets, s, S, B, false);

  // The depth in station 20 whose image lies on the DWL.
  const double L = H / S - H;
  double g = 0.0;
  double m = 0.0;
  if (L >= T) {
    stations.SectionArea(s) = 0.0;
  } else {
    const auto [i, q] = LocateMainSectionDepth(fine, L, kMainSectionStation);
    const auto& area = records.SectionIntegrals.FineArea;
    const auto& moment = records.SectionIntegrals.FineMomentZ;
    g = girth(i, s) + (girth(i + 1, s) - girth(i, s)) * q;
    const double a20 = area(i, kMainSectionStation) +
                       (area(i + 1, kMainSectionStation) - area(i, kMainSectionStation)) * q;
    const double m20 = moment(i, kMainSectionStation) +
                       (moment(i + 1, kMainSectionStation) - moment(i, kMainSectionStation)) * q;
    stations.SectionArea(s) = stations.SectionScaleSq(s) * B * a20;
    m = stations.SectionScaleSq(s) * S * B * m20;
  }
  return {.x = stations.StationX(s),
          .zk = records.SpacingTables.KeelDepth(s),
          .wb = waterlineBreadth(s),
          .g = g,
          .a = stations.SectionArea(s),
          .m = m};
}

}  // namespace

void BuildScaledStationPoints(const HullParametersRecord& hull, const MainSectionRecord& section,
                              const FineSectionsRecord& fine, StationTableRecord& stations,
                              SectionOffsetsRecord& offsets, std::int32_t s, double S, double B,
                              bool keelAboveDeckEmpty) {
  auto& sectionY = offsets.SectionY;
  auto& sectionZ = offsets.SectionZ;
  const double T = section.SectionTcb;
  const double H = stations.TransomHeight;
  const double deck = section.DeckDepth;

  const auto image = [&](std::int32_t k) {
    sectionY(k, s) = S * B * sectionY(k, kMainSectionStation);
    sectionZ(k, s) = (sectionZ(k, kMainSectionStation) + H) * S - H;
  };
  const auto repeatFrom = [&](std::int32_t last) {
    for (std::int32_t k = last + 1; k <= kCoarseDeckPoint; ++k) {
      sectionY(k, s) = sectionY(last, s);
      sectionZ(k, s) = sectionZ(last, s);
    }
  };

  if (!(hull.SternInput > 1.0)) {
    for (std::int32_t k = 0; k <= kCoarseDeckPoint; ++k) image(k);
    stations.LastPoint(s) = kCoarseDeckPoint;
    return;
  }

  // The depth in station 20 whose image lies at the deck.
  const double Ld = (deck + H) / S - H;
  if (keelAboveDeckEmpty && Ld >= T) {
    image(0);
    sectionY(1, s) = 0.0;
    sectionZ(1, s) = deck;
    repeatFrom(1);
    stations.LastPoint(s) = 0;
    return;
  }
  const auto [i, q] = LocateMainSectionDepth(fine, Ld, kMainSectionStation);
  const std::int32_t j = i / kCoarseStep;
  const auto& fineY = fine.FineY;
  const double yc = fineY(i, kMainSectionStation) +
                    (fineY(i + 1, kMainSectionStation) - fineY(i, kMainSectionStation)) * q;
  for (std::int32_t k = 0; k <= j; ++k) image(k);
  sectionY(j + 1, s) = S * B * yc;
  sectionZ(j + 1, s) = deck;
  repeatFrom(j + 1);
  stations.LastPoint(s) = j + 1;
}

void BuildAftStationsAndHydrostatics(RunRecords& records, const StationBreadths& waterlineBreadth) {
  StationTableRecord& stations = records.StationTable;
  HydrostaticResultsRecord& results = records.HydrostaticResults;
  HullSums sums;

  // Fore body: intervals 39/40 down to 20/21.
  StationValues fore = ForeStation(records, kBowStation, waterlineBreadth);
  for (std::int32_t s = 39; s >= kMainSectionStation; --s) {
    const StationValues aft = ForeStation(records, s, waterlineBreadth);
    AddInterval(aft, fore, sums);
    fore = aft;
  }
  results.WettedSurface = sums.W;
  results.FrictionSurface = sums.F;
  stations.SectionArea(kMainSectionStation) =
      records.SectionIntegrals.FineArea(kWaterlinePoint, kMainSectionStation);

  // Station 4 for the sums: its scale maps the keel of station 20 onto the DWL.
  const double T = records.MainSection.SectionTcb;
  const double H = stations.TransomHeight;
  stations.SectionScale(4) = H / (T + H);
  stations.SectionScaleSq(4) = stations.SectionScale(4) * stations.SectionScale(4);
  stations.BreadthFactor(4) = 1.0 + records.WaterplaneFit.WaterplaneParam2;

  // Aft body: intervals 19/20 down to 4/5; station 20, where the fore body
  // ended, keeps its fine values but takes its keel depth from the aft table.
  fore.zk = records.SpacingTables.KeelDepth(kMainSectionStation);
  for (std::int32_t s = 19; s >= 4; --s) {
    const StationValues aft = BuildAftStation(records, s, waterlineBreadth);
    AddInterval(aft, fore, sums);
    fore = aft;
  }

  results.WettedSurface = sums.W;
  results.FrictionSurface = sums.F;
  results.VCB = sums.M / sums.V;
  results.BM = ((2.0 * sums.I) / 3.0) / sums.V;
}

}  // namespace morvenda
