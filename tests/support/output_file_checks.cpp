/*
 * Checks the line structure of one run's console and output files without comparing any number
 * with a reference. CrlfLines first turns the raw bytes into lines and records each line that
 * lacks CR LF. Each Check function then walks its file's lines in order, matching fixed text,
 * column positions and number shapes through IsFixed and IsExponent16, and appends a message to
 * the shared Problems for each fault it finds. Most checkers return at the first structural break,
 * because the positions after it would mean nothing. CheckRhino and CheckDelftShip collect the
 * point count of each curve and hand the counts to CheckWalk, which holds the station pattern both
 * formats share.
 */
#include "tests/support/output_file_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace morvenda::testing {
namespace {

// True only for a non-empty text made of c alone, so an empty field is never taken for a row of
// asterisks.
bool AllOf(const std::string& text, char c) {
  return !text.empty() && text.find_first_not_of(c) == std::string::npos;
}

// Fw.d: blanks, an optional minus sign, digits, the point and d digits; or
// w asterisks.
bool IsFixed(const std::string& text, std::size_t width, std::size_t digits) {
  // A field of the wrong width fails before any parsing, so a substr cut from a line that is too
  // short is refused here.
  if (text.size() != width) return false;
  // A field of w asterisks, the overflow form of Fw.d, is accepted.
  if (AllOf(text, '*')) return true;
  std::size_t pos = text.find_first_not_of(' ');
  // A field of blanks only holds no number.
  if (pos == std::string::npos) return false;
  // A plus sign is taken as well as a minus, and there may be no integer digits at all: "  -.500"
  // passes with w = 7 and d = 3.
  if (text[pos] == '-' || text[pos] == '+') ++pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  if (pos >= text.size() || text[pos] != '.') return false;
  ++pos;
  // Exactly d characters must follow the point, and the return below requires them all to be
  // digits: "  1.25" fails with w = 6 and d = 3 because only two follow.
  if (text.size() - pos != digits) return false;
  return text.find_first_not_of("0123456789", pos) == std::string::npos;
}

// Ew.d with d = 10 in 16 positions: [sign]0.ddddddddddE+xx, the 0 only
// without a sign.
bool IsExponent16(const std::string& text, bool plus) {
  if (text.size() != 16) return false;
  std::size_t pos = 0;
  // A sign takes the place of the leading 0, so "-.1234567890E+01" has the same 16 characters as
  // "0.1234567890E+01".
  if (text[0] == '-' || text[0] == '+') {
    ++pos;
  } else if (plus) {
    return false;
  } else if (text[0] == '0') {
    ++pos;
  } else {
    return false;
  }
  // pos is always 1 here, so the size check above leaves ten fraction characters after the point
  // and exactly four exponent characters after them.
  if (text[pos] != '.') return false;
  const std::string fraction = text.substr(pos + 1, 10);
  if (fraction.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string exponent = text.substr(pos + 11);
  // E+xx, or +xxx for an exponent beyond 99.
  const bool twoDigits = exponent.size() == 4 && exponent[0] == 'E' &&
                         (exponent[1] == '+' || exponent[1] == '-') &&
                         exponent.find_first_not_of("0123456789", 2) == std::string::npos;
  // The three-digit form drops the E, as in "+100", so that it still fits in four characters.
  const bool threeDigits = exponent.size() == 4 && (exponent[0] == '+' || exponent[0] == '-') &&
                           exponent.find_first_not_of("0123456789", 1) == std::string::npos;
  if (!twoDigits && !threeDigits) return false;
  // The fraction must start with a non-zero digit. The only exception is zero itself, written
  // "0.0000000000E+00" or with a sign in place of the 0.
  return fraction[0] != '0' || (fraction == "0000000000" && exponent == "E+00");
}

// strtod skips the leading blanks; the fields given to it here have already passed IsFixed.
double FieldValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A point line has three signed 16-character exponent fields with commas at columns 16 and 33,
// giving 3 × 16 + 2 = 50 characters.
bool IsRhinoPoint(const std::string& line) {
  return line.size() == 50 && line[16] == ',' && line[33] == ',' &&
         IsExponent16(line.substr(0, 16), true) && IsExponent16(line.substr(17, 16), true) &&
         IsExponent16(line.substr(34, 16), true);
}

// Three F18.10 fields follow one another with no separator, giving 54 characters.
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
  // Station 41, the 21 stations 40 to 20 and 0 to 20 aft stations make 22 to 42 curves. Any other
  // count would make the indexes below meaningless, so the check ends here.
  if (counts.size() < 22 || counts.size() > 42) {
    problems.push_back(file + ": " + std::to_string(counts.size()) + " stations");
    return;
  }
  if (counts[0] > 51) problems.push_back(file + ": station 41 has " + std::to_string(counts[0]));
  for (int s = 40; s >= 20; --s) {
    // Station s sits at index 41 - s, so station 40 is at index 1 and station 20 at index 21.
    // ForePoints(40) is 51 and ForePoints(20) is 151, five more for each station aft.
    const std::size_t n = counts[static_cast<std::size_t>(41 - s)];
    if (n != ForePoints(s)) {
      problems.push_back(file + ": station " + std::to_string(s) + " has " + std::to_string(n) +
                         " points, " + std::to_string(ForePoints(s)) + " expected");
    }
  }
  // Everything from index 22 onward is an aft station.
  for (std::size_t k = 22; k < counts.size(); ++k) {
    if (counts[k] < 2 || counts[k] > 31) {
      problems.push_back(file + ": an aft station of " + std::to_string(counts[k]) + " points");
    }
  }
}

}  // namespace

// Each line is cut at its LF and the CR before it is dropped. A line without that CR is kept whole
// and reported with its 1-based number, and a tail without any LF is kept and reported. An empty
// input gives no lines and no problem, and a final CR LF does not add an empty last line.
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
    // lf == start is an empty line ended by a bare LF; testing it first keeps bytes[lf - 1] from
    // reading before start, or before the first byte.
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

void CheckReport(const std::vector<std::string>& lines, const RunFiles& run, bool success,
                 Problems& problems) {
  std::size_t i = 0;
  // i + 1 < size makes sure the warning line after the empty one exists. Each warning is an empty
  // line followed by one of the known texts.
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
  if (!success) {
    // After the warnings, exactly one line may remain, and it must be the abort line.
    if (i + 1 != lines.size() || lines[i] != " Error! execution aborted") {
      problems.push_back("report: the warnings are not followed by the abort line alone");
    }
    return;
  }
  const std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
  // Each record: its start and its length (0: the line as given).
  struct Record {
    std::string start;
    // A length of 0 means the line must equal start exactly. Any other length means the line must
    // have exactly that length and contain start somewhere.
    std::size_t length;
  };
  // These 21 records run up to the friction surface line, and the optional Delft record and the
  // closing records are appended below. This keeps indexes 19, 20 and 21 fixed, while the last
  // records are counted from the end.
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
  // When the input values are known, the Delft line is expected for Lwl/Bwl < 5.5; for example
  // 40/8 = 5 gives it. Without the values the line count decides: 28 lines (21 + 1 + 6) is the
  // form with it, and any other count is checked as the form without it.
  const bool delft =
      run.valuesKnown ? run.lwl / run.bwl < 5.5 : rest.size() == 28;  // unknown values: either form
  if (delft) records.push_back({" estimated with Delft-equation =", 42});
  records.push_back({"", 0});
  records.push_back({" Waterplane area      (unit^2) =", 42});
  records.push_back({"", 0});
  records.push_back({" Maximum section area (unit^2) =", 42});
  records.push_back({"", 0});
  records.push_back({" * Hull sections created with Morvenda *", 0});
  // A wrong count returns before the column checks, because those index rest directly.
  if (rest.size() != records.size()) {
    problems.push_back("report: " + std::to_string(rest.size()) + " lines after the warnings, " +
                       std::to_string(records.size()) + " expected");
    return;
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::string& line = rest[r];
    const Record& record = records[r];
    // A line with a length passes when it has that exact length and contains start, which leaves
    // the number in it to the checks below.
    const bool ok = record.length == 0 ? line == record.start
                                       : line.size() == record.length &&
                                             line.find(record.start) != std::string::npos;
    if (!ok) problems.push_back("report: record " + std::to_string(r + 1) + " is \"" + line + "\"");
  }
  // The numbers of the F8.3 records, the volume and the areas.
  for (std::size_t r = 4; r <= 12; ++r) {
    // Records 5 to 13 (Lwl to KM) carry an F8.3 number in columns 7 to 14, right after the
    // 7-character label.
    if (!IsFixed(rest[r].substr(7, 8), 8, 3)) problems.push_back("report: number in " + rest[r]);
  }
  // The volume of displacement is an F11.5 number in columns 23 to 33.
  if (!IsFixed(rest[16].substr(23, 11), 11, 5)) problems.push_back("report: " + rest[16]);
  // The area records are the two wetted surface lines, the waterplane area at size - 5 and the
  // maximum section area at size - 3, plus the Delft line at index 21 when it is present. Each
  // holds an F10.4 number in columns 32 to 41.
  std::vector<std::size_t> areas = {19, 20, rest.size() - 5, rest.size() - 3};
  if (delft) areas.push_back(21);
  for (std::size_t r : areas) {
    if (!IsFixed(rest[r].substr(32, 10), 10, 4)) problems.push_back("report: " + rest[r]);
  }
}

// Expects exactly 40 lines: the title line with a trailing comma, two fixed header lines, and 37
// data lines of the form "F8.4,F10.6," in 20 characters.
void CheckAreaCurve(const std::vector<std::string>& lines, const RunFiles& run,
                    Problems& problems) {
  if (lines.size() != 40) {
    problems.push_back("ASEC: " + std::to_string(lines.size()) + " lines, 40 expected");
    return;
  }
  // The title is compared with its blanks as RunFiles holds them, with one leading blank and a
  // comma added.
  if (lines[0] != " " + run.title + ",") problems.push_back("ASEC: title line " + lines[0]);
  if (lines[1] != " Curve of sectional areas created with Morvenda - bow at X=0,") {
    problems.push_back("ASEC: line 2 " + lines[1]);
  }
  if (lines[2] != "   X  ,  AREA  ,") problems.push_back("ASEC: line 3 " + lines[2]);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() != 20 || line[8] != ',' || line[19] != ',' ||
        !IsFixed(line.substr(0, 8), 8, 4) || !IsFixed(line.substr(9, 10), 10, 6)) {
      problems.push_back("ASEC: line " + std::to_string(i + 1) + " \"" + line + "\"");
    }
  }
  // The first data line must have an X of exactly 0.
  if (lines[3].substr(0, 8) != "  0.0000") problems.push_back("ASEC: station 40 not at 0");
}

// Expects the four head lines, then a stem curve of two points and _Enter at indexes 4 to 6. After
// that come curves, each an _InterpCrv line, its points and _Enter, up to the five closing lines.
// The point counts of the curves go to CheckWalk.
void CheckRhino(const std::vector<std::string>& lines, Problems& problems) {
  const std::vector<std::string> head = {
      "! ", ";Hull sections created with Morvenda" + std::string(24, ' '), "; ", "_InterpCrv"};
  const std::vector<std::string> tail = {" _Zoom", "  _Extents", " _Loft", "   _SelAll", "_Enter"};
  // head + 3 + tail is the smallest possible file: the head, the stem's two points and its _Enter,
  // and the tail. This size test comes first, so neither std::equal nor lines[6] can read past the
  // end.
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
  // end is the index of the first closing line, and curves must fill everything between the stem
  // and it.
  const std::size_t end = lines.size() - tail.size();
  while (i < end) {
    if (lines[i] != "_InterpCrv") {
      problems.push_back("Rhino: line " + std::to_string(i + 1) + " \"" + lines[i] + "\"");
      return;
    }
    ++i;
    // A curve with no points is not refused here; it reaches CheckWalk as a count of 0.
    std::size_t n = 0;
    while (i < end && IsRhinoPoint(lines[i])) ++i, ++n;
    // The first line that is not a point must be _Enter. Reaching end before it is also a fault.
    if (i >= end || lines[i] != "_Enter") {
      problems.push_back("Rhino: curve without _Enter at line " + std::to_string(i + 1));
      return;
    }
    ++i;
    counts.push_back(n);
  }
  CheckWalk(counts, "Rhino", problems);
}

void CheckDelftShip(const std::vector<std::string>& lines, Problems& problems) {
  // Expects "  0", two triples and an empty line, then curves of triples each closed by an empty
  // line, then "  EOF" and the closing line. The size test comes first so that lines[3] and
  // lines[size - 2] exist.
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
    // A curve ends only at an empty line before the two end lines. An empty line straight after
    // another one gives a curve of zero points.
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

// Every line must be a triple. After that only the number of lines is bounded, because station
// boundaries cannot be found in this file.
void CheckOffsets(const std::vector<std::string>& lines, Problems& problems) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsFixedTriple(lines[i])) {
      problems.push_back("offsets: line " + std::to_string(i + 1) + " \"" + lines[i] + "\"");
      return;
    }
  }
  // Station 42 (2 to 51 lines), 41 (up to 51), 40 .. 20 and the aft stations.
  const std::size_t fore = 51 + 2070;
  // fore is 2121: 51 lines for station 40 plus 2070 for stations 39 to 20 (ForePoints summed). The
  // least is station 42's 2 lines plus fore. The most adds 51 for each of stations 42 and 41 and
  // 31 for each of 20 aft stations: 2121 + 102 + 620 = 2843.
  if (lines.size() < 2 + fore || lines.size() > 51 + 51 + fore + 20 * 31) {
    problems.push_back("offsets: " + std::to_string(lines.size()) + " lines");
  }
}

void CheckProSurf(const std::vector<std::string>& lines, Problems& problems) {
  // After the header " 43, 1" come 43 blocks for stations 42 down to 0. Each block is a header
  // with its point count followed by that many point lines.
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
    // The first and last blocks (stations 42 and 0) carry the code ", b", and all the others ",
    // c".
    const std::string code = block == 0 || block == 42 ? ", b" : ", c";
    // A block header is an F18.10 value, a comma at column 18, the count in columns 19 to 21 and
    // the code from column 22, giving 25 characters.
    if (header.size() != 25 || !IsFixed(header.substr(0, 18), 18, 10) || header[18] != ',' ||
        header.substr(22) != code) {
      problems.push_back("ProSurf: block header \"" + header + "\"");
      return;
    }
    const long count = std::strtol(header.substr(19, 3).c_str(), nullptr, 10);
    // expected stays -1 for stations 41 and 0 to 19, whose counts are only bounded. Station 42
    // needs 4, station 40 needs 52, and station s from 20 to 39 needs 252 - 5s, one more than
    // ForePoints; station 20, for example, needs 152.
    long expected = -1;
    if (s == 42) expected = 4;
    if (s == 40) expected = 52;
    if (s >= 20 && s <= 39) expected = 252 - 5 * s;
    const bool bow = s == 41;  // 152 - BowFirstPoint points
    // The bounds are 0 to 52 for station 41 and 3 to 152 for the others, with at most 32 for
    // stations 0 to 19.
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
      // The first point's code is tested first, so with a count of 2 the codes are ", b" then ",
      // e", and with a count of 1 only ", b".
      const std::string pointCode = p == 0           ? ", b"
                                    : p == count - 1 ? ", e"
                                    : p == count - 2 ? ", s"
                                                     : ", c";
      // A point line is two F18.10 fields with a comma at column 18, followed by the code, giving
      // 40 characters.
      if (line.size() != 40 || !IsFixed(line.substr(0, 18), 18, 10) || line[18] != ',' ||
          !IsFixed(line.substr(19, 18), 18, 10) || line.substr(37) != pointCode) {
        problems.push_back("ProSurf: line " + std::to_string(i + 1) + " \"" + line + "\"");
        return;
      }
    }
    // The closing point: on the centre plane at the deck edge's height.
    if (count < 2) continue;
    // i now points past the block, so i - 1 and i - 2 are its last two points; the count < 2 test
    // above keeps i - 2 inside the block.
    const std::string& last = lines[i - 1];
    const std::string& before = lines[i - 2];
    // The closing point's first field must read as 0, and its second field must equal the previous
    // point's character for character.
    if (FieldValue(last.substr(0, 18)) != 0.0 || last.substr(19, 18) != before.substr(19, 18)) {
      problems.push_back("ProSurf: station " + std::to_string(s) +
                         " not closed on the centre plane");
    }
  }
  // No line may follow the 43rd block.
  if (i != lines.size()) problems.push_back("ProSurf: lines after the 43 blocks");
}

void CheckSplOff(const std::vector<std::string>& lines, const RunFiles& run, Problems& problems) {
  // The file must have 893 lines: 4 header lines, 37 blocks of 24 lines and EOF, since 4 + 37 × 24
  // + 1 = 893.
  if (lines.size() != 893) {
    problems.push_back("section file: " + std::to_string(lines.size()) + " lines, 893 expected");
    return;
  }
  // A wrong header or end line is reported, but the blocks are still checked.
  if (lines[0] != "#" + run.title ||
      lines[1] != "#Hull sections created with Morvenda" + std::string(24, ' ') ||
      lines[2] != "#" || lines[3] != "3" || lines[892] != "EOF") {
    problems.push_back("section file: header or end line");
  }
  for (int block = 0; block < 37; ++block) {
    // Block b starts at index 4 + 24b. It holds BEGIN, one exponent value, 21 point lines and END;
    // the last block, b = 36, spans indexes 868 to 891, just before EOF.
    const std::size_t first = 4 + 24 * static_cast<std::size_t>(block);
    if (lines[first] != "BEGIN" || !IsExponent16(lines[first + 1], false) ||
        lines[first + 23] != "END") {
      problems.push_back("section file: block " + std::to_string(block + 1));
      return;
    }
    for (std::size_t p = first + 2; p < first + 23; ++p) {
      const std::string& line = lines[p];
      // A point line is two 16-character exponent fields, each with a sign or a leading 0, and a
      // comma at column 16, giving 33 characters.
      if (line.size() != 33 || line[16] != ',' || !IsExponent16(line.substr(0, 16), false) ||
          !IsExponent16(line.substr(17), false)) {
        problems.push_back("section file: line " + std::to_string(p + 1) + " \"" + line + "\"");
        return;
      }
    }
  }
}

// Matches the six banner and prompt lines, then reads the last four lines: the branch line is
// third from last between empty lines, and the exit prompt is last. The result is true only for
// the success line.
bool CheckConsole(const std::vector<std::string>& lines, Problems& problems) {
  const std::vector<std::string> head = {
      " *********************************************",
      " *          Morvenda Version 3.4             *",
      " *********************************************",
      "",
      " type 2 digits ## of input file MV##IN.TXT and press ENTER",
      ""};
  // At least head + 4 lines are required, so lines[n - 4] exists even with nothing between the
  // banner and the closing lines.
  if (lines.size() < head.size() + 4 || !std::equal(head.begin(), head.end(), lines.begin())) {
    problems.push_back("console: banner and prompt");
    return false;
  }
  const std::size_t n = lines.size();
  if (lines[n - 1] != " press ENTER to exit" || !lines[n - 2].empty() || !lines[n - 4].empty()) {
    problems.push_back("console: closing lines");
  }
  // Every line, the banner included, must be at most 80 characters long and either empty or start
  // with a blank.
  for (const std::string& line : lines) {
    if (line.size() > 80 || (!line.empty() && line[0] != ' ')) {
      problems.push_back("console: line \"" + line + "\"");
    }
  }
  const std::string& branch = lines[n - 3];
  if (branch == " execution successful, see output files for results") return true;
  // Any branch line other than the two known ones is reported, and the run counts as failed.
  if (branch != " Error! execution aborted") problems.push_back("console: branch line " + branch);
  return false;
}

}  // namespace morvenda::testing
