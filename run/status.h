#pragma once

// Status codes of the hull generation (AbortFlag). 0 is success; the message
// texts stand beside the code that prints them.

#include <cstdint>

namespace morvenda::status {

inline constexpr std::int32_t kSuccess = 0;
// 1..3: main section (no bracket, negative shape, no convergence); 1 and 101
// also from the area curves; 1..3 also from a failed stern spline fit.
inline constexpr std::int32_t kNoBracket = 1;
inline constexpr std::int32_t kNegativeShape = 2;
inline constexpr std::int32_t kNoConvergence = 3;
inline constexpr std::int32_t kTopsidesInflection = 4;
inline constexpr std::int32_t kForeshipTooNarrow = 5;
inline constexpr std::int32_t kWaterplaneIterationLimit = 12;
inline constexpr std::int32_t kWaterplaneSingularJacobian = 14;
inline constexpr std::int32_t kWaterplaneZeroDiagonal = 15;
inline constexpr std::int32_t kUSectionImpossible = 20;
inline constexpr std::int32_t kDraftNotBelowDepth = 99;
inline constexpr std::int32_t kTransomTooSmall = 100;
inline constexpr std::int32_t kIterationLimit = 101;
inline constexpr std::int32_t kStationPlacementFailed = 131;
inline constexpr std::int32_t kCpTooSmallForebody = 133;
inline constexpr std::int32_t kCpTooSmallAfterbody = 134;
inline constexpr std::int32_t kWaterplaneNoMatch = 999;

}  // namespace morvenda::status
