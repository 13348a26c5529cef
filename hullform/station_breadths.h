#pragma once

// The full breadth at the DWL of each station 0..40, as the waterplane fit
// leaves it in WaterlineBreadth and the later steps read it.

#include "model/indexed_array.h"
#include "model/point_grid.h"

namespace morvenda {

using StationBreadths = IndexedArray<double, 0, kBowStation>;

}  // namespace morvenda
