#pragma once

// What one run of the binary on a generated case must end in: exit 0 after a
// success (report, area curve, the selected export and the section file with
// their line structure) or after a geometry abort (the abort line in the
// export file, at the end of the report and on the console, the area curve
// empty), or a fatal error with its documented number and message on
// standard error. A crash by another signal, a sanitizer report, a hang or
// any other exit is a fault.

#include <filesystem>
#include <string>

#include "tests/support/output_file_checks.h"
#include "tests/support/random_case_generator.h"

namespace morvenda::testing {

// How a run ended.
struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  bool timedOut = false;
  std::string out;
  std::string err;
};

// The problems of a run of case c that ran in dir; none when it ended in a
// way the case allows.
Problems CheckOutcome(const GeneratedCase& c, const std::filesystem::path& dir,
                      const Outcome& outcome);

// "success", "abort", "fatal N" or "hang".
std::string OutcomeName(const Outcome& outcome);

}  // namespace morvenda::testing
