// Placeholder until this room is built.
#include "spline/rational_spline.h"
namespace morvenda {
// Ignores every input, leaves the coefficients and shapes untouched, and always reports status 1.
void FitRationalSpline(std::int32_t, const SplineVector&, const SplineVector&, SplineCoefficients&,
                       SplineShapes&, std::int32_t& status) { status = 1; }
// Sets the value and both derivatives to zero for any x; the last status argument is not written.
void EvaluateRationalSpline(std::int32_t, const SplineVector&, const SplineCoefficients&,
                            const SplineShapes&, double, double& y, double& dy, double& d2y,
                            std::int32_t&) { y = dy = d2y = 0.0; }
}  // namespace morvenda
