/*
 * Tests the hull-generation driver's console and report messages, its step-by-step runs, and whole
 * program runs that abort inside hull generation. Unit tests build records by hand, call one step
 * such as FitMainSection, SetDeckValues, SetTransomHeight or ReportWaterplaneFit, and capture both
 * outputs through CaptureConsoleAndReport. CaseHull tests load a reference case and run it through
 * a named HullFormStep. Running in two parts must give the same records and console as one full
 * Generate. The end-to-end tests write an input file into a scratch directory, run the binary, and
 * compare its console and output files byte for byte.
 */
#include "hullform/hull_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hullform/main_section.h"
#include "hullform/test_hooks.h"
#include "model/records.h"
#include "model/status.h"
#include "tests/support/case_hull.h"
#include "tests/support/test_support.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

using testing::CaptureConsoleAndReport;
using testing::MainSectionInput;
using testing::MainSectionRecords;
using testing::StepOutput;

// A hull whose main section and area curve can be built: length 10, beam
// 3, draft 0.6.
RunRecordsPointer HullRecords(double dwlDeg, double keelDeg, double cm, double cp,
                              double lcbFromFpp) {
  // Main-section inputs in order: beam, draft, DWL angle, keel angle and section coefficient.
  RunRecordsPointer r = MainSectionRecords({3.0, 0.6, dwlDeg, keelDeg, cm});
  r->HullParameters.Lwl = 10.0;
  r->HullParameters.Bdeck = 3.2;
  r->HullParameters.CP = cp;
  // The position is given as a fraction of Lwl from the fore perpendicular and stored relative to
  // midship; for example, 0.52 gives (0.5 - 0.52) * 10 = -0.2.
  r->HullParameters.LCB = (0.5 - lcbFromFpp) * 10.0;
  r->HullParameters.D = 1.2;
  return r;
}

// --- Main section messages -------------------------------------------------

struct WarningCase {
  const char* name;
  MainSectionInput input;
  // Whether the keel warning and the DWL warning are expected, in that order.
  bool keel;
  bool dwl;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ConcavityWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ConcavityWarnings, GoToConsoleAndAfterAnEmptyLineToTheReport) {
  const WarningCase& c = GetParam();
  const auto r = MainSectionRecords(c.input);
  HullStatus status = HullStatus::kNoBracket;
  const StepOutput lines = CaptureConsoleAndReport(
      [&] { status = FitMainSection(r->HullParameters, r->MainSection, kReportUnit); });
  EXPECT_EQ(status, HullStatus::kSuccess);
  std::string console;
  std::string report;
  // The report copy of each warning is preceded by an empty line and the console copy is not. The
  // keel warning always comes before the DWL one.
  if (c.keel) {
    console += " Warning! main section concave at keel\r\n";
    report += "\r\n Warning! main section concave at keel\r\n";
  }
  if (c.dwl) {
    console += " Warning! main section concave at DWL\r\n";
    report += "\r\n Warning! main section concave at DWL\r\n";
  }
  EXPECT_EQ(lines.console, console);
  EXPECT_EQ(lines.report, report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConcavityWarnings,
    ::testing::Values(
        WarningCase{"HollowAtNeitherEnd", {3.0, 0.6, 10.0, 10.0, 0.55}, false, false},
        // Deep deadrise, full section.
        WarningCase{
            "HollowAtTheKeel", {2.6575, 0.6661, 10.075926, 22.073352, 0.757997}, true, false},
        // Strong flare at the DWL.
        WarningCase{"HollowAtTheDwl", {1.0776, 0.5222, 27.027504, 5.85967, 0.760631}, false, true},
        // Keel first.
        WarningCase{"HollowAtBothEnds", {2.0, 1.0, 70.0, 70.0, 0.4}, true, true}),
    testing::RowName());

TEST(MainSectionMessages, FailureIsOneConsoleLineAndNothingInTheReport) {
  // A section coefficient of 0.5 with 10 degree angles has no main section.
  const auto r = HullRecords(10.0, 10.0, 0.5, 0.6, 0.52);
  HullStatus status = HullStatus::kSuccess;
  const StepOutput lines =
      CaptureConsoleAndReport([&] { status = GenerateHullForm(*r, kReportUnit); });
  EXPECT_EQ(status, HullStatus::kNoBracket);
  EXPECT_EQ(lines.console, " Unable to determine main section for given parameters\r\n");
  EXPECT_EQ(lines.report, "");
  // The area curve was not tried.
  EXPECT_EQ(r->SectionalAreaCurve.HalfMaxArea, 0.0);
}

// --- Sectional area curve messages -----------------------------------------

struct AreaMessageCase {
  const char* name;
  double cp;
  double lcb;
  HullStatus status;
  const char* console;
};

void PrintTo(const AreaMessageCase& c, std::ostream* os) { *os << c.name; }

class AreaCurveMessages : public ::testing::TestWithParam<AreaMessageCase> {};

TEST_P(AreaCurveMessages, StopTheDriverAfterTheirLines) {
  const AreaMessageCase& c = GetParam();
  // All four rows share one main section with cm 0.7. Only CP and LCB vary, so each failure comes
  // from the area curve.
  const auto r = HullRecords(10.0, 10.0, 0.7, c.cp, c.lcb);
  HullStatus status = HullStatus::kSuccess;
  const StepOutput lines =
      CaptureConsoleAndReport([&] { status = GenerateHullForm(*r, kReportUnit); });
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(lines.console, c.console);
  // The deck values of the next step were not set.
  EXPECT_EQ(r->MainSection.HalfBdeck, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaCurveMessages,
    ::testing::Values(
        AreaMessageCase{"CpTooSmallForTheForebody", 0.4, 0.55, HullStatus::kCpTooSmallForebody,
                        " CP too small\r\n"
                        " can not find sectional area curve for given CP and/or LCB\r\n"},
        AreaMessageCase{"CpTooSmallForTheAfterbody", 0.4, 0.45, HullStatus::kCpTooSmallAfterbody,
                        " CP too small\r\n"
                        " can not find sectional area curve for given CP and/or LCB\r\n"},
        AreaMessageCase{"NoPolynomialCurve", 0.3, 0.5, HullStatus::kNoBracket,
                        " can not find sectional area curve for given CP and/or LCB\r\n"},
        AreaMessageCase{"NoFullFormCurve", 0.99, 0.5, HullStatus::kNoBracket,
                        " can not find sectional area curve for given CP and/or LCB\r\n"}),
    testing::RowName());

// --- Deck values and depth check -------------------------------------------

TEST(DepthCheck, DepthEqualToDraftStopsBeforeTheTransom) {
  const auto r = HullRecords(10.0, 10.0, 0.55, 0.6, 0.52);
  // Depth equal to draft, with an automatic transom set up, so the transom step would run if the
  // check did not stop the driver.
  r->HullParameters.D = r->HullParameters.Tcb;
  r->HullParameters.TransomInput = 999.0;
  r->HullParameters.SternInput = 0.8;
  HullStatus status = HullStatus::kSuccess;
  const StepOutput lines =
      CaptureConsoleAndReport([&] { status = GenerateHullForm(*r, kReportUnit); });
  EXPECT_EQ(status, HullStatus::kDraftNotBelowDepth);
  EXPECT_EQ(lines.console, "\r\n Draft can not be greater than depth!\r\n");
  EXPECT_EQ(lines.report, "");
  // Both deck values are stored before the test; nothing after it ran.
  EXPECT_EQ(r->MainSection.HalfBdeck, 1.6);
  EXPECT_EQ(r->MainSection.DeckDepth, 0.0);
  EXPECT_EQ(r->StationTable.TransomHeight, 0.0);
  EXPECT_EQ(r->WaterplaneFit.WaterplaneScale1, 0.0);
}

TEST(DepthCheck, DeckAboveTheWaterlinePasses) {
  const auto r = MakeRunRecords();
  r->HullParameters.Tcb = 0.6;
  // A deck 1e-10 above the waterline is enough to pass, and its depth is stored as a negative
  // value.
  r->HullParameters.D = 0.6000000001;
  HullStatus status = HullStatus::kNoBracket;
  const StepOutput lines =
      CaptureConsoleAndReport([&] { status = SetDeckValues(r->HullParameters, r->MainSection); });
  EXPECT_EQ(status, HullStatus::kSuccess);
  EXPECT_EQ(lines.console, "");
  EXPECT_LT(r->MainSection.DeckDepth, 0.0);
}

// --- Transom constant ------------------------------------------------------

struct TransomCase {
  const char* name;
  double transomInput;
  double sternInput;
  bool automatic;
  // The height is measured upwards from the waterline, so DeckDepth -0.8 is a freeboard of 0.8.
  double height;  // with Lwl 10, TOH 0.05 and a freeboard of 0.8
};

void PrintTo(const TransomCase& c, std::ostream* os) { *os << c.name; }

class TransomConstant : public ::testing::TestWithParam<TransomCase> {};

TEST_P(TransomConstant, SelectsAutomaticTransomAndScalingCentre) {
  const TransomCase& c = GetParam();
  const auto r = MakeRunRecords();
  r->HullParameters.Lwl = 10.0;
  r->HullParameters.TOH = 0.05;
  r->HullParameters.TransomInput = c.transomInput;
  r->HullParameters.SternInput = c.sternInput;
  // SetTransomHeight reads DeckDepth, so it must be set before the call.
  r->MainSection.DeckDepth = -0.8;
  // The return value says whether the automatic transom was chosen.
  EXPECT_EQ(SetTransomHeight(r->HullParameters, r->MainSection, r->StationTable), c.automatic);
  EXPECT_NEAR(r->StationTable.TransomHeight, c.height, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransomConstant,
                         ::testing::Values(
                             // Automatic: at least half the freeboard above the waterline.
                             TransomCase{"Automatic", 999.0, 0.2, true, 0.4},
                             TransomCase{"AutomaticJustAbove", 999.000009, 0.8, true, 0.64},
                             TransomCase{"AutomaticJustBelow", 998.999991, 0.2, true, 0.4},
                             // Just outside the threshold: the transom point h = TOH 999.00002 Lwl,
                             // moved towards the deck by the stern control.
                             TransomCase{"GivenJustOutsideAtTheTransomPoint", 999.00002, 0.0, false,
                                         0.05 * 999.00002 * 10.0},
                             TransomCase{"GivenJustOutsideAtTheDeck", 999.00002, 1.0, false, 0.8},
                             TransomCase{"GivenAQuarterTowardsTheDeck", 2.0, 0.25, false,
                                         1.0 - (-0.8 + 1.0) * 0.25}),
                         testing::RowName());

// --- Waterplane messages ---------------------------------------------------

struct WaterplaneCase {
  const char* name;
  // True when the solver finished but the fit missed the given area or LCF.
  bool noMatch;
  HullStatus solverStatus;
  HullStatus status;
  const char* console;
};

void PrintTo(const WaterplaneCase& c, std::ostream* os) { *os << c.name; }

class WaterplaneMessages : public ::testing::TestWithParam<WaterplaneCase> {};

TEST_P(WaterplaneMessages, KeepTheSolverCodeOrGive999WithSuggestions) {
  const WaterplaneCase& c = GetParam();
  const auto r = MakeRunRecords();
  r->HullParameters.Lwl = 10.0;
  r->HullParameters.LCF = (0.5 - 0.52) * 10.0;
  r->HullParameters.AwlCoef = 6.0;
  // The residuals appear in the suggested inputs: 6.25 is the given 6 plus the 0.25 area residual,
  // and 0.51 is the given LCF position of 0.52 moved by 0.01.
  r->WaterplaneFit.AwlResidual = 0.25;
  r->WaterplaneFit.LcfResidual = 0.01;
  HullStatus status = HullStatus::kSuccess;
  const StepOutput lines = CaptureConsoleAndReport([&] {
    status = ReportWaterplaneFit(r->HullParameters, r->WaterplaneFit, c.noMatch, c.solverStatus);
  });
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(lines.console, c.console);
  // Waterplane messages go to the console only.
  EXPECT_EQ(lines.report, "");
}

constexpr char kNoMatchLines[] =
    "\r\n Unable to match given waterplane area\r\n"
    " try input Awl / Vol^2/3 =  6.2500\r\n"
    " try input LCF/Lwl       =  0.5100\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, WaterplaneMessages,
    ::testing::Values(
        WaterplaneCase{"Matched", false, HullStatus::kSuccess, HullStatus::kSuccess, ""},
        WaterplaneCase{"SolverFailed", false, HullStatus::kWaterplaneSingularJacobian,
                       HullStatus::kWaterplaneSingularJacobian,
                       "\r\n Unable to match given waterplane area\r\n"},
        WaterplaneCase{"NoMatch", true, HullStatus::kSuccess, HullStatus::kWaterplaneNoMatch,
                       kNoMatchLines},
        WaterplaneCase{"NoMatchAtTheIterationLimit", true, HullStatus::kWaterplaneIterationLimit,
                       HullStatus::kWaterplaneNoMatch, kNoMatchLines}),
    testing::RowName());

// --- The steps by name ----------------------------------------------------

// The records the hull generation writes after its area curve (whose record
// has padding), as bytes.
std::string GeneratedRecords(const RunRecords& r) {
  std::string bytes;
  // Appends each record's raw object bytes, so two runs compare equal only if every byte of every
  // listed record matches.
  const auto add = [&bytes](const auto& record) {
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  };
  add(r.MainSection);
  add(r.WaterplaneFit);
  add(r.StationTable);
  add(r.SectionOffsets);
  add(r.FineSections);
  add(r.SectionIntegrals);
  add(r.HydrostaticResults);
  return bytes;
}

TEST(HullFormSteps, StopAfterTheStepAskedFor) {
  testing::CaseHull hull("case01");
  const RunRecords& r = hull.records();
  // Each RunThrough call continues from where the last one stopped. After the deck values, the
  // transom height is still 0, and after the transom, the waterplane scale is still 0.
  ASSERT_EQ(hull.RunThrough(HullFormStep::kDeckValues), HullStatus::kSuccess);
  EXPECT_NE(r.MainSection.DeckDepth, 0.0);
  EXPECT_EQ(r.StationTable.TransomHeight, 0.0);
  ASSERT_EQ(hull.RunThrough(HullFormStep::kTransom), HullStatus::kSuccess);
  EXPECT_NE(r.StationTable.TransomHeight, 0.0);
  EXPECT_EQ(r.WaterplaneFit.WaterplaneScale1, 0.0);
}

TEST(HullFormSteps, RunInPartsBuildTheDriversHullAndConsole) {
  std::string whole;
  std::vector<std::string> wholeConsole;
  {
    testing::CaseHull hull("case01");
    // The reference run is made in its own scope so that its CaseHull is gone before the split run
    // starts.
    ASSERT_EQ(hull.Generate(), HullStatus::kSuccess);
    whole = GeneratedRecords(hull.records());
    wholeConsole = hull.TakeConsole();
  }
  testing::CaseHull hull("case01");
  ASSERT_EQ(hull.RunThrough(HullFormStep::kWaterplaneFit), HullStatus::kSuccess);
  ASSERT_EQ(hull.RunThrough(HullFormStep::kStationsAndStern), HullStatus::kSuccess);
  // Comparing with == inside EXPECT_TRUE means a mismatch does not print both long byte strings.
  EXPECT_TRUE(GeneratedRecords(hull.records()) == whole);
  EXPECT_EQ(hull.TakeConsole(), wholeConsole);
}

// --- End to end: runs of the binary that stop in the hull generation --------

const char kBanner[] =
    " *********************************************\r\n"
    " *          Morvenda Version 3.4             *\r\n"
    " *********************************************\r\n"
    "\r\n"
    " type 2 digits ## of input file MV##IN.TXT and press ENTER\r\n"
    "\r\n";
// Printed when a run stops early. The final "press ENTER" prompt is answered by the second newline
// passed to RunMorvenda.
const char kAbortEnd[] = "\r\n Error! execution aborted\r\n\r\n press ENTER to exit\r\n";
// The single line each output file gets when a run aborts.
const char kAbortLine[] = " Error! execution aborted\r\n";

// An input file with the 18 values in their order, each followed by a label.
std::string InputFile(const std::vector<std::string>& values) {
  // Three header lines come before the values, and each value is followed by one label line.
  std::string text = "hull case\r\ndriver test\r\n values\r\n";
  for (const std::string& value : values) text += value + "\r\nlabel\r\n";
  return text;
}

struct AbortRun {
  std::string console;
  std::string report;
  std::string asec;
};

AbortRun RunCase(const testing::ScratchDir& dir, const std::string& digits,
                 const std::string& input) {
  testing::WriteFileBytes(dir / ("MV" + digits + "IN.TXT"), input);
  // The first line answers the two-digit prompt, and the second answers the exit prompt. An
  // aborted run still has to exit with status 0 and write nothing to stderr.
  const testing::RunResult run = testing::RunMorvenda(dir.path(), digits + "\n\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The report and the area-curve CSV are read by name from the two digits. The CSV must be empty
  // on every abort shown here.
  return {run.out, testing::ReadFileBytes(dir / ("MVOut_" + digits + ".TXT")),
          testing::ReadFileBytes(dir / ("ASEC_" + digits + ".CSV"))};
}

TEST(HullFormEndToEnd, MainSectionImpossibleMatchesTheReferenceConsole) {
  const std::filesystem::path caseDir = std::filesystem::path(MORVENDA_CASES_DIR) / "case07";
  testing::ScratchDir dir;
  const AbortRun run = RunCase(dir, "61", testing::ReadFileBytes(caseDir / "MV61IN.TXT"));
  EXPECT_EQ(run.console, testing::ReadFileBytes(caseDir / "expected" / "console.txt"));
  // The file comparison checks the stored reference, and the literal spells out what that
  // reference must contain.
  EXPECT_EQ(run.console, std::string(kBanner) +
                             " Unable to determine main section for given parameters\r\n" +
                             kAbortEnd);
  EXPECT_EQ(run.report, kAbortLine);
  EXPECT_EQ(run.asec, "");
}

TEST(HullFormEndToEnd, CpTooSmallAbortsWithBothAreaCurveLines) {
  testing::ScratchDir dir;
  const AbortRun run =
      RunCase(dir, "82",
              InputFile({"10", "3.3333333", "5", "1.05", "0.4", "0.7", "0.55", "0.55", "6", "10",
                         "10", "0.12", "5", "999", "0.5", "1", "1", "3"}));
  EXPECT_EQ(run.console, std::string(kBanner) + " CP too small\r\n" +
                             " can not find sectional area curve for given CP and/or LCB\r\n" +
                             kAbortEnd);
  EXPECT_EQ(run.report, kAbortLine);
  EXPECT_EQ(run.asec, "");
  // The ProSurf file also receives only the abort line.
  EXPECT_EQ(testing::ReadFileBytes(dir / "ProSurf_82.NWS"), kAbortLine);
}

TEST(HullFormEndToEnd, DepthCheckAbortsAfterTheWarningsInTheReport) {
  // Beam 2, draft 1, depth 1; both ends of the main section hollow.
  testing::ScratchDir dir;
  // The 70 degree angles are the same as the HollowAtBothEnds warning case, and the draft equals
  // the depth, so both warnings are printed before the depth check fails.
  const AbortRun run = RunCase(dir, "83",
                               InputFile({"10", "5", "2", "1.05", "0.6", "0.4", "0.52", "0.52", "6",
                                          "70", "70", "0.1", "5", "999", "0.5", "1", "1", "2"}));
  EXPECT_EQ(run.console, std::string(kBanner) + " Warning! main section concave at keel\r\n" +
                             " Warning! main section concave at DWL\r\n" +
                             "\r\n Draft can not be greater than depth!\r\n" + kAbortEnd);
  // The report keeps the warnings written before the abort, each with its empty line, and then the
  // abort line.
  EXPECT_EQ(run.report,
            "\r\n Warning! main section concave at keel\r\n"
            "\r\n Warning! main section concave at DWL\r\n"
            " Error! execution aborted\r\n");
  EXPECT_EQ(run.asec, "");
  // The DelftS file receives only the abort line.
  EXPECT_EQ(testing::ReadFileBytes(dir / "DelftS_83.TXT"), kAbortLine);
}

}  // namespace
}  // namespace morvenda
