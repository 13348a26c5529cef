// Section file at equal heights: the underwater part of stations 40 down to
// 4, each resampled at 21 heights from the main section's keel to the DWL.
// Fore stations are read from their own fine points, aft stations as the
// scaled main section they are; x is measured aft of station 40.

#include <cstdint>
#include <string>

#include "hullform/section_family.h"
#include "model/point_grid.h"
#include "output/export_walk.h"
#include "output/fixed_width_title.h"
#include "output/writers.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

constexpr RecordLayout kNumberLayout{"(E16.10,A1,E16.10)"};
constexpr double kZeroBreadthRatio = 1e-8;

void BeginBlock(int unit, const HullLines& lines, int s) {
  WriteRecord(unit, "(A5)", {"BEGIN"});
  WriteRecord(unit, kNumberLayout, {ExportX(lines, ExportOrigin::kForwardEnd, s)});
}

void WritePoint(int unit, double height, double halfBreadth) {
  WriteRecord(unit, kNumberLayout, {height, ",", halfBreadth});
}

// Fore station s at heights 0, 5, ..., 100 per cent of the draft, located in
// the main section's depths and interpolated in the station's own points.
void WriteForeBlock(int unit, double bwl, const HullLines& lines, int s) {
  const auto& fine = lines.fine;
  const double h = lines.section.SectionTcb;
  BeginBlock(unit, lines, s);
  for (int off = 0; off <= 100; off += 5) {
    const double z = h - (static_cast<double>(off) * h) / 100.0;
    const auto [j, f] = LocateMainSectionDepth(fine, z, s);
    double y = fine.FineY(j, s) + (fine.FineY(j + 1, s) - fine.FineY(j, s)) * f;
    if (y / bwl <= kZeroBreadthRatio) y = 0.0;
    WritePoint(unit, h - z, y);
  }
  WriteRecord(unit, "(A3)", {"END"});
}

// Aft station s: the main section scaled by SectionScale about the point
// TransomHeight above the DWL and widened by BreadthFactor.
void WriteAftBlock(int unit, const HullLines& lines, int s) {
  const auto& fine = lines.fine;
  const auto& stations = lines.stations;
  const double h = lines.section.SectionTcb;
  BeginBlock(unit, lines, s);
  for (int i = 0; i <= 20; ++i) {
    const double z = h - (static_cast<double>(i) * h) / 20.0;
    const double v =
        (stations.TransomHeight + z) / stations.SectionScale(s) - stations.TransomHeight;
    double y = 0.0;
    if (v >= h) {
      y = 0.0;  // below the main section's keel
    } else {
      const auto [j, f] = LocateMainSectionDepth(fine, v, kMainSectionStation);
      y = stations.SectionScale(s) * stations.BreadthFactor(s) *
          (fine.FineY(j, kMainSectionStation) +
           (fine.FineY(j + 1, kMainSectionStation) - fine.FineY(j, kMainSectionStation)) * f);
    }
    WritePoint(unit, h - z, y);
  }
  WriteRecord(unit, "(A3)", {"END"});
}

}  // namespace

void WriteSplOffFile(int unit, const HullParametersRecord& hull, const HullLines& lines,
                     std::string_view runTitle) {
  static_assert(kRunTitleWidth == 70);
  WriteRecord(unit, "(A1,A70)", {"#", FixedWidthTitle(runTitle, kRunTitleWidth)});
  WriteRecord(unit, "(A60)", {"#Hull sections created with Morvenda                        "});
  WriteRecord(unit, "(A1)", {"#"});
  WriteRecord(unit, "(A1)", {"3"});

  for (int s = kBowStation; s >= kMainSectionStation; --s) {
    WriteForeBlock(unit, hull.Bwl, lines, s);
  }
  for (int s = 19; s >= 4; --s) WriteAftBlock(unit, lines, s);

  WriteRecord(unit, "(A3)", {"EOF"});
}

}  // namespace morvenda
