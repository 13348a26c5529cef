#include "tests/support/random_case_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/false_restrict.h"
#include "tests/support/process.h"

namespace morvenda::testing {
namespace {

// The centre: the 18 input values of the reference cases.

constexpr int kValues = 18;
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
constexpr int kCentreCases = sizeof kCentre / sizeof kCentre[0];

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

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  char CaseChar() {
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
    Form form = Chance(0.6) ? forms[0] : forms[static_cast<std::size_t>(Pick(forms.size()))];
    // A character that the file system refuses in a name (a quotation mark
    // on Windows) ends the run as a path separator does.
    if (std::any_of(form.digits.begin(), form.digits.end(), platform::ForbiddenInFileName)) {
      form = {form.text, "", 43};
    }
    c.answer = form.text;
    c.digits = form.digits;
    if (form.fatal != 0) {
      c.fatal = {form.fatal};
      c.fatalDue = true;
      c.fatalUnit = form.fatal == 24 ? 6 : 1;
      c.writeInput = false;
      c.finalEnter = false;
      c.notes += "answer ends the run; ";
      return;
    }
    c.inputName = "MV" + c.digits + "IN.TXT";
    c.finalEnter = !Chance(0.04);
    if (c.finalEnter) c.answer += Chance(0.8) ? "\n" : "whatever is typed\n";
  }

  // One value: mostly near the centre, sometimes at the edges of what the
  // reference cases use, sometimes far beyond.
  double Value(int k, const double* centre) {
    double low = kCentre[0][k];
    double high = low;
    for (const auto& row : kCentre) {
      low = std::min(low, row[k]);
      high = std::max(high, row[k]);
    }
    const double base = centre[k];
    switch (Pick(20)) {
      case 0:
        return low;
      case 1:
        return high;
      case 2:
        return low - 0.1 * (high - low);
      case 3:
        return high + 0.1 * (high - low);
      case 4:
        return 0.0;
      case 5:
        return -base;
      case 6: {
        static const double kFar[] = {1e3,   1e-3,   1e6,    1e-9,     1e12,
                                      1e300, -1e300, 1e-300, 4.9e-324, 1.7976931348623157e308,
                                      -1.0,  1.0};
        const double far = base * kFar[Pick(sizeof kFar / sizeof kFar[0])];
        // Past the largest double the product is infinite: take that double.
        return std::isfinite(far) ? far : std::copysign(1.7976931348623157e308, far);
      }
      case 7:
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
        return base * (1 + Uniform(-0.03, 0.03));
    }
  }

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
          if (*p == 'e') *p = Chance(0.5) ? 'D' : 'd';
        }
        break;
      }
      case 3:
        std::snprintf(text, sizeof text, "%+g", value);
        break;
      default:
        std::snprintf(text, sizeof text, "%.6f", value);
        break;
    }
    std::string number = text;
    // An exactly zero printed with 6 decimals is still a zero; a tiny value
    // printed so would be one too: keep the text as the program reads it.
    return number;
  }

  std::string Comment() {
    static const char* const kComments[] = {"",        "",           "  label", ", comment",
                                            "\tlabel", " / comment", ",",       "   "};
    return kComments[Pick(sizeof kComments / sizeof kComments[0])];
  }

  std::string Title() {
    switch (Pick(8)) {
      case 0:
        return "";
      case 1:
        return std::string(100, 't');
      case 2:
        return "hull, with 'quotes' and \"more\" / a slash";
      case 3:
        return "\t\xe9\xff\x01 bytes";
      case 4:
        return std::string(70, 'x');
      default:
        return "random run " + std::to_string(Pick(100000));
    }
  }

  void InputFile(GeneratedCase& c) {
    const double* centre = kCentre[Pick(kCentreCases)];
    // How far from the centre: all values near it, a few values off, or all
    // of them anywhere.
    const int spread = Pick(10);
    std::vector<std::string> values(kValues);
    double read[kValues];
    for (int k = 0; k < kValues; ++k) {
      double value = centre[k] * (1 + Uniform(-0.02, 0.02));
      if (spread >= 8 || (spread >= 5 && Chance(0.15))) value = Value(k, centre);
      if (k == 13 && centre[k] == 999 && spread < 8) value = 999;  // automatic transom
      values[k] = Number(value);
      std::string converted = values[k];
      for (char& ch : converted) {
        if (ch == 'D' || ch == 'd') ch = 'E';
      }
      read[k] = std::strtod(converted.c_str(), nullptr);
    }
    static const std::int32_t kSelectors[] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 5, -1, 7, 2147483647};
    c.selector = kSelectors[Pick(sizeof kSelectors / sizeof kSelectors[0])];
    MORVENDA_FALSE_RESTRICT_OFF
    values[17] = (c.selector >= 0 && Chance(0.1) ? "+" : "") + std::to_string(c.selector);
    MORVENDA_FALSE_RESTRICT_ON
    read[17] = c.selector;

    std::vector<std::string> lines = {"hull case", Title(), " values, each followed by its label"};
    for (int k = 0; k < kValues; ++k) {
      lines.push_back((Chance(0.1) ? "  " : "") + values[k] + Comment());
      lines.push_back(kLabels[k]);
    }
    c.valuesKnown = true;
    c.lwl = read[0];
    c.lengthBeam = read[1];
    // Well-formed values end in a success, an abort or a floating-point trap.
    c.fatal = {65, 72, 73};
    for (int k = 0; k < kValues; ++k) {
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
    if (c.valuesKnown && std::fabs(read[0]) > 1e200 && std::fabs(read[1]) < 1e-100 &&
        read[1] != 0.0) {
      Due(c, {72}, 0);
    }

    bool crlf = Chance(0.15);
    bool lastNewline = !Chance(0.05);
    // A conversion error comes first: the file stays as it is then.
    if (c.valuesKnown && Chance(0.3)) Malform(c, lines, crlf, lastNewline);

    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bytes += lines[i];
      if (i + 1 < lines.size() || lastNewline) bytes += crlf ? "\r\n" : "\n";
    }
    c.inputBytes = bytes;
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
    const OutputNames names(c.digits);
    std::vector<std::string> all = {names.report, names.asec, names.splOff};
    for (const auto& [selector, name] : names.exports) all.push_back(name);
    if (Chance(0.15)) {
      std::string old;
      for (int k = 1; k <= 100; ++k) old += "older line " + std::to_string(k) + "\r\n";
      for (int k = Pick(3); k >= 0; --k) c.oldFiles[all[static_cast<std::size_t>(Pick(7))]] = old;
      c.notes += std::to_string(c.oldFiles.size()) + " files of an earlier run; ";
    }
    if (!Chance(0.06)) return;
    static const int kNumbers[] = {30, 38, 29};
    // Where the links cannot be made (Windows) every such name is a folder.
    const int picked = Pick(3);
    const int kind = LinkTrapsAvailable() ? picked : 0;
    c.trap = static_cast<Trap>(kind);
    const int number = kNumbers[kind];
    const int which = Pick(4);
    const bool selected = c.valuesKnown && names.exports.count(c.selector) != 0;
    c.trapName = which == 0   ? names.report
                 : which == 1 ? names.asec
                 : which == 3 ? names.splOff
                 : selected   ? names.exports.at(c.selector)
                              : all[static_cast<std::size_t>(3 + Pick(4))];
    c.oldFiles.erase(c.trapName);
    c.notes += c.trapName + " cannot be written (" + std::to_string(number) + "); ";
    // The report and the area curve are opened in every run that gets past
    // the input file, the selected export file in both branches; all but the
    // area curve are written then (the area curve only after a success).
    const bool opened =
        which == 0 || (which == 1 && c.trap != Trap::kFullDevice) || (which == 2 && selected);
    if (!c.fatalDue && c.valuesKnown && opened) {
      Due(c, {number, 65, 72, 73}, 0);
    } else if (!c.fatal.empty() && !c.fatalDue) {
      c.fatal.insert(number);
    }
  }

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
        replace("1e999", {value == 17 ? 59 : 64});
        break;
      case 3:
        replace(value == 17 ? "3.0" : "'5'", {59});
        break;
      case 4:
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
        replace(std::string("1\0x", 3), {59});
        break;
      case 8: {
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
        lines[valueLine - 1 + 2 * static_cast<std::size_t>(Pick(2))] = std::string(100000, 'l');
        c.notes += "a long label line; ";
        break;
      case 13:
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
        lines[valueLine] = "\t \t" + lines[valueLine] + "\t";
        c.notes += "tabs around a value; ";
        break;
    }
  }

 private:
  std::mt19937_64 random_;
};

}  // namespace

GeneratedCase GenerateCase(std::uint64_t seed, int index) {
  Generator generator(seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index));
  GeneratedCase c;
  generator.Answer(c);
  if (c.inputName.empty()) return c;
  generator.InputFile(c);
  generator.Folder(c);
  if (!c.finalEnter && !c.fatalDue) {
    // The console runs out at the last prompt, unless a trap or a file that
    // cannot be written comes first.
    c.fatalDue = true;
    if (c.valuesKnown) c.fatal.insert(24);
  }
  return c;
}

}  // namespace morvenda::testing
