// Placeholder until this room is built.
#include "hullform/hull_form.h"
namespace morvenda {
void BuildBowOverhangAndStem() {}
}  // namespace morvenda
