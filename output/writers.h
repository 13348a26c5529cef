#pragma once

// The report and the export files. Each writes into the file the run
// sequence opened for it just before on `unit`, and only reads the records
// it takes (the offsets export also re-shapes station 42 first).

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
void WriteOffsetsFile(int unit, const MainSectionRecord& section,
                      const SectionalAreaCurveRecord& areaCurve,
                      const SectionOffsetsRecord& offsets, StationTableRecord& stations,
                      FineSectionsRecord& fine);
void WriteSplOffFile(int unit, const HullParametersRecord& hull, const HullLines& lines,
                     std::string_view runTitle);

}  // namespace morvenda
