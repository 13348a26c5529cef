// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void FitWaterplane(std::int32_t&, bool& waterplaneNoMatch) { waterplaneNoMatch = false; }
}  // namespace morvenda
