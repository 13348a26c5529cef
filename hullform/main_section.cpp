// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void FitMainSection(std::int32_t&) {}
void EvaluateMainSectionArea(double, double& cm) { cm = 0.0; }
void FindMainSectionShape(double, double, double, double, double, std::int32_t&) {}
}  // namespace morvenda
