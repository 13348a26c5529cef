// Placeholder until this room is built.
#include "run/fatal.h"
namespace morvenda {
void SetUpFloatingPointAndEvents() {}
void WriteFatalReport(std::string_view, int, std::string_view) {}
}  // namespace morvenda
