#pragma once

// Checks of the console and the output files of one run against their line
// structure: the report, the sectional area curve, the Rhino script, the
// DelftShip file, the offsets table, the ProSurf file and the section file.
// Each checker adds what it finds wrong to the problems; none of them
// compares numbers with a reference.

#include <cstdint>
#include <string>
#include <vector>

namespace morvenda::testing {

using Problems = std::vector<std::string>;

// Lines ending with CR LF, without it; a line without CR LF is a problem.
std::vector<std::string> CrlfLines(const std::string& bytes, const std::string& file,
                                   Problems& problems);

// What the checkers need to know of the run's input.
struct RunFiles {
  std::string title;  // the 70 characters the program reads
  bool valuesKnown = false;
  double lwl = 0;
  double bwl = 0;
  std::int32_t selector = 0;
};

// The console of a run that got to its end: banner, prompt, an empty line,
// the hull generation's lines, an empty line, the branch's line, an empty
// line and the last prompt. Returns whether the run succeeded.
bool CheckConsole(const std::vector<std::string>& lines, Problems& problems);
// Report: the warnings, then either the report records or the abort line.
void CheckReport(const std::vector<std::string>& lines, const RunFiles& run, bool success,
                 Problems& problems);
void CheckAreaCurve(const std::vector<std::string>& lines, const RunFiles& run, Problems& problems);
void CheckRhino(const std::vector<std::string>& lines, Problems& problems);
void CheckDelftShip(const std::vector<std::string>& lines, Problems& problems);
void CheckOffsets(const std::vector<std::string>& lines, Problems& problems);
void CheckProSurf(const std::vector<std::string>& lines, Problems& problems);
void CheckSplOff(const std::vector<std::string>& lines, const RunFiles& run, Problems& problems);

}  // namespace morvenda::testing
