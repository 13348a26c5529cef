#pragma once

// The report and the export files. Each writes into the file the run
// sequence opened for it just before, and only reads the shared records
// (the offsets export also re-shapes station 42 first).

#include <string_view>

namespace morvenda {

void WriteMainReport(std::string_view runTitle, int titleLength);
void WriteSectionalAreaCurve(std::string_view runTitle);
void WriteRhinoScript();
void WriteDelftShipFile();
void WriteProSurfFile();
void WriteOffsetsFile();
void WriteSplOffFile(std::string_view runTitle);

}  // namespace morvenda
