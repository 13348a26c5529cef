// Placeholder until this room is built.
#include "output/writers.h"
namespace morvenda {
void WriteSectionalAreaCurve(std::string_view) {}
}  // namespace morvenda
