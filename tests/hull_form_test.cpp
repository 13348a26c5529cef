/*
 * Tests the hull generation driver and its separate steps by the text they write to the console
 * and the report, and by which records they leave set or untouched. Parameterised suites feed one
 * step each: main section, sectional area curve, deck values, transom and waterplane. A zero
 * record after a failure shows that a later step did not run. The step tests run case01 whole and
 * in parts and compare the generated records byte for byte. The end-to-end tests write an input
 * file into a scratch folder, run the binary with the file's two digits on stdin, and compare its
 * console and output files.
 */
#include "hullform/hull_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "hullform/hull_form_steps.h"
#include "hullform/main_section.h"
#include "run/records.h"
#include "run/status.h"
#include "run/text_records.h"
#include "tests/case_hull.h"
#include "tests/test_support.h"

namespace morvenda {
namespace {

using testing::CaptureConsoleAndReport;
using testing::MainSectionInput;
using testing::SetMainSectionInput;
using testing::StepOutput;

// A hull whose main section and area curve can be built: length 10, beam
// 3, draft 0.6.
void SetHull(double dwlDeg, double keelDeg, double cm, double cp, double lcbFromFpp) {
  // Beam 3 and draft 0.6, with only the two angles and CM left to the caller.
  SetMainSectionInput({3.0, 0.6, dwlDeg, keelDeg, cm});
  HullParameters.Lwl = 10.0;
  // Deck breadth 3.2; the depth test below expects half of it, 1.6, in MainSection.HalfBdeck.
  HullParameters.Bdeck = 3.2;
  HullParameters.CP = cp;
  // lcbFromFpp is a fraction of Lwl aft of the forward end, and LCB is a distance forward of
  // midship. For example, 0.52 gives (0.5 - 0.52) * 10 = -0.2, which is 0.2 aft of midship.
  HullParameters.LCB = (0.5 - lcbFromFpp) * 10.0;
  HullParameters.D = 1.2;
}

// --- Main section messages -------------------------------------------------

struct WarningCase {
  const char* name;
  MainSectionInput input;
  bool keel;
  bool dwl;
};

// gtest prints the row by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ConcavityWarnings : public ::testing::TestWithParam<WarningCase> {};

// When both warnings occur, the keel warning comes before the DWL warning. In the report each
// warning is preceded by an empty CRLF line; on the console it is not.
TEST_P(ConcavityWarnings, GoToConsoleAndAfterAnEmptyLineToTheReport) {
  const WarningCase& c = GetParam();
  SetMainSectionInput(c.input);
  std::int32_t status = 0;
  const StepOutput lines = CaptureConsoleAndReport([&] { FitMainSection(status); });
  EXPECT_EQ(status, status::kSuccess);
  std::string console;
  std::string report;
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

// The angle and CM rows are fitted inputs whose main section is hollow at exactly the flagged
// ends. The row with both flags also checks the order of the two warnings.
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
  // A CM of 0.5 with these angles has no main section, so the driver stops in its first step with
  // kNoBracket.
  SetHull(10.0, 10.0, 0.5, 0.6, 0.52);
  std::int32_t status = 0;
  const StepOutput lines = CaptureConsoleAndReport([&] { GenerateHullForm(status); });
  EXPECT_EQ(status, status::kNoBracket);
  EXPECT_EQ(lines.console, " Unable to determine main section for given parameters\r\n");
  // The failure line goes only to the console, and the report stays empty.
  EXPECT_EQ(lines.report, "");
  // The area curve was not tried.
  EXPECT_EQ(SectionalAreaCurve.HalfMaxArea, 0.0);
}

// --- Sectional area curve messages -----------------------------------------

struct AreaMessageCase {
  const char* name;
  double cp;
  double lcb;
  std::int32_t status;
  const char* console;
};

void PrintTo(const AreaMessageCase& c, std::ostream* os) { *os << c.name; }

class AreaCurveMessages : public ::testing::TestWithParam<AreaMessageCase> {};

TEST_P(AreaCurveMessages, StopTheDriverAfterTheirLines) {
  const AreaMessageCase& c = GetParam();
  // CM 0.7 gives a main section, so only CP and LCB decide the outcome of the area curve. The two
  // CP-too-small statuses add a line before the common failure line; kNoBracket writes the common
  // line alone.
  SetHull(10.0, 10.0, 0.7, c.cp, c.lcb);
  std::int32_t status = 0;
  const StepOutput lines = CaptureConsoleAndReport([&] { GenerateHullForm(status); });
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(lines.console, c.console);
  // The deck values of the next step were not set.
  EXPECT_EQ(MainSection.HalfBdeck, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaCurveMessages,
    ::testing::Values(
        AreaMessageCase{"CpTooSmallForTheForebody", 0.4, 0.55, status::kCpTooSmallForebody,
                        " CP too small\r\n"
                        " can not find sectional area curve for given CP and/or LCB\r\n"},
        AreaMessageCase{"CpTooSmallForTheAfterbody", 0.4, 0.45, status::kCpTooSmallAfterbody,
                        " CP too small\r\n"
                        " can not find sectional area curve for given CP and/or LCB\r\n"},
        AreaMessageCase{"NoPolynomialCurve", 0.3, 0.5, status::kNoBracket,
                        " can not find sectional area curve for given CP and/or LCB\r\n"},
        AreaMessageCase{"NoFullFormCurve", 0.99, 0.5, status::kNoBracket,
                        " can not find sectional area curve for given CP and/or LCB\r\n"}),
    testing::RowName());

// --- Deck values and depth check -------------------------------------------

TEST(DepthCheck, DepthEqualToDraftStopsBeforeTheTransom) {
  // Depth is set equal to the draft, so the check rejects equality as well as a draft below the
  // depth.
  SetHull(10.0, 10.0, 0.55, 0.6, 0.52);
  HullParameters.D = HullParameters.Tcb;
  // An automatic transom input and a stern control of 0.8 would give a nonzero TransomHeight if
  // the transom step had run.
  HullParameters.TransomInput = 999.0;
  HullParameters.SternInput = 0.8;
  std::int32_t status = 0;
  const StepOutput lines = CaptureConsoleAndReport([&] { GenerateHullForm(status); });
  EXPECT_EQ(status, status::kDraftNotBelowDepth);
  EXPECT_EQ(lines.console, "\r\n Draft can not be greater than depth!\r\n");
  EXPECT_EQ(lines.report, "");
  // Both deck values are stored before the test; nothing after it ran.
  EXPECT_EQ(MainSection.HalfBdeck, 1.6);
  // DeckDepth stays 0 even though HalfBdeck was stored, so the deck depth is written only after
  // the check passes.
  EXPECT_EQ(MainSection.DeckDepth, 0.0);
  EXPECT_EQ(StationTable.TransomHeight, 0.0);
  EXPECT_EQ(WaterplaneFit.WaterplaneScale1, 0.0);
}

TEST(DepthCheck, DeckAboveTheWaterlinePasses) {
  ResetRecordsForTest();
  HullParameters.Tcb = 0.6;
  // A depth only 1e-10 above the draft passes. The deck depth then comes out negative, because
  // depths above the DWL are below zero.
  HullParameters.D = 0.6000000001;
  std::int32_t status = 0;
  const StepOutput lines = CaptureConsoleAndReport([&] { SetDeckValues(status); });
  EXPECT_EQ(status, status::kSuccess);
  EXPECT_EQ(lines.console, "");
  EXPECT_LT(MainSection.DeckDepth, 0.0);
}

// --- Transom constant ------------------------------------------------------

struct TransomCase {
  const char* name;
  double transomInput;
  double sternInput;
  bool automatic;
  double height;  // with Lwl 10, TOH 0.05 and a freeboard of 0.8
};

void PrintTo(const TransomCase& c, std::ostream* os) { *os << c.name; }

class TransomConstant : public ::testing::TestWithParam<TransomCase> {};

TEST_P(TransomConstant, SelectsAutomaticTransomAndScalingCentre) {
  const TransomCase& c = GetParam();
  ResetRecordsForTest();
  HullParameters.Lwl = 10.0;
  HullParameters.TOH = 0.05;
  HullParameters.TransomInput = c.transomInput;
  HullParameters.SternInput = c.sternInput;
  // A freeboard of 0.8: the deck lies 0.8 above the waterline.
  MainSection.DeckDepth = -0.8;
  // SetTransomHeight returns whether the automatic transom was chosen and stores the height in
  // StationTable.TransomHeight.
  EXPECT_EQ(SetTransomHeight(), c.automatic);
  EXPECT_NEAR(StationTable.TransomHeight, c.height, 1e-9);
}

// A TransomInput within about 1e-5 of 999 selects the automatic transom. There the height is the
// freeboard times the stern control, but at least half the freeboard: 0.2 gives 0.4 and 0.8 gives
// 0.64. A given transom starts at h = TOH * TransomInput * Lwl and moves towards the deck by the
// stern control. For example, 2.0 gives h = 1.0, then 1.0 - (1.0 - 0.8) * 0.25 = 0.95.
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
  bool noMatch;
  std::int32_t solverStatus;
  std::int32_t status;
  const char* console;
};

void PrintTo(const WaterplaneCase& c, std::ostream* os) { *os << c.name; }

class WaterplaneMessages : public ::testing::TestWithParam<WaterplaneCase> {};

TEST_P(WaterplaneMessages, KeepTheSolverCodeOrGive999WithSuggestions) {
  const WaterplaneCase& c = GetParam();
  ResetRecordsForTest();
  HullParameters.Lwl = 10.0;
  // LCF is read as 0.52 of Lwl aft of the forward end.
  HullParameters.LCF = (0.5 - 0.52) * 10.0;
  HullParameters.AwlCoef = 6.0;
  WaterplaneFit.AwlResidual = 0.25;
  WaterplaneFit.LcfResidual = 0.01;
  std::int32_t status = c.solverStatus;
  // The suggestions come from the input and the residuals: Awl coefficient 6.0 plus 0.25 gives
  // 6.25, and the LCF fraction 0.52 with residual 0.01 gives 0.51.
  const StepOutput lines = CaptureConsoleAndReport([&] { ReportWaterplaneFit(c.noMatch, status); });
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(lines.console, c.console);
  EXPECT_EQ(lines.report, "");
}

constexpr char kNoMatchLines[] =
    "\r\n Unable to match given waterplane area\r\n"
    " try input Awl / Vol^2/3 =  6.2500\r\n"
    " try input LCF/Lwl       =  0.5100\r\n";

// A solver failure keeps its own status code and prints only the first line. A no-match replaces
// the status with kWaterplaneNoMatch even when the solver stopped at its iteration limit. Nothing
// goes to the report.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaterplaneMessages,
    ::testing::Values(WaterplaneCase{"Matched", false, status::kSuccess, status::kSuccess, ""},
                      WaterplaneCase{"SolverFailed", false, status::kWaterplaneSingularJacobian,
                                     status::kWaterplaneSingularJacobian,
                                     "\r\n Unable to match given waterplane area\r\n"},
                      WaterplaneCase{"NoMatch", true, status::kSuccess, status::kWaterplaneNoMatch,
                                     kNoMatchLines},
                      WaterplaneCase{"NoMatchAtTheIterationLimit", true,
                                     status::kWaterplaneIterationLimit, status::kWaterplaneNoMatch,
                                     kNoMatchLines}),
    testing::RowName());

// --- The steps by name ----------------------------------------------------

// The records the hull generation writes after its area curve (whose record
// has padding), as bytes.
std::string GeneratedRecords() {
  // The area curve record is left out because its padding bytes are not defined. A byte comparison
  // of the other records catches any difference, down to the last bit of a double.
  std::string bytes;
  const auto add = [&bytes](const auto& record) {
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  };
  add(MainSection);
  add(WaterplaneFit);
  add(StationTable);
  add(SectionOffsets);
  add(FineSections);
  add(SectionIntegrals);
  add(HydrostaticResults);
  return bytes;
}

TEST(HullFormSteps, StopAfterTheStepAskedFor) {
  testing::CaseHull hull("case01");
  // Stopping after the deck values leaves the transom height at zero, so that step has not run
  // yet.
  ASSERT_EQ(hull.RunThrough(HullFormStep::kDeckValues), 0);
  EXPECT_NE(MainSection.DeckDepth, 0.0);
  EXPECT_EQ(StationTable.TransomHeight, 0.0);
  ASSERT_EQ(hull.RunThrough(HullFormStep::kTransom), 0);
  // After the transom step, the waterplane scale is still zero, so the waterplane step has not
  // run.
  EXPECT_NE(StationTable.TransomHeight, 0.0);
  EXPECT_EQ(WaterplaneFit.WaterplaneScale1, 0.0);
}

TEST(HullFormSteps, RunInPartsBuildTheDriversHullAndConsole) {
  std::string whole;
  std::vector<std::string> wholeConsole;
  {
    testing::CaseHull hull("case01");
    ASSERT_EQ(hull.Generate(), 0);
    whole = GeneratedRecords();
    wholeConsole = hull.TakeConsole();
  }
  testing::CaseHull hull("case01");
  ASSERT_EQ(hull.RunThrough(HullFormStep::kWaterplaneFit), 0);
  ASSERT_EQ(hull.RunThrough(HullFormStep::kStationsAndStern), 0);
  // EXPECT_TRUE keeps a failure from printing the two byte strings.
  EXPECT_TRUE(GeneratedRecords() == whole);
  // Running in parts must also produce the same console lines, in the same order.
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
// The console ends with this abort text and the exit prompt.
const char kAbortEnd[] = "\r\n Error! execution aborted\r\n\r\n press ENTER to exit\r\n";
// The abort line alone is written to the report and to the other output files.
const char kAbortLine[] = " Error! execution aborted\r\n";

// An input file with the 18 values in their order, each followed by a label.
std::string InputFile(const std::vector<std::string>& values) {
  // Three header lines come first; each value then takes one line, followed by a label line.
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
  // The two newlines answer the digits prompt and the final press-ENTER prompt.
  const testing::RunResult run = testing::RunMorvenda(dir.path(), digits + "\n\n");
  // The binary exits with status 0 even when it aborts.
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return {run.out, testing::ReadFileBytes(dir / ("MVOut_" + digits + ".TXT")),
          testing::ReadFileBytes(dir / ("ASEC_" + digits + ".CSV"))};
}

TEST(HullFormEndToEnd, MainSectionImpossibleMatchesTheReferenceConsole) {
  const std::filesystem::path caseDir = std::filesystem::path(MORVENDA_CASES_DIR) / "case07";
  testing::ScratchDir dir;
  const AbortRun run = RunCase(dir, "61", testing::ReadFileBytes(caseDir / "MV61IN.TXT"));
  // The console must match both the stored reference of case07 and the text built here.
  EXPECT_EQ(run.console, testing::ReadFileBytes(caseDir / "expected" / "console.txt"));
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
  // The other output file also holds only the abort line.
  EXPECT_EQ(testing::ReadFileBytes(dir / "ProSurf_82.NWS"), kAbortLine);
}

TEST(HullFormEndToEnd, DepthCheckAbortsAfterTheWarningsInTheReport) {
  // Beam 2, draft 1, depth 1; both ends of the main section hollow.
  testing::ScratchDir dir;
  const AbortRun run = RunCase(dir, "83",
                               InputFile({"10", "5", "2", "1.05", "0.6", "0.4", "0.52", "0.52", "6",
                                          "70", "70", "0.1", "5", "999", "0.5", "1", "1", "2"}));
  EXPECT_EQ(run.console, std::string(kBanner) + " Warning! main section concave at keel\r\n" +
                             " Warning! main section concave at DWL\r\n" +
                             "\r\n Draft can not be greater than depth!\r\n" + kAbortEnd);
  // The report keeps the two warnings, each after an empty line, followed by the abort line.
  EXPECT_EQ(run.report,
            "\r\n Warning! main section concave at keel\r\n"
            "\r\n Warning! main section concave at DWL\r\n"
            " Error! execution aborted\r\n");
  EXPECT_EQ(run.asec, "");
  EXPECT_EQ(testing::ReadFileBytes(dir / "DelftS_83.TXT"), kAbortLine);
}

}  // namespace
}  // namespace morvenda
