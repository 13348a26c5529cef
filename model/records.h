#pragma once

// The records of one run, gathered in one value (RunRecords) that the run
// sequence makes zeroed when the run starts and hands to each step and
// writer, each taking the records it reads or writes. Lengths are in the
// unit of Lwl, depths positive downward from the design waterline (DWL).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "model/indexed_array.h"
#include "model/point_grid.h"
#include "model/status.h"

namespace morvenda {

// Logical flags of the records: 32-bit integers, -1 true, 0 false.
inline constexpr std::int32_t kTrue = -1;
inline constexpr std::int32_t kFalse = 0;

// The input after conversion and the principal dimensions.
struct HullParametersRecord {
  double Lwl;             // length of the design waterline
  double Bwl;             // beam of the waterline
  double Tcb;             // draft of the canoe body
  double Bdeck;           // beam at the deck
  double BdeckRatio;      // Bdeck / Bwl as read
  double CP;              // prismatic coefficient
  double CM;              // midship-section coefficient
  double LCB;             // centre of buoyancy, forward of the midpoint of the DWL
  double LCF;             // centre of flotation, forward of the midpoint of the DWL
  double AwlCoef;         // waterplane area / volume^(2/3)
  double DwlAngle;        // main section angle at the DWL, from the vertical, radians
  double KeelAngle;       // deadrise at the keel, from the horizontal, radians
  double D;               // depth, keel to deck at the side
  double TOH;             // transom overhang as a fraction of Lwl
  double TransomInput;    // transom value as read; 999 = automatic transom
  double SternInput;      // stern value as read
  double U_SEC;           // U-section exponent as read
  double ForeshipFactor;  // widening factor of the bow deck
  double Pi;              // 3.141592653589793
  double RoundoffEps;     // 2^-50
};

// Frame and curves of the sections.
struct MainSectionRecord {
  double HalfBwl;        // b = Bwl / 2
  double SectionTcb;     // T = Tcb
  double TanKeelAngle;   // tan(KeelAngle)
  double DwlSlope;       // slope of curve 1 at the DWL, relative to the diagonal
  double KeelSlope;      // slope of curve 1 at the keel
  double DiagonalRatio;  // (b^2 + T^2) / (b T)
  // (curve, coefficient): curve 1 underwater, 2 main topsides, 3 bow topsides;
  // coefficients c1, c2, c3, c4, p.
  IndexedArray2<double, 1, 3, 1, 5> SectionCoef;
  double MainTopsideFrame;  // frame value of the deck edge, curve 2
  double BowTopsideFrame;   // frame value of the bow deck edge, curve 3
  double HalfBdeck;         // Bdeck / 2
  double DeckDepth;         // T - D (negative: deck above the DWL)
  double DiagonalSq;        // b^2 + T^2
  // U-shaped lower part of the fore station being built: start parameter,
  // span, four cubic coefficients, start depth.
  IndexedArray<double, 1, 7> USectionCurve;
};

// The sectional area curve and the displacement.
struct SectionalAreaCurveRecord {
  double HalfMaxArea;          // CM b T
  double HalfVolume;           // Lwl CM b T CP
  double SacRoot;              // sqrt(HalfMaxArea)
  double SacQuad;              // quadratic coefficient v
  double SacCubicFwd;          // cubic coefficient forward of the maximum section
  double SacCubicAft;          // cubic coefficient aft of the maximum section
  double X0;                   // maximum section to the forward end of the DWL
  double XAft;                 // X0 - Lwl
  double SacLcb;               // centroid of the polynomial curve
  std::int32_t FullFormInUse;  // flag: the full-form curve replaces the polynomial one
  double FullFormA;            // shape parameter a of the full-form curve
  double FullFormArea;         // area integral of the full-form curve over its unit run
  double FullFormCentroid;     // centroid of the full-form curve, fraction of its run
};

// The two waterplane shape parameters and what they produce.
struct WaterplaneFitRecord {
  double WaterplaneParam1;  // breadth of the fore stations
  double WaterplaneParam2;  // breadth of the aft stations
  double WaterplaneScale1;  // scale of the solver's first variable
  double WaterplaneScale2;  // scale of the solver's second variable
  double AwlResidual;       // achieved minus target AwlCoef
  double LcfResidual;       // achieved minus target LCF, fraction of Lwl
  IndexedArray<double, 0, kBowStation> WaterlineBreadth;  // full breadth of station s at the DWL
};

struct SpacingTablesRecord {
  IndexedArray<double, 1, kWaterlinePoint> CosineSpacing;  // parameter of main-section point i
  IndexedArray<double, 4, kMainSectionStation> KeelDepth;  // keel depth of aft station s
};

// Per-station values.
struct StationTableRecord {
  IndexedArray<double, 0, kStemTopStation> StationX;
  IndexedArray<double, 0, kBowStation> SectionScale;
  IndexedArray<double, 0, kBowStation> SectionScaleSq;
  IndexedArray<double, 0, 19> BreadthFactor;
  IndexedArray<double, 0, kBowStation> SectionArea;  // half area below the DWL
  IndexedArray<std::int32_t, 0, 19>
      LastPoint;  // last coarse point (kCoarseDeckPoint = full section)
  std::int32_t FirstAftStation;
  std::int32_t BowFirstPoint;
  double TransomHeight;  // height above the DWL of the aft scaling centre
  IndexedArray<double, 1, 2> StemX;
  IndexedArray<double, 1, 2> StemZ;
};

// The 31-point sections of stations 0..40, (point, station).
struct SectionOffsetsRecord {
  IndexedArray2<double, 0, kCoarseDeckPoint, 0, kBowStation> SectionY;
  IndexedArray2<double, 0, kCoarseDeckPoint, 0, kBowStation> SectionZ;
};

// The 151-point sections of stations 20..42, (point, station).
struct FineSectionsRecord {
  IndexedArray2<double, 0, kDeckPoint, kMainSectionStation, kStemTopStation> FineY;
  IndexedArray2<double, 0, kDeckPoint, kMainSectionStation, kStemTopStation> FineZ;
};

// Cumulative integrals along the fine points, from the keel up to point i.
struct SectionIntegralsRecord {
  IndexedArray2<double, 0, kDeckPoint, kMainSectionStation, kBowStation> FineArea;
  IndexedArray2<double, 0, kDeckPoint, kMainSectionStation, kBowStation> FineGirth;
  IndexedArray2<double, 0, kDeckPoint, kMainSectionStation, kBowStation> FineMomentZ;
  IndexedArray2<double, 0, kDeckPoint, 0, 19> AftGirth;
};

struct HydrostaticResultsRecord {
  double WettedSurface;
  double FrictionSurface;
  double BM;
  double VCB;
};

// The records of one run.
struct RunRecords {
  HullParametersRecord HullParameters;
  MainSectionRecord MainSection;
  SectionalAreaCurveRecord SectionalAreaCurve;
  WaterplaneFitRecord WaterplaneFit;
  SpacingTablesRecord SpacingTables;
  StationTableRecord StationTable;
  SectionOffsetsRecord SectionOffsets;
  FineSectionsRecord FineSections;
  SectionIntegralsRecord SectionIntegrals;
  HydrostaticResultsRecord HydrostaticResults;
  HullStatus AbortFlag;  // status of the hull generation
};
static_assert(std::is_aggregate_v<RunRecords> && std::is_trivially_copyable_v<RunRecords> &&
              std::is_trivially_destructible_v<RunRecords>);

// The records of one run, zeroed, on the heap: they hold some 180 KB, most
// of it the fine sections and their integrals, more than a small stack can
// take. The memory comes from calloc, where a block this large is a run of
// fresh zero pages: a pass that zeroed them again would cost a short run as
// much as all its own work. RunRecords is an aggregate of plain values, so
// the zero bytes are its zeroed fields.
struct RunRecordsRelease {
  void operator()(RunRecords* records) const { std::free(records); }
};
using RunRecordsPointer = std::unique_ptr<RunRecords, RunRecordsRelease>;

// Where the system has no memory for them, the records go as operator new
// goes: the new handler (the run's end, once it is set up), else the
// exception, which the runtime may then have no memory left to make.
inline RunRecordsPointer MakeRunRecords() {
  for (;;) {
    if (void* memory = std::calloc(1, sizeof(RunRecords))) {
      return RunRecordsPointer(static_cast<RunRecords*>(memory));
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace morvenda
