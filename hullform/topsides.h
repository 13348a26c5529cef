#pragma once

// Topsides of the main section (curve 2) and of the bow (curve 3): both
// continue the underwater main section above the DWL with the same slope and
// curvature at the DWL point, written in the diagonal frame of curve 1.

#include <cstdint>

namespace morvenda {

// Both curves (status 4 or 5 with the console line when one cannot be
// built), and the warning of a bow curve that bends back.
void FitTopsides(std::int32_t& status);

}  // namespace morvenda
