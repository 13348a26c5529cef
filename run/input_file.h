#pragma once

// The case file MV##IN.TXT: title and 18 values into HullParameters, and the
// spacing tables that follow from them.

#include <cstdint>
#include <string>

#include "run/records.h"

namespace morvenda {

// Reads the open input file (unit 1) from its first line: the title (70
// characters) and the 18 values on lines 4, 6, ..., 38, then converts them
// into hull.
void ReadInputFile(HullParametersRecord& hull, std::string& runTitle, std::int32_t& exportSelector);

// CosineSpacing(1..100) and KeelDepth(4..20).
void InitSpacingTables(SpacingTablesRecord& tables, double tcb, double pi);

}  // namespace morvenda
