/*
 * Builds the rest of the hull on the run's records in a fixed order: the fore-station topsides and
 * sections, the bow overhang and stem, the aft stations with the hydrostatics, and then the stern.
 */
#include "hullform/stations_and_stern.h"

#include "hullform/aft_stations.h"
#include "hullform/bow.h"
#include "hullform/fore_stations.h"
#include "hullform/stern.h"
#include "model/records.h"
#include "model/status.h"

namespace morvenda {

HullStatus BuildStationsAndStern(RunRecords& records, bool autoTransom) {
  BuildEndStationTopsides(records.MainSection, records.FineSections);
  BuildForeStationSections(records.MainSection, records.StationTable, records.FineSections,
                           records.SectionIntegrals, records.SectionOffsets);
  BuildBowOverhangAndStem(records.SectionOffsets, records.StationTable, records.FineSections);
  // Runs before the stern, which reads the aft stations' positions, scales, breadth factors and
  // offsets at stations 5..9.
  BuildAftStationsAndHydrostatics(records, records.WaterplaneFit.WaterlineBreadth);
  // The stern's status is the only status this step returns.
  return BuildSternAndOverhangStations(records.HullParameters, records.MainSection,
                                       records.SectionalAreaCurve, records.FineSections,
                                       records.StationTable, records.SectionOffsets, autoTransom);
}

}  // namespace morvenda
