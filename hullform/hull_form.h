#pragma once

// The hull-form generation as the other rooms see it: the driver that the
// run sequence calls, and the depth search in the main section that the
// section-file writer uses. Everything it builds goes into the run's
// records (run/records.h); failures are status codes (run/status.h).
// The steps by name: hullform/hull_form_steps.h.

#include <cstdint>

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The whole hull from the input and the spacing tables, step by step until
// one fails; returns 0 after a complete hull or the failing step's code.
// Errors go to the console, warnings also to the report on reportUnit.
HullStatus GenerateHullForm(RunRecords& records, int reportUnit);

// Depth z in the main section's fine points: the point j above it (searched
// from fore station k's first point on) and the fraction f towards j + 1.
// Part of the section family.
void LocateMainSectionDepth(const FineSectionsRecord& fine, double z, std::int32_t k,
                            std::int32_t& j, double& f);

}  // namespace morvenda
