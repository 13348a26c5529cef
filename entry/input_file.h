#pragma once

// The case file MV##IN.TXT: title and 18 values into HullParameters, and the
// spacing tables that follow from them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/records.h"

namespace morvenda {

// What the case file gives a run.
struct CaseFile {
  HullParametersRecord hull{};  // the values after conversion; RoundoffEps is the run's
  std::string runTitle;         // kRunTitleWidth characters
  std::int32_t exportSelector = 0;
};

// Reads the open input file (unit 1) from its first line: the title and the
// 18 values on lines 4, 6, ..., 38, then converts them.
CaseFile ReadInputFile();

// The first `width` bytes of `text` (padded with blanks), where the cut
// would fall inside a well-formed UTF-8 character ending before it instead,
// with blanks in its place: the field keeps its width and holds no part of
// a character. Text of single-byte characters is cut at `width` as it is.
std::string TitleOfWidth(const std::string& text, std::size_t width);

// CosineSpacing(1..100) and KeelDepth(4..20).
void InitSpacingTables(SpacingTablesRecord& tables, double tcb, double pi);

}  // namespace morvenda
