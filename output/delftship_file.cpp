// Placeholder until this room is built.
#include "output/writers.h"
namespace morvenda {
void WriteDelftShipFile() {}
}  // namespace morvenda
