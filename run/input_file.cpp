// Placeholder until this room is built.
#include "run/input_file.h"
namespace morvenda {
void ReadInputFile(std::string&, std::int32_t&) {}
void InitSpacingTables(double, double) {}
}  // namespace morvenda
