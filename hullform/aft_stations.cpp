// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void BuildAftStationsAndHydrostatics(StationBreadths&) {}
}  // namespace morvenda
