// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void FitFullFormAreaCurve(double, double, double, double, std::int32_t&) {}
double EvaluateFullFormAreaCurve(double) { return 0.0; }
}  // namespace morvenda
