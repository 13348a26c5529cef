// Placeholder until this room is built.
#include "output/export_walk.h"
namespace morvenda {
double ExportX(ExportOrigin, int) { return 0.0; }
double ExportHeight(double depth) { return -depth; }
void WalkExportPoints(ExportOrigin, ExportWalkVisitor&) {}
}  // namespace morvenda
