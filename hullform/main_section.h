#pragma once

// The main section, station 20: its frame values, the shape parameter k of
// its underwater curve (curve 1) so that the area coefficient equals CM, and
// the warnings when it comes out hollow at the keel or at the DWL.

#include <cstdint>

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The coefficients SectionCoef(row, 1..5) of one curve of the main section:
// row 1 underwater, 2 the topsides, 3 the bow topsides; p is the shape
// parameter.
struct SectionCurve {
  double c1;
  double c2;
  double c3;
  double c4;
  double p;
};
SectionCurve ReadSectionCurve(const MainSectionRecord& section, std::int32_t row);

// Frame values, shape parameter (status 1, 2 or 3 with the console line when
// there is none) and the concavity warnings, which go to the console and
// the report on reportUnit.
HullStatus FitMainSection(const HullParametersRecord& hull, MainSectionRecord& section,
                          int reportUnit);

}  // namespace morvenda
