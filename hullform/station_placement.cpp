// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void SolveCubicInBracket(double, double, double& root, double, double, double, double, double,
                         double, std::int32_t& status) { root = 0.0; status = 0; }
}  // namespace morvenda
