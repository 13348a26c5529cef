#pragma once

// The case generator of the randomized runs: a console answer, an input file
// and a folder for one run of the binary. Values lie inside, at and far
// beyond what designers use (the reference cases are the centre): zeros,
// negatives, huge and tiny numbers, malformed and missing lines, empty files
// and odd case answers; files of an earlier run and names that cannot be
// written. Each case also says which ends of the run it allows.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace morvenda::testing {

// The output files of a case.
struct OutputNames {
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
  std::map<int, std::string> exports;
};

// A name that cannot be opened or written: a folder (open failure, 30), a
// link to /dev/full (write error, 38), a link into a missing folder (29).
enum class Trap { kFolder, kFullDevice, kMissingFolder };

struct GeneratedCase {
  std::string answer;     // what comes on standard input
  std::string digits;     // the case characters the answer gives
  std::string inputName;  // MV##IN.TXT, empty when the answer ends the run first
  bool writeInput = true;
  std::string inputBytes;
  // What the outcome may be: a fatal error only with one of these numbers
  // (empty: any documented one); fatalDue: the run must end with one.
  std::set<int> fatal;
  bool fatalDue = false;
  int fatalUnit = 0;  // the unit of a due I/O error (0: any)
  bool finalEnter = true;
  // The values as the program reads them, when the file is well-formed.
  bool valuesKnown = false;
  double lwl = 0;
  double lengthBeam = 0;
  std::int32_t selector = 0;
  // Files of an earlier run under this run's names, and an unwritable name.
  std::map<std::string, std::string> oldFiles;
  std::string trapName;
  Trap trap = Trap::kFolder;
  std::string notes;  // what the generator did, for the failure report
};

// Case `index` of the series `seed`; the same numbers give the same case.
GeneratedCase GenerateCase(std::uint64_t seed, int index);

}  // namespace morvenda::testing
