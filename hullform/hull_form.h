#pragma once

// The hull-form generation as the other rooms see it: the driver that the
// run sequence calls. Everything it builds goes into the run's records
// (model/records.h); failures are status codes (model/status.h). The depth
// search in the main section that the section-file writer uses:
// hullform/section_family.h. The steps by name, which only the tests and
// the bench call: hullform/test_hooks.h.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The whole hull from the input and the spacing tables, step by step until
// one fails; returns 0 after a complete hull or the failing step's code.
// Errors go to the console, warnings also to the report on reportUnit.
HullStatus GenerateHullForm(RunRecords& records, int reportUnit);

}  // namespace morvenda
