#pragma once

// The root of a cubic inside a bracket, as the station placement needs it.

namespace morvenda {

// The root of c3 x^3 + c2 x^2 + c1 x + c0 = target between x1 and x2 (the
// far end widened by 0.1 per cent up to five times), to xacc; false when
// there is none, with root the last far end or the last iterate.
bool SolveCubicInBracket(double x1, double x2, double& root, double c3, double c2, double c1,
                         double c0, double target, double xacc);

}  // namespace morvenda
