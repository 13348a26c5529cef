// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void BuildStationsAndStern(StationBreadths&, bool, std::int32_t& status) { status = 0; }
}  // namespace morvenda
