#pragma once

// The last step of the hull generation: the stations from the main section
// to the bow, the bow overhang and stem, the hydrostatic sums with the aft
// stations, and the stern with its transom and overhang stations.

#include "model/records.h"
#include "model/status.h"

namespace morvenda {

// The fore-station topsides and sections, the bow overhang and stem, the
// hydrostatic sums with the aft stations, and the stern with the overhang
// stations, on every record of the run (status 1-3 or 100).
HullStatus BuildStationsAndStern(RunRecords& records, bool autoTransom);

}  // namespace morvenda
