// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void FitSectionalAreaCurve(double, std::int32_t&) {}
void FindMaxSectionPosition(double, double, double, std::int32_t, double, std::int32_t&) {}
double EvaluatePolynomialAreaCurve(double) { return 0.0; }
}  // namespace morvenda
