// The checkers of the randomized runs: each passes its file of a reference
// case and finds the fault in that file with one field changed, so that a
// randomized run that passes them has shown something.

#include "tests/support/output_file_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

// Selects which checker Check runs on the file.
enum class Checker {
  kConsole,
  kReport,
  kAreaCurve,
  kRhino,
  kDelftShip,
  kOffsets,
  kProSurf,
  kSplOff
};

// One checker with one reference file and the single edit that the checker must detect.
struct CheckerCase {
  const char* name;
  Checker checker;
  const char* caseName;
  const char* file;     // in the case's expected outputs
  // std::string::find locates the field, so its first occurrence anywhere in the raw bytes is
  // changed, even inside a longer token.
  const char* field;    // its first occurrence in the file is changed
  const char* changed;  // to this
};

// Lets gtest print a case by its name.
void PrintTo(const CheckerCase& c, std::ostream* os) { *os << c.name; }

// The title and the two values of the case's input file that the checkers use.
RunFiles CaseRunFiles(const std::string& caseName) {
  RunFiles run;
  std::vector<std::string> lines = SplitLines(ReadFileBytes(CaseInputFile(caseName)));
  // The title is the input file's second line; a trailing CR is dropped, and the title is padded
  // or cut to 70 characters.
  std::string title = lines.at(1);
  if (!title.empty() && title.back() == '\r') title.pop_back();
  title.resize(70, ' ');
  run.title = title;
  // valuesKnown makes CheckReport decide on the Delft line from Lwl/Bwl rather than from the line
  // count.
  run.valuesKnown = true;
  run.lwl = CaseInputValue(caseName, 1);
  run.bwl = CaseBwl(caseName);
  return run;
}

Problems Check(const CheckerCase& c, const std::string& bytes) {
  Problems problems;
  // Line ends are checked first, so a CR LF fault is reported whichever checker runs. The
  // console's result is not asserted, and CheckReport is always told the run succeeded.
  const std::vector<std::string> lines = CrlfLines(bytes, c.file, problems);
  const RunFiles run = CaseRunFiles(c.caseName);
  switch (c.checker) {
    case Checker::kConsole:
      CheckConsole(lines, problems);
      break;
    case Checker::kReport:
      CheckReport(lines, run, true, problems);
      break;
    case Checker::kAreaCurve:
      CheckAreaCurve(lines, run, problems);
      break;
    case Checker::kRhino:
      CheckRhino(lines, problems);
      break;
    case Checker::kDelftShip:
      CheckDelftShip(lines, problems);
      break;
    case Checker::kOffsets:
      CheckOffsets(lines, problems);
      break;
    case Checker::kProSurf:
      CheckProSurf(lines, problems);
      break;
    case Checker::kSplOff:
      CheckSplOff(lines, run, problems);
      break;
  }
  return problems;
}

std::string ReferenceBytes(const CheckerCase& c) {
  return ReadFileBytes(std::filesystem::path(MORVENDA_CASES_DIR) / c.caseName / "expected" /
                       c.file);
}

class OutputFileCheck : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(OutputFileCheck, PassesTheReferenceOutput) {
  const std::string bytes = ReferenceBytes(GetParam());
  // An empty reference is refused first, because CrlfLines returns no lines and no problem for it.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(Check(GetParam(), bytes), Problems{});
}

TEST_P(OutputFileCheck, FindsOneChangedField) {
  const CheckerCase& c = GetParam();
  std::string bytes = ReferenceBytes(c);
  const std::size_t at = bytes.find(c.field);
  ASSERT_NE(at, std::string::npos) << c.field;
  // Only the first occurrence is replaced, and the replacement may differ in length from the
  // field.
  bytes.replace(at, std::string(c.field).size(), c.changed);
  EXPECT_NE(Check(c, bytes), Problems{});
}

// Each edit keeps the line count, so the checker must catch it from a field's shape, a fixed text
// or a count. The edits include a comma for a decimal point, a semicolon for a comma, a
// non-normalised exponent, a count of 5 where 4 is required, and a changed keyword.
INSTANTIATE_TEST_SUITE_P(
    Files, OutputFileCheck,
    ::testing::Values(CheckerCase{"Console", Checker::kConsole, "case01", "console.txt",
                                  " execution successful,", " execution succeeded,"},
                      CheckerCase{"Report", Checker::kReport, "case01", "MVOut_59.TXT",
                                  "  Lwl =  42.943", "  Lwl =  42,943"},
                      CheckerCase{"AreaCurve", Checker::kAreaCurve, "case01", "ASEC_59.CSV",
                                  "  2.0566,", "  2.0566;"},
                      CheckerCase{"Rhino", Checker::kRhino, "case01", "Rhino_59.TXT",
                                  "-.8983701015E+01", "-8.983701015E+00"},
                      CheckerCase{"DelftShip", Checker::kDelftShip, "case02", "DelftS_27.TXT",
                                  "16.3148258288", "16,3148258288"},
                      CheckerCase{"Offsets", Checker::kOffsets, "case04", "OFFS71.TXT",
                                  "45.6167187100", "45.61671871E0"},
                      CheckerCase{"ProSurf", Checker::kProSurf, "case03", "ProSurf_53.NWS",
                                  "0.0000000000,  4, b", "0.0000000000,  5, b"},
                      CheckerCase{"SectionFile", Checker::kSplOff, "case03", "53_sploff1.csv",
                                  "BEGIN", "BEGAN"}),
    RowName());

}  // namespace
}  // namespace morvenda::testing
