#pragma once

// Status codes of the hull generation (AbortFlag), by name; the numbers are
// those the failures have always had. The message texts stand beside the
// code that prints them.

#include <cstdint>

namespace morvenda {

enum class HullStatus : std::int32_t {
  kSuccess = 0,
  // Main section: no bracket of its shape parameter, a negative one, no
  // convergence. 1 also when an area curve's search has no bracket.
  kNoBracket = 1,
  kNegativeShape = 2,
  kNoConvergence = 3,
  // A stern spline that cannot be fitted, with the fit's own code.
  kSternSplineNotIncreasing = 1,
  kSternSplineCollinearTriple = 2,
  kSternSplinePassLimit = 3,
  kTopsidesInflection = 4,
  kForeshipTooNarrow = 5,
  kWaterplaneIterationLimit = 12,
  kWaterplaneSingularJacobian = 14,
  kWaterplaneZeroDiagonal = 15,
  kUSectionImpossible = 20,
  kDraftNotBelowDepth = 99,
  kTransomTooSmall = 100,
  kIterationLimit = 101,  // an area curve's search ran out of iterations
  kStationPlacementFailed = 131,
  kCpTooSmallForebody = 133,
  kCpTooSmallAfterbody = 134,
  kWaterplaneNoMatch = 999,
};

}  // namespace morvenda
