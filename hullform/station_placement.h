#pragma once

// The second half of one section-family evaluation: the stations 5..39 are
// placed along the hull where the sectional area curve has their half areas,
// and the waterplane that their breadths span is compared with the targets.

#include <cstdint>

#include "hullform/hull_form.h"

namespace morvenda {

// Places stations 21..39 and 19..5 (status 131 when one cannot be placed,
// returning at once) and then writes status 0, StationX(4) and both
// residuals.
void PlaceStationsAndResiduals(double& awlResidual, double& lcfResidual,
                               StationBreadths& waterlineBreadth, std::int32_t& status);

}  // namespace morvenda
