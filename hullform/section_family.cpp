// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void BuildSectionFamily(double&, double&, StationBreadths&, std::int32_t&) {}
void FitUSection(double, std::int32_t, std::int32_t&) {}
void LocateMainSectionDepth(double, std::int32_t, std::int32_t& j, double& f) { j = 0; f = 0.0; }
}  // namespace morvenda
