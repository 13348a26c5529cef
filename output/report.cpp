// Placeholder until this room is built.
#include "output/writers.h"
namespace morvenda {
void WriteMainReport(std::string_view, int) {}
}  // namespace morvenda
