// Placeholder until this room is built.
#include "output/writers.h"
namespace morvenda {
void WriteSplOffFile(std::string_view) {}
}  // namespace morvenda
