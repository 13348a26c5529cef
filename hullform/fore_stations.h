#pragma once

// The first two steps of BuildStationsAndStern, on their own so that tests
// can look at the hull between them.

namespace morvenda {

// Fine points 101..150 of station 20 from curve 2 and of station 40 from
// curve 3 (station 40's are the raw bow shape until the next step).
void BuildEndStationTopsides();

// Stations 20..40 in increasing order: topsides blended between stations 20
// and 40, the 31-point sections, and the running area, girth and moment.
void BuildForeStationSections();

}  // namespace morvenda
