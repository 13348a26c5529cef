#pragma once

// The report and the export files. Each writes into the file the run
// sequence opened for it just before on `unit`, and only reads the records
// it takes. The one change of the records a format needs, station 42 for
// the offsets table, is a step of its own that the run sequence takes
// before that writer.

#include <cstdint>
#include <string_view>

#include "model/records.h"
#include "output/export_walk.h"

namespace morvenda {

void WriteMainReport(int unit, const HullParametersRecord& hull,
                     const SectionalAreaCurveRecord& areaCurve, const StationTableRecord& stations,
                     const SectionOffsetsRecord& offsets, const HydrostaticResultsRecord& results,
                     std::string_view runTitle);
void WriteSectionalAreaCurve(int unit, const StationTableRecord& stations,
                             std::string_view runTitle);
void WriteRhinoScript(int unit, const HullLines& lines);
void WriteDelftShipFile(int unit, const HullLines& lines);
void WriteProSurfFile(int unit, const HullLines& lines);
void WriteOffsetsFile(int unit, const HullLines& lines, std::int32_t station42FirstPoint);
void WriteSplOffFile(int unit, const HullParametersRecord& hull, const HullLines& lines,
                     std::string_view runTitle);

// The offsets table's bow: station 42 moved half-way towards station 41 and
// its topsides given the half-breadths that stations 35..41 extrapolate
// to, where those are positive. Returns the first point of station 42 that
// the table writes: the one below the first positive point, or 100. The
// records keep the change.
std::int32_t ReshapeStation42ForOffsets(StationTableRecord& stations, FineSectionsRecord& fine);

}  // namespace morvenda
