#pragma once

// The hull-form generation as the other rooms see it: the driver that the
// run sequence calls, and the depth search in the main section that the
// section-file writer uses. Everything it builds goes into the shared
// records (run/records.h); failures are status codes (run/status.h).
// The steps by name: hullform/hull_form_steps.h.

#include <cstdint>

namespace morvenda {

// The whole hull, step by step until one fails; status 0 on entry
// (AbortFlag), 0 after a complete hull or the failing step's code.
void GenerateHullForm(std::int32_t& status);

// Depth z in the main section's fine points: the point j above it (searched
// from fore station k's first point on) and the fraction f towards j + 1.
// Part of the section family.
void LocateMainSectionDepth(double z, std::int32_t k, std::int32_t& j, double& f);

}  // namespace morvenda
