#pragma once

// The report and the export files. Each writes into the file the run
// sequence opened for it just before, and only reads the records it takes
// (the offsets export also re-shapes station 42 first).

#include <string_view>

#include "model/records.h"
#include "output/export_walk.h"

namespace morvenda {

void WriteMainReport(const HullParametersRecord& hull, const SectionalAreaCurveRecord& areaCurve,
                     const StationTableRecord& stations, const SectionOffsetsRecord& offsets,
                     const HydrostaticResultsRecord& results, std::string_view runTitle,
                     int titleLength);
void WriteSectionalAreaCurve(const StationTableRecord& stations, std::string_view runTitle);
void WriteRhinoScript(const HullLines& lines);
void WriteDelftShipFile(const HullLines& lines);
void WriteProSurfFile(const HullLines& lines);
void WriteOffsetsFile(const MainSectionRecord& section, const SectionalAreaCurveRecord& areaCurve,
                      const SectionOffsetsRecord& offsets, StationTableRecord& stations,
                      FineSectionsRecord& fine);
void WriteSplOffFile(const HullParametersRecord& hull, const HullLines& lines,
                     std::string_view runTitle);

}  // namespace morvenda
