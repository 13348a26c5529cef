// Randomized runs of the real binary over generated case files and console
// answers: values inside, at and far beyond what designers use (the
// reference cases are the centre), zeros, negatives, huge and tiny numbers,
// malformed and missing lines, empty files and odd case answers.
//
// Every run must end in one of the documented ways: exit 0 after a success
// (report, area curve, the selected export and the section file with their
// line structure) or after a geometry abort (the abort line in the export
// file, at the end of the report and on the console, the area curve empty),
// or a fatal error with its documented number and message on standard error.
// A crash by another signal, a sanitizer report, a hang or any other exit is
// a fault.
//
// Environment: MORVENDA_RANDOM_SEED (fixed by default, so failures
// reproduce), MORVENDA_RANDOM_CASES (300), MORVENDA_RANDOM_ONLY (run one case
// of the seed), MORVENDA_RANDOM_JOBS (runs at once), MORVENDA_RANDOM_TIMEOUT
// (seconds a run may take, 60), MORVENDA_RANDOM_KEEP (folder for the case
// folders of failing runs), MORVENDA_RANDOM_BINARY (another binary to run).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/documented_messages.h"
#include "tests/test_support.h"

namespace morvenda {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// ---------------------------------------------------------------------------
// Settings

struct Settings {
  // The default seed is fixed, so a failing case reproduces without setting anything; Generate
  // mixes this seed with each case index.
  std::uint64_t seed = 20260611;
  int cases = 300;
  // A negative value runs cases 0 to cases-1; a non-negative index runs only that one case of the
  // seed.
  int only = -1;
  int jobs = 4;
  // This is read through EnvNumber, so only whole seconds can be set; the test turns it into a
  // deadline in milliseconds for each run.
  double timeoutSeconds = 60.0;
  fs::path keep;
  // This is the binary every run executes; a non-empty MORVENDA_RANDOM_BINARY replaces it in
  // ReadSettings.
  std::string binary = MORVENDA_BINARY;
};

// An unset or empty variable gives the fallback. Any other text goes through strtol, so text that
// does not start with digits yields 0, not the fallback; for example MORVENDA_RANDOM_CASES=abc
// runs no cases.
long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// Each setting starts from the default in Settings and is replaced by its environment variable
// when that variable is set and non-empty.
Settings ReadSettings() {
  Settings settings;
  if (const char* seed = std::getenv("MORVENDA_RANDOM_SEED"); seed != nullptr && *seed != '\0') {
    // strtoull is used rather than EnvNumber, so seeds above the range of long are kept whole.
    settings.seed = std::strtoull(seed, nullptr, 10);
  }
  settings.cases = static_cast<int>(EnvNumber("MORVENDA_RANDOM_CASES", settings.cases));
  settings.only = static_cast<int>(EnvNumber("MORVENDA_RANDOM_ONLY", -1));
  // hardware_concurrency may report 0 when it cannot tell; the max keeps the default at one job at
  // least.
  const long cores = static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
  // Without the variable, the job count is the number of cores rather than the 4 in Settings. Any
  // value is clamped to 1..64, so 0 gives 1 job and 200 gives 64.
  settings.jobs = static_cast<int>(std::clamp(EnvNumber("MORVENDA_RANDOM_JOBS", cores), 1L, 64L));
  settings.timeoutSeconds = static_cast<double>(EnvNumber("MORVENDA_RANDOM_TIMEOUT", 60));
  if (const char* binary = std::getenv("MORVENDA_RANDOM_BINARY");
      binary != nullptr && *binary != '\0') {
    settings.binary = binary;
  }
  const char* keep = std::getenv("MORVENDA_RANDOM_KEEP");
  // The default keep folder is named after the seed, so the failures of runs with different seeds
  // land in different folders.
  settings.keep = keep != nullptr && *keep != '\0'
                      ? fs::path(keep)
                      : fs::temp_directory_path() /
                            ("morvenda-random-failures-" + std::to_string(settings.seed));
  return settings;
}

// ---------------------------------------------------------------------------
// The centre: the 18 input values of the reference cases.

constexpr int kValues = 18;
// Each row holds the 18 values of one reference case in the order of kLabels. Column 13 uses 999
// for an automatic transom, and the last column is the export selector.
constexpr double kCentre[][kValues] = {
    {43.041781, 6.910094, 4.593121, 1.058885, 0.459567, 0.795093, 0.497922, 0.547031, 6.823088,
     4.276243, 1.699516, 0.143931, 6.72023, 999, 0.377225, 2.085591, 0.732121, 1},
    {15.452774, 5.814635, 3.989833, 1.06923, 0.647719, 0.757997, 0.501862, 0.502657, 5.454103,
     10.075926, 22.073352, 0.153719, 9.192852, 0.345476, 1.168702, 1, 0.510206, 2},
    {38.521934, 7.359907, 4.616837, 1.13078, 0.64765, 0.654122, 0.519323, 0.541367, 7.313777,
     18.017607, 13.422728, 0.138873, 9.044576, 1.117958, 0.793058, 1.295485, 1.04894, 3},
    {44.905528, 3.154763, 2.239272, 1.092201, 0.617869, 0.662293, 0.519808, 0.523463, 3.030982,
     18.664405, 16.640993, 0.240053, 4.580109, 0.259005, 1.418227, 1.254098, 0.419632, 4},
    {43.633193, 9.779269, 4.560348, 0.987075, 0.455348, 0.711528, 0.508777, 0.517322, 7.849509,
     16.748394, 4.657852, 0.105447, 5.53546, 1.358844, 1.761125, 1, 0.71971, 2},
    {44.326711, 5.996646, 3.043877, 1.10347, 0.531307, 0.845059, 0.492813, 0.511543, 4.82949,
     9.188305, 10.713561, 0.158855, 6.562278, 999, 0.477575, 1, 0.156231, 2},
    {6.39966, 11.35221, 1.861167, 1.09091, 0.451679, 0.972231, 0.571228, 0.569044, 4.588768,
     22.444226, 15.990861, 0.080022, 1.388895, 999, 1.479527, 1, 1.363324, 5},
    {6.498571, 3.121391, 4.966393, 1.091468, 0.625126, 0.895691, 0.493427, 0.504209, 4.360638,
     5.126569, 10.297429, 0.140413, 11.112469, 0.11358, 1.011991, 1, 0.061218, 3},
    {33.104493, 8.010133, 2.397384, 0.979438, 0.459297, 0.754369, 0.559902, 0.592359, 4.853978,
     14.935306, 10.961624, 0.139138, 0, 0.675936, 1.329256, 2.924796, 1.114678, 3},
    {41.661724, 3.647703, 4.951092, 1.067936, 0.700381, 0.731111, 0.545672, 0.546957, 5.575652,
     17.696677, 18.565361, 0.133825, 10.434975, 0.852277, 0.279187, 1, 1.184578, 3},
    {8.932448, 8.289032, 2.063447, 0.83, 0.683637, 0.760631, 0.543318, 0.563354, 3.992158,
     27.027504, 5.85967, 0.177066, 5.028629, 999, 0.387552, 1, 14.55, 4},
};
// This is the number of reference rows, 11 here; InputFile picks its centre row among them.
constexpr int kCentreCases = sizeof kCentre / sizeof kCentre[0];

// Each label is written on the line after its value in every generated input file, so index k here
// matches column k of kCentre.
const char* const kLabels[kValues] = {"length of design waterline Lwl",
                                      "Lwl/Bwl",
                                      "Bwl/Tcb",
                                      "Bdeck/Bwl",
                                      "prismatic coefficient CP",
                                      "midship section coefficient CM",
                                      "LCB/Lwl from fpp",
                                      "LCF/Lwl from fpp",
                                      "Awl/Vol^2/3",
                                      "angle at DWL (deg)",
                                      "deadrise at keel (deg)",
                                      "depth D/Lwl",
                                      "transom overhang % of Lwl",
                                      "transom (999 = automatic)",
                                      "stern",
                                      "U-section exponent",
                                      "foreship",
                                      "export 1 Rhino 2 DelftShip 3 ProSurf 4 offsets"};

// ---------------------------------------------------------------------------
// Generated cases

// The output files of a case.
struct OutputNames {
  // Every output name comes from the two case characters. For example, digits "07" give
  // MVOut_07.TXT, ASEC_07.CSV, 07_sploff1.csv and one export file per selector 1 to 4.
  explicit OutputNames(const std::string& d)
      : report("MVOut_" + d + ".TXT"),
        asec("ASEC_" + d + ".CSV"),
        splOff(d + "_sploff1.csv"),
        exports{{1, "Rhino_" + d + ".TXT"},
                {2, "DelftS_" + d + ".TXT"},
                {3, "ProSurf_" + d + ".NWS"},
                {4, "OFFS" + d + ".TXT"}} {}
  std::string report;
  std::string asec;
  std::string splOff;
  // The keys are selector values, so exports.count(c.selector) tells whether a selector has an
  // export file at all; selectors such as 0, 5 or -1 have none.
  std::map<int, std::string> exports;
};

// A name that cannot be opened or written: a folder (open failure, 30), a
// link to /dev/full (write error, 38), a link into a missing folder (29).
enum class Trap { kFolder, kFullDevice, kMissingFolder };

// Everything one run needs and expects. Generate fills it through Answer, InputFile and Folder in
// that order; the test writes it into the case folder, and CheckOutcome and CheckFiles judge the
// run against it.
struct GeneratedCase {
  std::string answer;     // what comes on standard input
  std::string digits;     // the case characters the answer gives
  std::string inputName;  // MV##IN.TXT, empty when the answer ends the run first
  // When false, the case folder gets no input file, although inputBytes is still filled for the
  // failure report and the title check.
  bool writeInput = true;
  std::string inputBytes;
  // What the outcome may be: a fatal error only with one of these numbers
  // (empty: any documented one); fatalDue: the run must end with one.
  std::set<int> fatal;
  // With fatalDue set, an exit 0 is itself a failure; without it, a fatal error must still come
  // from fatal, unless fatal is empty.
  bool fatalDue = false;
  int fatalUnit = 0;  // the unit of a due I/O error (0: any)
  // When false, the console answer lacks the line for the last prompt, so the program meets the
  // end of standard input there.
  bool finalEnter = true;
  // The values as the program reads them, when the file is well-formed.
  bool valuesKnown = false;
  // These hold the values as strtod reads the printed text, after the D exponents are turned into
  // E; CheckFiles derives Bwl as lwl / lengthBeam.
  double lwl = 0;
  double lengthBeam = 0;
  std::int32_t selector = 0;
  // Files of an earlier run under this run's names, and an unwritable name.
  std::map<std::string, std::string> oldFiles;
  // Empty means no unwritable name; otherwise trap tells which kind the test sets up under this
  // name before the run.
  std::string trapName;
  Trap trap = Trap::kFolder;
  std::string notes;  // what the generator did, for the failure report
};

// One mt19937_64 drives every choice, so a case depends on the exact order of the Pick, Chance and
// Uniform calls. Adding or moving a call changes the cases of every existing seed.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  // The result is uniform in 0..count-1; count must be at least 1.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  char CaseChar() {
    // The digits appear four times, so 40 of the 51 characters are digits. Subtracting 1 from
    // sizeof leaves out the terminating NUL.
    static const char kChars[] = "0123456789012345678901234567890123456789abzAZ_-.+~#";
    return kChars[Pick(static_cast<int>(sizeof kChars) - 1)];
  }

  // The console answer and the case characters it gives.
  void Answer(GeneratedCase& c) {
    const std::string a(1, CaseChar());
    const std::string b(1, CaseChar());
    const std::string two = a + b;
    struct Form {
      std::string text;
      std::string digits;
      int fatal;
    };
    // Each form pairs what is typed with the case characters the program is expected to take from
    // it, and with a fatal number when that answer alone ends the run. For example, "'it''s'"
    // yields "it", a single character is padded with a blank, and a comma or slash gives two
    // blanks.
    const std::vector<Form> forms = {
        {two + "\n", two, 0},
        {"  " + two + " and more words\n", two, 0},
        {"\t" + two + ",x\n", two, 0},
        {"\n\n   \n" + two + "\n", two, 0},
        {two + "\r\n", two, 0},
        {a + "\n", a + " ", 0},
        {two + "3\n", two, 0},
        {"'" + a + " " + b + "'\n", a + " ", 0},
        {"\"" + two + "\"\n", two, 0},
        {"'it''s'\n", "it", 0},
        {"''''\n", "' ", 0},
        {a + "\"\n", a + "\"", 0},
        {a + "'" + b + "\n", a + "'", 0},
        {",\n", "  ", 0},
        {"/\n", "  ", 0},
        {std::string(300, 'q') + "\n", "qq", 0},
        {"'/" + a + "'\n", "", 43},
        {"'" + a + "/'\n", "", 43},
        {"", "", 24},
        {"   \n\n", "", 24},
    };
    // Mostly plain answers, so that most runs get to the hull.
    const Form& form = Chance(0.6) ? forms[0] : forms[static_cast<std::size_t>(Pick(forms.size()))];
    // The answer that is typed and the digits that name the files come from the same form, so
    // MV##IN.TXT and the output names follow what the program should read.
    c.answer = form.text;
    c.digits = form.digits;
    if (form.fatal != 0) {
      c.fatal = {form.fatal};
      c.fatalDue = true;
      // An empty or blank-only answer runs out on the console, unit 6; the other failing answers
      // are expected on unit 1. inputName stays empty, so Generate stops after Answer.
      c.fatalUnit = form.fatal == 24 ? 6 : 1;
      c.writeInput = false;
      c.finalEnter = false;
      c.notes += "answer ends the run; ";
      return;
    }
    // The digits may hold blanks or punctuation; for example, the answer "a" gives the file "MVa
    // IN.TXT".
    c.inputName = "MV" + c.digits + "IN.TXT";
    // About 4% of runs lack the line for the last prompt; Generate then makes the end of input due
    // unless another end comes first.
    c.finalEnter = !Chance(0.04);
    // What is typed at the last prompt is not read for anything, so 20% of the answers put words
    // there.
    if (c.finalEnter) c.answer += Chance(0.8) ? "\n" : "whatever is typed\n";
  }

  // One value: mostly near the centre, sometimes at the edges of what the
  // reference cases use, sometimes far beyond.
  double Value(int k, const double* centre) {
    // low and high are the span of column k over all reference rows, computed anew on each call.
    // For column 0 this gives 6.39966 and 44.905528.
    double low = kCentre[0][k];
    double high = low;
    for (const auto& row : kCentre) {
      low = std::min(low, row[k]);
      high = std::max(high, row[k]);
    }
    const double base = centre[k];
    // Cases 0 to 9 each come one time in 20; the other ten cases fall to the default, so half of
    // the values stay within 3% of the centre.
    switch (Pick(20)) {
      case 0:
        return low;
      case 1:
        return high;
      case 2:
        // This goes 10% of the span beyond the smallest value. For column 0 that is 6.39966 -
        // 3.8505868 = 2.5490732.
        return low - 0.1 * (high - low);
      case 3:
        return high + 0.1 * (high - low);
      case 4:
        return 0.0;
      case 5:
        // This is the negated centre value; a centre of 0, as in column 12 of one reference row,
        // gives -0.0.
        return -base;
      case 6: {
        static const double kFar[] = {1e3,   1e-3,   1e6,    1e-9,     1e12,
                                      1e300, -1e300, 1e-300, 4.9e-324, 1.7976931348623157e308,
                                      -1.0,  1.0};
        // The factor list includes 4.9e-324, the smallest subnormal, and the largest double, so
        // the product can underflow to zero as well as overflow.
        const double far = base * kFar[Pick(sizeof kFar / sizeof kFar[0])];
        // Past the largest double the product is infinite: take that double.
        return std::isfinite(far) ? far : std::copysign(1.7976931348623157e308, far);
      }
      case 7:
        // This draws a value anywhere within the span of the reference cases. For column 13 the
        // span reaches 999, so the value may lie far from any automatic transom.
        return Uniform(low, high);
      case 8:
        // Half or twice what the reference cases span.
        return Chance(0.5) ? low * Uniform(0.5, 1) : high * Uniform(1, 2);
      case 9: {
        // Round values a designer might try: whole angles, coefficients of
        // 1, a vertical or flat section.
        static const double kRound[] = {1, 0.999, 0.5, 2, 5, 10, 45, 89.9, 90, 100, 180};
        return kRound[Pick(sizeof kRound / sizeof kRound[0])];
      }
      default:
        // A centre value of 0 stays exactly 0 here.
        return base * (1 + Uniform(-0.03, 0.03));
    }
  }

  // The number is printed in one of five styles: 17 significant digits, four significant digits
  // with E, six digits with a D or d exponent, %+g with a sign, or six fixed decimals (half the
  // time). Rounding makes the text differ from value, which is why InputFile parses the text back.
  std::string Number(double value) {
    char text[64];
    switch (Pick(8)) {
      case 0:
        std::snprintf(text, sizeof text, "%.17g", value);
        break;
      case 1:
        std::snprintf(text, sizeof text, "%.3E", value);
        break;
      case 2: {
        std::snprintf(text, sizeof text, "%.6e", value);
        for (char* p = text; *p != '\0'; ++p) {
          // The D or d exponent replaces the e of %e in place; InputFile turns it back into E
          // before strtod.
          if (*p == 'e') *p = Chance(0.5) ? 'D' : 'd';
        }
        break;
      }
      case 3:
        std::snprintf(text, sizeof text, "%+g", value);
        break;
      default:
        // With six fixed decimals, any magnitude below 5e-7 prints as zero, so 1e-9 reaches the
        // program as 0.000000.
        std::snprintf(text, sizeof text, "%.6f", value);
        break;
    }
    std::string number = text;
    // An exactly zero printed with 6 decimals is still a zero; a tiny value
    // printed so would be one too: keep the text as the program reads it.
    return number;
  }

  // The text follows the value on the same line. Two of the eight entries are empty, so a bare
  // value is the most common choice.
  std::string Comment() {
    static const char* const kComments[] = {"",        "",           "  label", ", comment",
                                            "\tlabel", " / comment", ",",       "   "};
    return kComments[Pick(sizeof kComments / sizeof kComments[0])];
  }

  // The title becomes the second line of the input file. CheckFiles expects its first 70
  // characters, padded with blanks, in the report and in the other output files; a 100-character
  // title is cut there.
  std::string Title() {
    switch (Pick(8)) {
      case 0:
        return "";
      case 1:
        return std::string(100, 't');
      case 2:
        return "hull, with 'quotes' and \"more\" / a slash";
      case 3:
        // The title contains a tab, two bytes above 127 and a control byte, to test how non-ASCII
        // and control characters are copied into the outputs.
        return "\t\xe9\xff\x01 bytes";
      case 4:
        return std::string(70, 'x');
      default:
        return "random run " + std::to_string(Pick(100000));
    }
  }

  void InputFile(GeneratedCase& c) {
    // One reference row is the centre for all 18 values of this case.
    const double* centre = kCentre[Pick(kCentreCases)];
    // How far from the centre: all values near it, a few values off, or all
    // of them anywhere.
    const int spread = Pick(10);
    std::vector<std::string> values(kValues);
    double read[kValues];
    for (int k = 0; k < kValues; ++k) {
      double value = centre[k] * (1 + Uniform(-0.02, 0.02));
      if (spread >= 8 || (spread >= 5 && Chance(0.15))) value = Value(k, centre);
      // Unless every value is drawn by Value, an automatic-transom row keeps exactly 999, so the
      // program still takes its automatic branch.
      if (k == 13 && centre[k] == 999 && spread < 8) value = 999;  // automatic transom
      values[k] = Number(value);
      // The converted copy mirrors how the program reads a D exponent, so read[k] is the value the
      // run works with rather than the unrounded value.
      std::string converted = values[k];
      for (char& ch : converted) {
        if (ch == 'D' || ch == 'd') ch = 'E';
      }
      read[k] = std::strtod(converted.c_str(), nullptr);
    }
    // Selectors 1 to 4 make 8 of the 13 entries, so most runs select an export file. The others
    // include 0, negative, out-of-range values and the largest int32.
    static const std::int32_t kSelectors[] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 5, -1, 7, 2147483647};
    c.selector = kSelectors[Pick(sizeof kSelectors / sizeof kSelectors[0])];
    // The selector is always written as an integer, with a plus sign for 10% of the non-negative
    // ones; read[17] keeps it exact.
    values[17] = (c.selector >= 0 && Chance(0.1) ? "+" : "") + std::to_string(c.selector);
    read[17] = c.selector;

    // After these three lines come value and label pairs, so value k is at index 2k+3 and its
    // label at 2k+4. Malform and CheckFiles both rely on this layout.
    std::vector<std::string> lines = {"hull case", Title(), " values, each followed by its label"};
    for (int k = 0; k < kValues; ++k) {
      lines.push_back((Chance(0.1) ? "  " : "") + values[k] + Comment());
      lines.push_back(kLabels[k]);
    }
    // These may be reset below by Due, Malform or a missing file, all of which clear valuesKnown
    // or replace the expected ends.
    c.valuesKnown = true;
    c.lwl = read[0];
    c.lengthBeam = read[1];
    // Well-formed values end in a success, an abort or a floating-point trap.
    c.fatal = {65, 72, 73};
    for (int k = 0; k < kValues; ++k) {
      // The first value beyond the doubles makes error 64 due on unit 1; valuesKnown is cleared,
      // so the ratio checks below are skipped.
      if (!std::isfinite(read[k])) {
        // Beyond the doubles: a conversion error.
        c.valuesKnown = false;
        Due(c, {64}, 1);
        break;
      }
    }
    // A zero ratio divides by zero when the values are converted, a tiny one
    // under a huge length overflows.
    if (c.valuesKnown && (read[1] == 0.0 || read[2] == 0.0)) Due(c, {65, 73}, 0);
    // For example, Lwl = 1e300 with Lwl/Bwl = 1e-200 makes Bwl 1e500, which overflows, so only 72
    // may end the run.
    if (c.valuesKnown && std::fabs(read[0]) > 1e200 && std::fabs(read[1]) < 1e-100 &&
        read[1] != 0.0) {
      Due(c, {72}, 0);
    }

    // CRLF line ends come 15% of the time, and the last line ends with a line end 95% of the time;
    // Malform may change both through its references.
    bool crlf = Chance(0.15);
    bool lastNewline = !Chance(0.05);
    // A conversion error comes first: the file stays as it is then.
    if (c.valuesKnown && Chance(0.3)) Malform(c, lines, crlf, lastNewline);

    std::string bytes;
    // The separator goes after every line except the last, which gets one only when lastNewline is
    // set; an empty lines vector yields an empty file.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bytes += lines[i];
      if (i + 1 < lines.size() || lastNewline) bytes += crlf ? "\r\n" : "\n";
    }
    c.inputBytes = bytes;
    // In 3% of runs the file is not written, whatever came before. Due replaces any earlier
    // expectation with 24 on unit 1.
    if (Chance(0.03)) {
      c.writeInput = false;
      c.valuesKnown = false;
      Due(c, {24}, 1);
      c.notes += "no input file; ";
    }
  }

  // Files that an earlier run left under the names of this one, and now and
  // then a name that this run cannot open or write.
  void Folder(GeneratedCase& c) {
    // The names depend only on the digits, so Folder and CheckFiles agree on them.
    const OutputNames names(c.digits);
    // This list holds all seven names: the report, the area curve, the section file and the four
    // exports. Pick(7) and the index 3 + Pick(4) below rely on this order.
    std::vector<std::string> all = {names.report, names.asec, names.splOff};
    for (const auto& [selector, name] : names.exports) all.push_back(name);
    if (Chance(0.15)) {
      std::string old;
      // The 100 CRLF lines cannot match any output, so CheckFiles notices any rewrite by comparing
      // bytes.
      for (int k = 1; k <= 100; ++k) old += "older line " + std::to_string(k) + "\r\n";
      // Pick(3) gives one to three picks, which may repeat a name, so oldFiles may end up with
      // fewer entries.
      for (int k = Pick(3); k >= 0; --k) c.oldFiles[all[static_cast<std::size_t>(Pick(7))]] = old;
      c.notes += std::to_string(c.oldFiles.size()) + " files of an earlier run; ";
    }
    // About 6% of runs get a name that cannot be written.
    if (!Chance(0.06)) return;
    // The numbers follow the order of Trap: folder 30, /dev/full 38, missing folder 29.
    static const int kNumbers[] = {30, 38, 29};
    const int kind = Pick(3);
    c.trap = static_cast<Trap>(kind);
    const int number = kNumbers[kind];
    // A which of 0 targets the report, 1 the area curve and 3 the section file. A which of 2
    // targets the selected export when the selector has one, and otherwise any of the four
    // exports.
    const int which = Pick(4);
    const bool selected = c.valuesKnown && names.exports.count(c.selector) != 0;
    c.trapName = which == 0   ? names.report
                 : which == 1 ? names.asec
                 : which == 3 ? names.splOff
                 : selected   ? names.exports.at(c.selector)
                              : all[static_cast<std::size_t>(3 + Pick(4))];
    // The trap takes that name, so no earlier-run file is written under it.
    c.oldFiles.erase(c.trapName);
    c.notes += c.trapName + " cannot be written (" + std::to_string(number) + "); ";
    // The report and the area curve are opened in every run that gets past
    // the input file, the selected export file in both branches; all but the
    // area curve are written then (the area curve only after a success).
    const bool opened =
        which == 0 || (which == 1 && c.trap != Trap::kFullDevice) || (which == 2 && selected);
    // A trap on a file the run surely opens makes its number due, with the floating-point numbers
    // as alternatives, since a trap may come first. The area curve on /dev/full is excluded
    // because its writes come only after a success, and the section file is written only for
    // slender successes. Otherwise the trap number only joins an already limited set.
    if (!c.fatalDue && c.valuesKnown && opened) {
      Due(c, {number, 65, 72, 73}, 0);
    } else if (!c.fatal.empty() && !c.fatalDue) {
      c.fatal.insert(number);
    }
  }

  // The new set replaces any earlier one rather than adding to it. For example, a missing input
  // file at the end of InputFile overrides a conversion error found before.
  static void Due(GeneratedCase& c, std::set<int> fatal, int unit) {
    c.fatal = std::move(fatal);
    c.fatalDue = true;
    c.fatalUnit = unit;
  }

  // Values that the file no longer fixes: any documented end.
  static void Unknown(GeneratedCase& c) {
    c.valuesKnown = false;
    c.fatal.clear();
    c.fatalDue = false;
    c.fatalUnit = 0;
  }

  // One malformation of the file.
  void Malform(GeneratedCase& c, std::vector<std::string>& lines, bool& crlf, bool& lastNewline) {
    // The picked value's line is the target for every malformation that replaces a value line, and
    // the neighbour of the label made long.
    const int value = Pick(kValues);
    const std::size_t valueLine = static_cast<std::size_t>(2 * value + 3);  // 0-based line 2k+2
    // A value line replaced: a read error there comes before any conversion.
    const auto replace = [&](const std::string& text, std::set<int> fatal) {
      lines[valueLine] = text;
      Unknown(c);
      if (!fatal.empty()) Due(c, std::move(fatal), 1);
      c.notes += "value " + std::to_string(value + 1) + " is \"" + text + "\"; ";
    };
    switch (Pick(16)) {
      case 0:
        replace("abc", {59});
        break;
      case 1:
        replace("12m", {59});
        break;
      case 2:
        // For the integer selector the text is expected to fail reading (59); for a real value it
        // is read but lies beyond the doubles, so 64 is due.
        replace("1e999", {value == 17 ? 59 : 64});
        break;
      case 3:
        // The selector is an integer, so a real number there is expected to give 59; the other
        // values get a quoted number instead.
        replace(value == 17 ? "3.0" : "'5'", {59});
        break;
      case 4:
        // For the selector, 99999999999 exceeds the int32 range and gives 64; the text "2*1.5" in
        // a real value has no fixed expectation.
        replace(value == 17 ? "99999999999" : "2*1.5",
                value == 17 ? std::set<int>{64} : std::set<int>{});
        break;
      case 5:
        replace(Chance(0.5) ? "," : "/", {});
        break;
      case 6:
        replace("", {});
        break;
      case 7:
        // The three bytes are 1, a NUL and x; the explicit length keeps the NUL in the string.
        replace(std::string("1\0x", 3), {59});
        break;
      case 8: {
        // Deleting any line, the header and title included, shifts every line after it, so the
        // values no longer line up with what was generated.
        const std::size_t at = static_cast<std::size_t>(Pick(static_cast<int>(lines.size())));
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        Unknown(c);
        c.notes += "line " + std::to_string(at + 1) + " deleted; ";
        break;
      }
      case 9: {
        const std::size_t at = static_cast<std::size_t>(Pick(static_cast<int>(lines.size())));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Chance(0.5) ? "" : "extra");
        Unknown(c);
        c.notes += "line inserted at " + std::to_string(at + 1) + "; ";
        break;
      }
      case 10: {
        // Cut before the selector line: the reads meet the end of the file.
        const int keep = Pick(37);
        lines.resize(static_cast<std::size_t>(keep));
        lastNewline = Chance(0.5);
        Unknown(c);
        Due(c, {24}, 1);
        c.notes += "cut to " + std::to_string(keep) + " lines; ";
        break;
      }
      case 11:
        lines.clear();
        Unknown(c);
        Due(c, {24}, 1);
        c.notes += "empty file; ";
        break;
      case 12:
        // This overwrites either the line before the value (the header line for value 0) or the
        // value's own label. The values stay as read, so the expectations are kept.
        lines[valueLine - 1 + 2 * static_cast<std::size_t>(Pick(2))] = std::string(100000, 'l');
        c.notes += "a long label line; ";
        break;
      case 13:
        // The Ctrl-Z line comes after the last label, so valuesKnown and the expected ends are
        // kept.
        lines.push_back("\x1a");
        c.notes += "a Ctrl-Z line at the end; ";
        break;
      case 14:
        // CR CR LF: a CR inside the line, not part of its end.
        for (std::string& line : lines) line += "\r";
        crlf = true;
        Unknown(c);
        c.notes += "an extra CR on every line; ";
        break;
      default:
        // Tabs and blanks around the number keep it readable, so the expectations are kept.
        lines[valueLine] = "\t \t" + lines[valueLine] + "\t";
        c.notes += "tabs around a value; ";
        break;
    }
  }

 private:
  std::mt19937_64 random_;
};

// Each case gets its own generator seeded from the run seed and its index, so MORVENDA_RANDOM_ONLY
// rebuilds one case without generating those before it.
GeneratedCase Generate(std::uint64_t seed, int index) {
  Generator generator(seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index));
  GeneratedCase c;
  generator.Answer(c);
  // An answer that ends the run leaves no input file, no old files and no trap to set up.
  if (c.inputName.empty()) return c;
  generator.InputFile(c);
  generator.Folder(c);
  if (!c.finalEnter && !c.fatalDue) {
    // The console runs out at the last prompt, unless a trap or a file that
    // cannot be written comes first.
    c.fatalDue = true;
    // With unknown values, fatal stays empty (any documented number); otherwise 24 joins the
    // floating-point numbers and any trap number already allowed.
    if (c.valuesKnown) c.fatal.insert(24);
  }
  return c;
}

// ---------------------------------------------------------------------------
// Runs with a time limit, several at once

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  bool timedOut = false;
  std::string out;
  std::string err;
};

// The child runs in the case folder, reading the console answer from .console-in and writing
// standard output and error to files. Any failure before or at exec ends the child with status
// 127. The parent gets the pid, or -1 when fork fails.
pid_t Start(const fs::path& dir, const std::string& binary) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (chdir(dir.c_str()) != 0) _exit(127);
    // These relative names resolve in the case folder because chdir came first.
    const int in = open(".console-in", O_RDONLY);
    const int out = open(".console-out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(".console-err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    // After dup2 the program sees the files as descriptors 0, 1 and 2; the original descriptors
    // are left open.
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// ---------------------------------------------------------------------------
// Checks of the files of a run

using Problems = std::vector<std::string>;

// Lines ending with CR LF; a last line without it is a problem.
std::vector<std::string> CrlfLines(const std::string& bytes, const std::string& file,
                                   Problems& problems) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      problems.push_back(file + ": last line without its line end");
      lines.push_back(bytes.substr(start));
      break;
    }
    // A bare LF at the start of a line is tested first, so bytes[lf - 1] never reads the end of
    // the previous line.
    if (lf == start || bytes[lf - 1] != '\r') {
      problems.push_back(file + ": line " + std::to_string(lines.size() + 1) + " without CR LF");
      lines.push_back(bytes.substr(start, lf - start));
    } else {
      lines.push_back(bytes.substr(start, lf - 1 - start));
    }
    start = lf + 1;
  }
  return lines;
}

// An empty text is never counted as all one character.
bool AllOf(const std::string& text, char c) {
  return !text.empty() && text.find_first_not_of(c) == std::string::npos;
}

// Fw.d: blanks, an optional minus sign, digits, the point and d digits; or
// w asterisks.
bool IsFixed(const std::string& text, std::size_t width, std::size_t digits) {
  // For example, " -12.345" passes for width 8 with 3 decimals: blank, sign, digits, point, then
  // exactly three digits. Eight asterisks, the overflow form, also pass. A plus sign is accepted,
  // and so is no digit before the point.
  if (text.size() != width) return false;
  if (AllOf(text, '*')) return true;
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) return false;
  if (text[pos] == '-' || text[pos] == '+') ++pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  if (pos >= text.size() || text[pos] != '.') return false;
  ++pos;
  // The decimals run to the end of the field, so a trailing blank fails the check.
  if (text.size() - pos != digits) return false;
  return text.find_first_not_of("0123456789", pos) == std::string::npos;
}

// Ew.d with d = 10 in 16 positions: [sign]0.ddddddddddE+xx, the 0 only
// without a sign.
bool IsExponent16(const std::string& text, bool plus) {
  // Without a sign the field reads like "0.1234567890E+01"; with one, like "-.1234567890E+01".
  // Both are 16 characters, since the sign takes the place of the 0. When plus is true a sign is
  // required.
  if (text.size() != 16) return false;
  std::size_t pos = 0;
  if (text[0] == '-' || text[0] == '+') {
    ++pos;
  } else if (plus) {
    return false;
  } else if (text[0] == '0') {
    ++pos;
  } else {
    return false;
  }
  if (text[pos] != '.') return false;
  const std::string fraction = text.substr(pos + 1, 10);
  if (fraction.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string exponent = text.substr(pos + 11);
  // E+xx, or +xxx for an exponent beyond 99.
  const bool twoDigits = exponent.size() == 4 && exponent[0] == 'E' &&
                         (exponent[1] == '+' || exponent[1] == '-') &&
                         exponent.find_first_not_of("0123456789", 2) == std::string::npos;
  const bool threeDigits = exponent.size() == 4 && (exponent[0] == '+' || exponent[0] == '-') &&
                           exponent.find_first_not_of("0123456789", 1) == std::string::npos;
  if (!twoDigits && !threeDigits) return false;
  // The mantissa must be normalized with a non-zero first decimal; the only exception is an exact
  // zero printed as 0.0000000000E+00.
  return fraction[0] != '0' || (fraction == "0000000000" && exponent == "E+00");
}

// strtod skips leading blanks and stops at the first character it cannot read, so a padded fixed
// field converts whole.
double FieldValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// CheckFiles fills this from the generated case and passes it to the report, area-curve and
// section-file checks.
struct RunFiles {
  std::string title;  // the 70 characters the program reads
  bool valuesKnown = false;
  double lwl = 0;
  double bwl = 0;
  std::int32_t selector = 0;
};

// Report: the warnings, then either the report records or the abort line.
void CheckReport(const std::vector<std::string>& lines, const RunFiles& run, bool success,
                 Problems& problems) {
  // Warnings come in blank-line pairs or triples before anything else; i stops at the first line
  // that does not start a known warning.
  std::size_t i = 0;
  while (i + 1 < lines.size() && lines[i].empty()) {
    const std::string& warning = lines[i + 1];
    if (warning == " Warning! main section concave at keel" ||
        warning == " Warning! main section concave at DWL") {
      i += 2;
    } else if (warning == " * Warning! unrealistic curvature in topsides at bow *" &&
               i + 2 < lines.size() &&
               lines[i + 2] == " *          for given U_SEC, Bdeck and LCF           *") {
      i += 3;
    } else {
      break;
    }
  }
  // After an abort, only the abort line may follow the warnings.
  if (!success) {
    if (i + 1 != lines.size() || lines[i] != " Error! execution aborted") {
      problems.push_back("report: the warnings are not followed by the abort line alone");
    }
    return;
  }
  const std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
  // Each record: its start and its length (0: the line as given).
  struct Record {
    std::string start;
    std::size_t length;
  };
  // A length of 0 means the line must equal start exactly. Otherwise the line must have exactly
  // that length and contain start somewhere, not only at its beginning.
  std::vector<Record> records = {
      {"", 0},
      {" " + run.title, 0},
      {"", 0},
      {" Dimensions after fairing (units as Lwl on input):", 0},
      {"  Lwl =", 37},
      {"  Bwl =", 37},
      {"  Tcb =", 37},
      {"  X0  =", 59},
      {"  LCB =", 59},
      {"  LCF =", 59},
      {"  TOH =", 37},
      {"  TCL =", 37},
      {"  KM  =", 59},
      {"", 0},
      {"  fpp = forward end of design waterline", 0},
      {"", 0},
      {" Volume of displacement", 44},
      {"", 0},
      {" Wetted surface in (unit^2):", 0},
      {" integration of surface panels =", 42},
      {"friction surface              =", 71},
  };
  // lwl / bwl comes back to the Lwl/Bwl value read from the file. For example, reference row 4 at
  // 3.154763 expects the Delft line, and row 1 at 6.910094 does not. Without known values, 28
  // lines, the count with the Delft line, decide.
  const bool delft =
      run.valuesKnown ? run.lwl / run.bwl < 5.5 : rest.size() == 28;  // unknown values: either form
  if (delft) records.push_back({" estimated with Delft-equation =", 42});
  records.push_back({"", 0});
  records.push_back({" Waterplane area      (unit^2) =", 42});
  records.push_back({"", 0});
  records.push_back({" Maximum section area (unit^2) =", 42});
  records.push_back({"", 0});
  records.push_back({" * Hull sections created with Morvenda *", 0});
  // A count mismatch stops the check here, because the fixed record indices below would point at
  // the wrong lines.
  if (rest.size() != records.size()) {
    problems.push_back("report: " + std::to_string(rest.size()) + " lines after the warnings, " +
                       std::to_string(records.size()) + " expected");
    return;
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::string& line = rest[r];
    const Record& record = records[r];
    const bool ok = record.length == 0 ? line == record.start
                                       : line.size() == record.length &&
                                             line.find(record.start) != std::string::npos;
    if (!ok) problems.push_back("report: record " + std::to_string(r + 1) + " is \"" + line + "\"");
  }
  // The numbers of the F8.3 records, the volume and the areas.
  for (std::size_t r = 4; r <= 12; ++r) {
    // Records 4 to 12, Lwl through KM, carry an F8.3 number in columns 8 to 15.
    if (!IsFixed(rest[r].substr(7, 8), 8, 3)) problems.push_back("report: number in " + rest[r]);
  }
  // The volume is an F11.5 number starting at column 24.
  if (!IsFixed(rest[16].substr(23, 11), 11, 5)) problems.push_back("report: " + rest[16]);
  // The last two indices count from the end. For example, 27 lines without the Delft line give 22
  // for the waterplane and 24 for the section area.
  std::vector<std::size_t> areas = {19, 20, rest.size() - 5, rest.size() - 3};
  if (delft) areas.push_back(21);
  for (std::size_t r : areas) {
    if (!IsFixed(rest[r].substr(32, 10), 10, 4)) problems.push_back("report: " + rest[r]);
  }
}

void CheckAreaCurve(const std::vector<std::string>& lines, const RunFiles& run,
                    Problems& problems) {
  // The 40 lines are three heading lines and 37 station rows.
  if (lines.size() != 40) {
    problems.push_back("ASEC: " + std::to_string(lines.size()) + " lines, 40 expected");
    return;
  }
  if (lines[0] != " " + run.title + ",") problems.push_back("ASEC: title line " + lines[0]);
  if (lines[1] != " Curve of sectional areas created with Morvenda - bow at X=0,") {
    problems.push_back("ASEC: line 2 " + lines[1]);
  }
  if (lines[2] != "   X  ,  AREA  ,") problems.push_back("ASEC: line 3 " + lines[2]);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Each row is 20 characters: an F8.4 position, a comma, an F10.6 area and a closing comma.
    if (line.size() != 20 || line[8] != ',' || line[19] != ',' ||
        !IsFixed(line.substr(0, 8), 8, 4) || !IsFixed(line.substr(9, 10), 10, 6)) {
      problems.push_back("ASEC: line " + std::to_string(i + 1) + " \"" + line + "\"");
    }
  }
  if (lines[3].substr(0, 8) != "  0.0000") problems.push_back("ASEC: station 40 not at 0");
}

// A point is three E16.10 numbers, each with a sign, separated by commas: 50 characters in all.
bool IsRhinoPoint(const std::string& line) {
  return line.size() == 50 && line[16] == ',' && line[33] == ',' &&
         IsExponent16(line.substr(0, 16), true) && IsExponent16(line.substr(17, 16), true) &&
         IsExponent16(line.substr(34, 16), true);
}

// A point is three F18.10 numbers with no separator: 54 characters in all.
bool IsFixedTriple(const std::string& line) {
  return line.size() == 54 && IsFixed(line.substr(0, 18), 18, 10) &&
         IsFixed(line.substr(18, 18), 18, 10) && IsFixed(line.substr(36, 18), 18, 10);
}

// Number of points of the walk's fore stations 40, 39, ..., 20.
std::size_t ForePoints(int station) { return static_cast<std::size_t>(251 - 5 * station); }

// The point counts of the walk's stations, in order, must be those of
// stations 41 (up to 51 points), 40 .. 20, and at most 20 aft stations of 2
// to 31 points.
void CheckWalk(const std::vector<std::size_t>& counts, const std::string& file,
               Problems& problems) {
  // There are at least station 41 and the 21 stations 40 to 20, and at most 20 aft stations more.
  if (counts.size() < 22 || counts.size() > 42) {
    problems.push_back(file + ": " + std::to_string(counts.size()) + " stations");
    return;
  }
  if (counts[0] > 51) problems.push_back(file + ": station 41 has " + std::to_string(counts[0]));
  for (int s = 40; s >= 20; --s) {
    // Station s is at index 41 - s, so station 40 is at index 1 and station 20 at index 21.
    const std::size_t n = counts[static_cast<std::size_t>(41 - s)];
    if (n != ForePoints(s)) {
      problems.push_back(file + ": station " + std::to_string(s) + " has " + std::to_string(n) +
                         " points, " + std::to_string(ForePoints(s)) + " expected");
    }
  }
  for (std::size_t k = 22; k < counts.size(); ++k) {
    if (counts[k] < 2 || counts[k] > 31) {
      problems.push_back(file + ": an aft station of " + std::to_string(counts[k]) + " points");
    }
  }
}

// The file has four head lines, then the stem curve of two points with its _Enter at indices 4 to
// 6. Then come curves, each _InterpCrv, points and _Enter, and five closing lines. Each curve's
// point count goes to CheckWalk.
void CheckRhino(const std::vector<std::string>& lines, Problems& problems) {
  const std::vector<std::string> head = {
      "! ", ";Hull sections created with Morvenda" + std::string(24, ' '), "; ", "_InterpCrv"};
  const std::vector<std::string> tail = {" _Zoom", "  _Extents", " _Loft", "   _SelAll", "_Enter"};
  // Twelve lines are the least that can hold the head, the stem curve and the tail.
  if (lines.size() < head.size() + 3 + tail.size() ||
      !std::equal(head.begin(), head.end(), lines.begin()) ||
      !std::equal(tail.begin(), tail.end(),
                  lines.end() - static_cast<std::ptrdiff_t>(tail.size()))) {
    problems.push_back("Rhino: head or closing lines");
    return;
  }
  if (!IsRhinoPoint(lines[4]) || !IsRhinoPoint(lines[5]) || lines[6] != "_Enter") {
    problems.push_back("Rhino: stem curve");
  }
  std::vector<std::size_t> counts;
  std::size_t i = 7;
  const std::size_t end = lines.size() - tail.size();
  while (i < end) {
    if (lines[i] != "_InterpCrv") {
      problems.push_back("Rhino: line " + std::to_string(i + 1) + " \"" + lines[i] + "\"");
      return;
    }
    ++i;
    std::size_t n = 0;
    while (i < end && IsRhinoPoint(lines[i])) ++i, ++n;
    if (i >= end || lines[i] != "_Enter") {
      problems.push_back("Rhino: curve without _Enter at line " + std::to_string(i + 1));
      return;
    }
    ++i;
    counts.push_back(n);
  }
  CheckWalk(counts, "Rhino", problems);
}

// The file has "  0", two points, an empty line, then groups of points each ended by an empty
// line, then "  EOF" and the closing line.
void CheckDelftShip(const std::vector<std::string>& lines, Problems& problems) {
  if (lines.size() < 8 || lines[0] != "  0" || !IsFixedTriple(lines[1]) ||
      !IsFixedTriple(lines[2]) || !lines[3].empty() || lines[lines.size() - 2] != "  EOF" ||
      lines.back() != " Hull sections created with Morvenda" + std::string(24, ' ')) {
    problems.push_back("DelftShip: head or end lines");
    return;
  }
  std::vector<std::size_t> counts;
  std::size_t i = 4;
  const std::size_t end = lines.size() - 2;
  while (i < end) {
    std::size_t n = 0;
    while (i < end && IsFixedTriple(lines[i])) ++i, ++n;
    // Every group must end with an empty line before the two end lines; a point count without one
    // stops the check.
    if (i >= end || !lines[i].empty()) {
      problems.push_back("DelftShip: line " + std::to_string(i + 1) + " \"" +
                         (i < lines.size() ? lines[i] : "") + "\"");
      return;
    }
    ++i;
    counts.push_back(n);
  }
  CheckWalk(counts, "DelftShip", problems);
}

// Stations are not separated in this file, so only the form of each line and the total count can
// be checked.
void CheckOffsets(const std::vector<std::string>& lines, Problems& problems) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsFixedTriple(lines[i])) {
      problems.push_back("offsets: line " + std::to_string(i + 1) + " \"" + lines[i] + "\"");
      return;
    }
  }
  // Station 42 (2 to 51 lines), 41 (up to 51), 40 .. 20 and the aft stations.
  const std::size_t fore = 51 + 2070;
  // fore is 2121, the points of stations 40 to 20. Station 42 adds at least 2 lines, so the least
  // total is 2123. The largest is 2121 + 51 + 51 + 620 = 2843.
  if (lines.size() < 2 + fore || lines.size() > 51 + 51 + fore + 20 * 31) {
    problems.push_back("offsets: " + std::to_string(lines.size()) + " lines");
  }
}

// After the " 43, 1" header come 43 blocks, stations 42 down to 0. Each block starts with a
// 25-character header: an F18.10 number, a comma, a three-character count and a code, ", b" for
// the first and last block and ", c" otherwise.
void CheckProSurf(const std::vector<std::string>& lines, Problems& problems) {
  if (lines.empty() || lines[0] != " 43, 1") {
    problems.push_back("ProSurf: file header");
    return;
  }
  std::size_t i = 1;
  for (int block = 0; block < 43; ++block) {
    const int s = 42 - block;
    if (i >= lines.size()) {
      problems.push_back("ProSurf: " + std::to_string(block) + " blocks");
      return;
    }
    const std::string& header = lines[i];
    const std::string code = block == 0 || block == 42 ? ", b" : ", c";
    if (header.size() != 25 || !IsFixed(header.substr(0, 18), 18, 10) || header[18] != ',' ||
        header.substr(22) != code) {
      problems.push_back("ProSurf: block header \"" + header + "\"");
      return;
    }
    const long count = std::strtol(header.substr(19, 3).c_str(), nullptr, 10);
    long expected = -1;
    if (s == 42) expected = 4;
    if (s == 40) expected = 52;
    // The fore stations have one point more than in the walk of the other exports. For example,
    // station 39 expects 57 points and station 20 expects 152.
    if (s >= 20 && s <= 39) expected = 252 - 5 * s;
    const bool bow = s == 41;  // 152 - BowFirstPoint points
    // Beyond the fixed counts, station 41 may have 0 to 52 points and the other stations 3 to 152.
    // Stations aft of 20 may have at most 32.
    if ((expected >= 0 && count != expected) || count < (bow ? 0 : 3) || count > (bow ? 52 : 152) ||
        (s < 20 && count > 32)) {
      problems.push_back("ProSurf: station " + std::to_string(s) + " has " + std::to_string(count) +
                         " points");
      return;
    }
    ++i;
    for (long p = 0; p < count; ++p, ++i) {
      if (i >= lines.size()) {
        problems.push_back("ProSurf: station " + std::to_string(s) + " cut short");
        return;
      }
      const std::string& line = lines[i];
      // The first point is coded b, the last e and the one before the last s; a count of 1 gives
      // only b, and a count of 2 gives b then e.
      const std::string pointCode = p == 0           ? ", b"
                                    : p == count - 1 ? ", e"
                                    : p == count - 2 ? ", s"
                                                     : ", c";
      if (line.size() != 40 || !IsFixed(line.substr(0, 18), 18, 10) || line[18] != ',' ||
          !IsFixed(line.substr(19, 18), 18, 10) || line.substr(37) != pointCode) {
        problems.push_back("ProSurf: line " + std::to_string(i + 1) + " \"" + line + "\"");
        return;
      }
    }
    // The closing point: on the centre plane at the deck edge's height.
    if (count < 2) continue;
    const std::string& last = lines[i - 1];
    const std::string& before = lines[i - 2];
    // The last point must have a first field of zero and the same second-field text as the point
    // before it.
    if (FieldValue(last.substr(0, 18)) != 0.0 || last.substr(19, 18) != before.substr(19, 18)) {
      problems.push_back("ProSurf: station " + std::to_string(s) +
                         " not closed on the centre plane");
    }
  }
  // Reading stops after the 43 blocks; anything left over is reported.
  if (i != lines.size()) problems.push_back("ProSurf: lines after the 43 blocks");
}

void CheckSplOff(const std::vector<std::string>& lines, const RunFiles& run, Problems& problems) {
  // 893 lines are 4 head lines, 37 blocks of 24 and the EOF line.
  if (lines.size() != 893) {
    problems.push_back("section file: " + std::to_string(lines.size()) + " lines, 893 expected");
    return;
  }
  if (lines[0] != "#" + run.title ||
      lines[1] != "#Hull sections created with Morvenda" + std::string(24, ' ') ||
      lines[2] != "#" || lines[3] != "3" || lines[892] != "EOF") {
    problems.push_back("section file: header or end line");
  }
  for (int block = 0; block < 37; ++block) {
    const std::size_t first = 4 + 24 * static_cast<std::size_t>(block);
    // Each block is BEGIN, one E16.10 value, 21 points of two E16.10 numbers separated by a comma
    // (33 characters), and END.
    if (lines[first] != "BEGIN" || !IsExponent16(lines[first + 1], false) ||
        lines[first + 23] != "END") {
      problems.push_back("section file: block " + std::to_string(block + 1));
      return;
    }
    for (std::size_t p = first + 2; p < first + 23; ++p) {
      const std::string& line = lines[p];
      if (line.size() != 33 || line[16] != ',' || !IsExponent16(line.substr(0, 16), false) ||
          !IsExponent16(line.substr(17), false)) {
        problems.push_back("section file: line " + std::to_string(p + 1) + " \"" + line + "\"");
        return;
      }
    }
  }
}

// The console of a run that got to its end: banner, prompt, an empty line,
// the hull generation's lines, an empty line, the branch's line, an empty
// line and the last prompt. Returns whether the run succeeded.
bool CheckConsole(const std::vector<std::string>& lines, Problems& problems) {
  const std::vector<std::string> head = {
      " *********************************************",
      " *          Morvenda Version 3.4             *",
      " *********************************************",
      "",
      " type 2 digits ## of input file MV##IN.TXT and press ENTER",
      ""};
  // The four extra lines are the least that hold the closing empty line, the branch line, another
  // empty line and the last prompt.
  if (lines.size() < head.size() + 4 || !std::equal(head.begin(), head.end(), lines.begin())) {
    problems.push_back("console: banner and prompt");
    return false;
  }
  const std::size_t n = lines.size();
  if (lines[n - 1] != " press ENTER to exit" || !lines[n - 2].empty() || !lines[n - 4].empty()) {
    problems.push_back("console: closing lines");
  }
  for (const std::string& line : lines) {
    // No console line may exceed 80 characters, and every non-empty line must start with a blank.
    if (line.size() > 80 || (!line.empty() && line[0] != ' ')) {
      problems.push_back("console: line \"" + line + "\"");
    }
  }
  const std::string& branch = lines[n - 3];
  // Only the success line returns true; any line other than the abort line is also a problem.
  if (branch == " execution successful, see output files for results") return true;
  if (branch != " Error! execution aborted") problems.push_back("console: branch line " + branch);
  return false;
}

// These are the three floating-point numbers the generator allows; any other number gives null and
// must be a documented I/O number to pass.
const char* TrapMessage(int number) {
  switch (number) {
    case 65:
      return "floating invalid";
    case 72:
      return "floating overflow";
    case 73:
      return "floating divide by zero";
    default:
      return nullptr;
  }
}

// The files of a run that got to its end, success or abort.
void CheckFiles(const GeneratedCase& c, const fs::path& dir, const std::string& console,
                Problems& problems) {
  // The console decides success or abort before any file is read; its line structure problems are
  // collected along the way.
  const bool success = CheckConsole(CrlfLines(console, "console", problems), problems);
  RunFiles run;
  {
    // The title: the second line of the input file, CR before LF dropped.
    const std::string bytes = c.inputBytes;
    // Without a line end there is no second line, and the title becomes 70 blanks; a longer second
    // line is cut to 70 characters.
    std::size_t start = bytes.find('\n');
    std::string line = start == std::string::npos ? "" : bytes.substr(start + 1);
    const std::size_t lf = line.find('\n');
    if (lf != std::string::npos) {
      line.resize(lf);
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    line.resize(70, ' ');
    run.title = line.substr(0, 70);
  }
  run.valuesKnown = c.valuesKnown;
  run.lwl = c.lwl;
  // Bwl is derived from the two values as read, because the input file gives Lwl and Lwl/Bwl
  // rather than Bwl.
  run.bwl = c.lwl / c.lengthBeam;
  run.selector = c.selector;

  const OutputNames names(c.digits);
  const std::string& report = names.report;
  const std::string& asec = names.asec;
  const std::string& splOff = names.splOff;

  // The files the run wrote: those that are there and not as an earlier run
  // left them. An unwritable name set up before the run is not one of them.
  std::set<std::string> written;
  // A file counts as written when its bytes differ from what was there before the run, either the
  // old file or nothing. So a file that was created but left empty does not count, and an
  // unchanged old file does not either.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".console-", 0) == 0 || name == c.inputName || name == c.trapName) continue;
    const auto old = c.oldFiles.find(name);
    // A file created by this run and left empty is not written either.
    const std::string before = old == c.oldFiles.end() ? std::string() : old->second;
    if (ReadFileBytes(entry.path()) != before) written.insert(name);
  }
  if (!c.trapName.empty()) {
    const fs::path trap = dir / c.trapName;
    // The trap must still be a link or a folder after the run; a regular file there means the
    // program removed the trap and created the file anew.
    if (!fs::is_symlink(trap) && !fs::is_directory(trap)) {
      problems.push_back("the unwritable " + c.trapName + " was replaced");
    }
  }
  std::set<std::string> allowed = {report, asec, splOff};
  int exportsWritten = 0;
  for (const auto& [selector, name] : names.exports) {
    if (written.count(name) != 0) ++exportsWritten;
    // With known values only the selected export may be written; otherwise any one of the four may
    // be.
    if (!c.valuesKnown || selector == c.selector) allowed.insert(name);
  }
  for (const std::string& name : written) {
    if (allowed.count(name) == 0)
      problems.push_back("a file written that the run does not write: " + name);
  }
  if (exportsWritten > 1) problems.push_back("more than one export file written");
  if (c.valuesKnown && names.exports.count(c.selector) != 0 &&
      written.count(names.exports.at(c.selector)) == 0) {
    problems.push_back("export file " + names.exports.at(c.selector) + " not written");
  }
  // Without a report the remaining checks have nothing to go on, so the check stops here.
  if (written.count(report) == 0) {
    problems.push_back("no report written");
    return;
  }
  // The area-curve file must exist even after an abort, since it is opened in every run that gets
  // past the input file.
  if (!fs::exists(dir / asec)) problems.push_back("no area-curve file");

  CheckReport(CrlfLines(ReadFileBytes(dir / report), "report", problems), run, success, problems);
  // After an abort, written files may hold only the abort line, and the area curve and section
  // file must keep their earlier bytes.
  if (!success) {
    // The area curve and the section file keep what they held.
    if (written.count(asec) != 0) problems.push_back("ASEC written after an abort");
    if (written.count(splOff) != 0) problems.push_back("section file written after an abort");
    for (const auto& [selector, name] : names.exports) {
      if (written.count(name) != 0 &&
          ReadFileBytes(dir / name) != " Error! execution aborted\r\n") {
        problems.push_back(name + " holds more than the abort line");
      }
    }
    return;
  }
  // Each export file written is checked by the form its selector names; CheckFiles already
  // reported it if more than one was written.
  CheckAreaCurve(CrlfLines(ReadFileBytes(dir / asec), "ASEC", problems), run, problems);
  for (const auto& [selector, name] : names.exports) {
    if (written.count(name) == 0) continue;
    const std::vector<std::string> lines = CrlfLines(ReadFileBytes(dir / name), name, problems);
    if (selector == 1) CheckRhino(lines, problems);
    if (selector == 2) CheckDelftShip(lines, problems);
    if (selector == 3) CheckProSurf(lines, problems);
    if (selector == 4) CheckOffsets(lines, problems);
  }
  // A hull counts as slender when Lwl/Bwl exceeds 7. For example, reference row 5 at 9.779269
  // needs the section file and row 1 at 6.910094 must not have it. This is checked only when the
  // values are known.
  const bool slender = run.lwl / run.bwl > 7.0;
  if (c.valuesKnown && slender != (written.count(splOff) != 0)) {
    problems.push_back(slender ? "no section file for a slender hull"
                               : "a section file for a hull that is not slender");
  }
  if (written.count(splOff) != 0) {
    CheckSplOff(CrlfLines(ReadFileBytes(dir / splOff), "section file", problems), run, problems);
  }
}

// The checks run in order: a hang, then a sanitizer report, then exit 0, which checks the files,
// then a fatal exit, which checks its number, message and unit.
Problems CheckOutcome(const GeneratedCase& c, const fs::path& dir, const Outcome& outcome) {
  Problems problems;
  if (outcome.timedOut) {
    problems.push_back("no end within the time limit (a hang)");
    return problems;
  }
  if (outcome.err.find("Sanitizer") != std::string::npos ||
      outcome.err.find("runtime error") != std::string::npos) {
    problems.push_back("sanitizer report");
    return problems;
  }
  const int status = outcome.status;
  if (status == 0) {
    if (!outcome.err.empty()) problems.push_back("standard error not empty after exit 0");
    if (c.fatalDue) problems.push_back("exit 0 where a fatal error was due");
    CheckFiles(c, dir, outcome.out, problems);
    return problems;
  }
  // A run ended by a signal has status 128 plus the signal number, and it passes only if that
  // status is a documented number.
  const char* io = testing::DocumentedIoMessage(status);
  const char* trap = TrapMessage(status);
  if (io == nullptr && trap == nullptr) {
    problems.push_back("undocumented exit status " + std::to_string(status));
    return problems;
  }
  if (!c.fatal.empty() && c.fatal.count(status) == 0) {
    std::string due;
    for (int number : c.fatal) due += " " + std::to_string(number);
    problems.push_back("fatal error " + std::to_string(status) + " where only" + due +
                       " may end the run");
  }
  const std::size_t lineEnd = outcome.err.find('\n');
  const std::string first = outcome.err.substr(0, lineEnd);
  // For example, a divide by zero must start with "morvenda: error (73): floating divide by zero",
  // and the next line must start with "stack trace:".
  const std::string prefix = std::string("morvenda: ") + (io != nullptr ? "severe" : "error") +
                             " (" + std::to_string(status) + "): " + (io != nullptr ? io : trap);
  if (first.rfind(prefix, 0) != 0 || lineEnd == std::string::npos ||
      outcome.err.compare(lineEnd + 1, 12, "stack trace:") != 0) {
    problems.push_back("fatal message \"" + first + "\"");
    return problems;
  }
  if (io != nullptr) {
    // ", unit u, file path": the console or a file of this folder.
    const std::string where = first.substr(prefix.size());
    // The file named in the message must lie in the case folder as fs::canonical resolves it, so
    // links in the scratch path do not matter.
    const std::string folder = fs::canonical(dir).string() + "/";
    const bool console =
        where == ", unit 6, file /dev/stdin" || where == ", unit 6, file /dev/stdout";
    const bool file =
        where.rfind(", unit ", 0) == 0 && where.find(", file " + folder) != std::string::npos;
    if (!console && !file) problems.push_back("fatal message names \"" + where + "\"");
    // The unit is compared as the prefix ", unit N,", so unit 1 does not match unit 16.
    if (c.fatalDue && c.fatalUnit != 0 &&
        where.rfind(", unit " + std::to_string(c.fatalUnit) + ",", 0) != 0) {
      problems.push_back("fatal error on another unit than " + std::to_string(c.fatalUnit));
    }
    if (status == 24 && c.fatalUnit == 1 && !c.writeInput) {
      // A missing input file is created empty; no output file yet.
      std::error_code error;
      // The size is read with an error code, so a missing file is reported here rather than
      // thrown.
      if (!fs::exists(dir / c.inputName) || fs::file_size(dir / c.inputName, error) != 0) {
        problems.push_back("the missing input file is not left empty");
      }
    }
    // The console ran out at the last prompt: the run's files are complete.
    const std::string lastPrompt = " press ENTER to exit\r\n";
    // A 24 on the console after the last prompt comes only after the run's work is done, so its
    // files are checked as for exit 0.
    if (status == 24 && console && outcome.out.size() >= lastPrompt.size() &&
        outcome.out.compare(outcome.out.size() - lastPrompt.size(), lastPrompt.size(),
                            lastPrompt) == 0) {
      CheckFiles(c, dir, outcome.out, problems);
    }
  }
  return problems;
}

// Newlines and printable ASCII are kept; every other byte becomes \xNN. For example, a Ctrl-Z
// shows as \x1a. Text beyond limit is replaced by "...".
std::string Printable(const std::string& bytes, std::size_t limit) {
  std::string text;
  for (char ch : bytes.substr(0, limit)) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '\n' || (u >= 32 && u < 127)) {
      text += ch;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      text += escaped;
    }
  }
  if (bytes.size() > limit) text += "...";
  return text;
}

// The name is the tally key. Exit 0 counts as success only when the console shows the success
// line, and as abort otherwise.
std::string OutcomeName(const Outcome& outcome) {
  if (outcome.timedOut) return "hang";
  if (outcome.status != 0) return "fatal " + std::to_string(outcome.status);
  if (outcome.out.find(" execution successful,") != std::string::npos) return "success";
  return "abort";
}

TEST(RandomCases, EveryRunEndsInADocumentedWay) {
  const Settings settings = ReadSettings();
  // With MORVENDA_RANDOM_ONLY the range holds just that one index; otherwise it is 0 to cases - 1.
  const int first = settings.only >= 0 ? settings.only : 0;
  const int last = settings.only >= 0 ? settings.only + 1 : settings.cases;
  std::printf("random cases: seed %llu, cases %d..%d, %d at once, %s\n",
              static_cast<unsigned long long>(settings.seed), first, last - 1, settings.jobs,
              settings.binary.c_str());

  // Each running case owns its scratch folder through the unique_ptr, so the folder lives as long
  // as its entry in running.
  struct Running {
    int index;
    pid_t pid;
    GeneratedCase c;
    std::unique_ptr<testing::ScratchDir> dir;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<Running> running;
  std::map<std::string, int> tally;
  int failures = 0;
  int next = first;

  // This decodes the wait status into an Outcome, tallies it and checks it. For a failing case it
  // copies the folder, with traps copied as links, under the keep folder and reports how to rerun
  // it.
  const auto finish = [&](Running& r, int raw, bool timedOut) {
    Outcome outcome;
    outcome.timedOut = timedOut;
    if (WIFEXITED(raw)) outcome.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) outcome.status = 128 + WTERMSIG(raw);
    outcome.out = ReadFileBytes(r.dir->path() / ".console-out");
    outcome.err = ReadFileBytes(r.dir->path() / ".console-err");
    // The signal number is noted in the error text so the failure report shows it.
    if (!timedOut && WIFSIGNALED(raw)) {
      outcome.err += "\n(ended by signal " + std::to_string(WTERMSIG(raw)) + ")";
    }
    ++tally[OutcomeName(outcome)];
    Problems problems = CheckOutcome(r.c, r.dir->path(), outcome);
    if (problems.empty()) return;
    ++failures;
    std::error_code ignored;
    // Each failing case gets its own folder named after its index, and a rerun of the same seed
    // overwrites it.
    const fs::path kept = settings.keep / ("case-" + std::to_string(r.index));
    fs::create_directories(kept, ignored);
    fs::copy(r.dir->path(), kept,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             ignored);
    std::string report;
    for (const std::string& problem : problems) report += "  " + problem + "\n";
    report += std::string("  expected: ") + (r.c.fatalDue ? "a fatal error" : "any end");
    for (int number : r.c.fatal) report += " " + std::to_string(number);
    report += "\n";
    ADD_FAILURE() << "case " << r.index << " of seed " << settings.seed << " (rerun with "
                  << "MORVENDA_RANDOM_SEED=" << settings.seed << " MORVENDA_RANDOM_ONLY=" << r.index
                  << "): " << OutcomeName(outcome) << "\n"
                  << report << "  generator: " << r.c.notes << "\n  console answer: \""
                  << Printable(r.c.answer, 200) << "\"\n  input file " << r.c.inputName << ":\n"
                  << Printable(r.c.inputBytes, 3000)
                  << "\n  standard error: " << Printable(outcome.err, 600)
                  << "\n  case folder kept in " << kept.string();
  };

  // Up to jobs runs go at once: new cases start whenever a slot is free, and finished ones are
  // reaped by polling.
  while (next < last || !running.empty()) {
    while (next < last && static_cast<int>(running.size()) < settings.jobs) {
      Running r{
          next, 0, Generate(settings.seed, next), std::make_unique<testing::ScratchDir>(), {}};
      // Each file the run reads or finds is in place before Start, so the program sees the whole
      // case when it starts.
      WriteFileBytes(r.dir->path() / ".console-in", r.c.answer);
      if (r.c.writeInput && !r.c.inputName.empty()) {
        WriteFileBytes(r.dir->path() / r.c.inputName, r.c.inputBytes);
      }
      for (const auto& [name, bytes] : r.c.oldFiles) WriteFileBytes(r.dir->path() / name, bytes);
      if (!r.c.trapName.empty()) {
        const fs::path trap = r.dir->path() / r.c.trapName;
        // A folder, a link to /dev/full or a link into a missing folder makes the name fail as
        // listed at Trap.
        if (r.c.trap == Trap::kFolder) fs::create_directory(trap);
        if (r.c.trap == Trap::kFullDevice) fs::create_symlink("/dev/full", trap);
        if (r.c.trap == Trap::kMissingFolder) fs::create_symlink("no-such-folder/file", trap);
      }
      r.pid = Start(r.dir->path(), settings.binary);
      ASSERT_GT(r.pid, 0) << "fork failed";
      r.deadline = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long>(settings.timeoutSeconds * 1000));
      running.push_back(std::move(r));
      ++next;
    }
    bool ended = false;
    // k advances only when a run is still going; an ended run is erased, and the next entry takes
    // its index.
    for (std::size_t k = 0; k < running.size();) {
      int raw = 0;
      const pid_t done = waitpid(running[k].pid, &raw, WNOHANG);
      bool timedOut = false;
      // A run past its deadline is killed, then reaped with a blocking wait so no zombie is left.
      if (done == 0 && std::chrono::steady_clock::now() > running[k].deadline) {
        kill(running[k].pid, SIGKILL);
        waitpid(running[k].pid, &raw, 0);
        timedOut = true;
      } else if (done == 0) {
        ++k;
        continue;
      }
      finish(running[k], raw, timedOut);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      ended = true;
    }
    // The loop sleeps only when no run ended, so finished runs are replaced without delay.
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::string summary;
  for (const auto& [name, count] : tally)
    summary += " " + name + ": " + std::to_string(count) + ";";
  std::printf("random cases: %d failing;%s\n", failures, summary.c_str());
  // The generator must reach every kind of end, or the runs prove little.
  if (settings.only < 0 && settings.cases >= 100) {
    EXPECT_GE(tally["success"], settings.cases / 10) << summary;
    EXPECT_GE(tally["abort"], settings.cases / 50) << summary;
    EXPECT_GE(tally["fatal 24"] + tally["fatal 59"], settings.cases / 50) << summary;
  }
}

}  // namespace
}  // namespace morvenda
