// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void BuildSternAndOverhangStations(bool, std::int32_t&) {}
}  // namespace morvenda
