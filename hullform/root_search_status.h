#pragma once

// The hull's status after a Brent search of one of its steps.

#include "model/status.h"
#include "numerics/brent.h"

namespace morvenda {

// 0 when the search converged, 1 without a bracket, and the step's own code
// for the iteration limit.
inline HullStatus RootSearchStatus(BrentOutcome outcome, HullStatus iterationLimitStatus) {
  switch (outcome) {
    case BrentOutcome::kConverged:
      return HullStatus::kSuccess;
    case BrentOutcome::kNoBracket:
      return HullStatus::kNoBracket;
    case BrentOutcome::kIterationLimit:
      break;
  }
  return iterationLimitStatus;
}

}  // namespace morvenda
