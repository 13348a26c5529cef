// Placeholder until this room is built.
#include "output/writers.h"
namespace morvenda {
void WriteRhinoScript() {}
}  // namespace morvenda
