#pragma once

// Numbers fixed for the whole program.

namespace morvenda {

// The round-off unit of the tolerances (RoundoffEps): 2^-50, four times the
// machine epsilon of a double.
inline constexpr double kRoundoffEps = 0x1p-50;
static_assert(kRoundoffEps == 8.881784197001252e-16);

}  // namespace morvenda
