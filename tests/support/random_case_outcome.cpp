/*
 * Checks one run of the binary on a generated case against what that case allows. CheckOutcome
 * sorts how the run ended (a hang, a sanitizer report, exit 0, or a documented fatal status) and,
 * for exit 0 or a console that ran out right after the last prompt, hands the folder to
 * CheckFiles. CheckFiles sets apart the files this run wrote from the case's earlier-run files and
 * its trap. It then checks names, the report and, by success or abort, the other files. Every
 * finding is appended to one Problems list, and OutcomeName gives a short label for a run.
 */
#include "tests/support/random_case_outcome.h"

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/documented_messages.h"
#include "tests/support/false_restrict.h"
#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;

// The files of a run that got to its end, success or abort.
void CheckFiles(const GeneratedCase& c, const fs::path& dir, const std::string& console,
                Problems& problems) {
  // Whether the console shows a success picks the checks below: an abort has its own rules for the
  // area curve, the section file and the exports.
  const bool success = CheckConsole(CrlfLines(console, "console", problems), problems);
  RunFiles run;
  {
    // The title: the second line of the input file, CR before LF dropped.
    const std::string bytes = c.inputBytes;
    std::size_t start = bytes.find('\n');
    // With no LF in the input, the title is empty; otherwise it is everything after the first LF,
    // cut below at the next one.
    std::string line = start == std::string::npos ? "" : bytes.substr(start + 1);
    const std::size_t lf = line.find('\n');
    if (lf != std::string::npos) {
      line.resize(lf);
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    // The title is padded or cut to 70 characters, so "Yacht" becomes "Yacht" and 65 spaces.
    line.resize(70, ' ');
    run.title = line.substr(0, 70);
  }
  run.valuesKnown = c.valuesKnown;
  run.lwl = c.lwl;
  // Bwl is Lwl divided by the Lwl/Bwl ratio: Lwl 10 and ratio 4 give Bwl 2.5.
  run.bwl = c.lwl / c.lengthBeam;
  run.selector = c.selector;

  const OutputNames names(c.digits);
  const std::string& report = names.report;
  const std::string& asec = names.asec;
  const std::string& splOff = names.splOff;

  // The files the run wrote: those that are there and not as an earlier run
  // left them. An unwritable name set up before the run is not one of them.
  std::set<std::string> written;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The console capture files, the input file and the trap were set up before the run, so they
    // never count as written.
    if (name.rfind(".console-", 0) == 0 || name == c.inputName || name == c.trapName) continue;
    const auto old = c.oldFiles.find(name);
    // A file created by this run and left empty is not written either.
    const std::string before = old == c.oldFiles.end() ? std::string() : old->second;
    // A name with no earlier file is compared with the empty string, so a file this run created
    // but left empty is not counted.
    if (ReadFileBytes(entry.path()) != before) written.insert(name);
  }
  if (!c.trapName.empty()) {
    const fs::path trap = dir / c.trapName;
    // The trap must still be a link or a folder after the run.
    if (!fs::is_symlink(trap) && !fs::is_directory(trap)) {
      problems.push_back("the unwritable " + c.trapName + " was replaced");
    }
  }
  std::set<std::string> allowed = {report, asec, splOff};
  int exportsWritten = 0;
  for (const auto& [selector, name] : names.exports) {
    if (written.count(name) != 0) ++exportsWritten;
    // With unknown values any export may appear; with known ones only the selected export is
    // allowed.
    if (!c.valuesKnown || selector == c.selector) allowed.insert(name);
  }
  for (const std::string& name : written) {
    if (allowed.count(name) == 0)
      problems.push_back("a file written that the run does not write: " + name);
  }
  if (exportsWritten > 1) problems.push_back("more than one export file written");
  // A selector outside the export map (1 to 4) requires no export file.
  if (c.valuesKnown && names.exports.count(c.selector) != 0 &&
      written.count(names.exports.at(c.selector)) == 0) {
    problems.push_back("export file " + names.exports.at(c.selector) + " not written");
  }
  if (written.count(report) == 0) {
    problems.push_back("no report written");
    // Without a report the remaining checks have nothing to compare, so they are skipped.
    return;
  }
  // The area-curve file is only required to exist, because an abort leaves it as it was.
  if (!fs::exists(dir / asec)) problems.push_back("no area-curve file");

  CheckReport(CrlfLines(ReadFileBytes(dir / report), "report", problems), run, success, problems);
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
  CheckAreaCurve(CrlfLines(ReadFileBytes(dir / asec), "ASEC", problems), run, problems);
  for (const auto& [selector, name] : names.exports) {
    if (written.count(name) == 0) continue;
    const std::vector<std::string> lines = CrlfLines(ReadFileBytes(dir / name), name, problems);
    if (selector == 1) CheckRhino(lines, problems);
    if (selector == 2) CheckDelftShip(lines, problems);
    if (selector == 3) CheckProSurf(lines, problems);
    if (selector == 4) CheckOffsets(lines, problems);
  }
  // Lwl/Bwl is the case's length-beam ratio: Lwl 10 and Bwl 1.25 give 8, so a section file is
  // required.
  const bool slender = run.lwl / run.bwl > 7.0;
  if (c.valuesKnown && slender != (written.count(splOff) != 0)) {
    problems.push_back(slender ? "no section file for a slender hull"
                               : "a section file for a hull that is not slender");
  }
  if (written.count(splOff) != 0) {
    CheckSplOff(CrlfLines(ReadFileBytes(dir / splOff), "section file", problems), run, problems);
  }
}

}  // namespace

Problems CheckOutcome(const GeneratedCase& c, const fs::path& dir, const Outcome& outcome) {
  Problems problems;
  // A hang and a sanitizer report each end the check at once; the status and the files are not
  // looked at.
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
  // Exit 0 covers both a success and a geometry abort; the console tells them apart in CheckFiles.
  if (status == 0) {
    if (!outcome.err.empty()) problems.push_back("standard error not empty after exit 0");
    if (c.fatalDue) problems.push_back("exit 0 where a fatal error was due");
    CheckFiles(c, dir, outcome.out, problems);
    return problems;
  }
  // An I/O number takes precedence: it yields "severe" in the expected prefix, while a fault
  // number yields "error".
  const char* io = DocumentedIoMessage(status);
  const char* trap = DocumentedFaultMessage(status);
  if (io == nullptr && trap == nullptr) {
    problems.push_back("undocumented exit status " + std::to_string(status));
    return problems;
  }
  if (!c.fatal.empty() && c.fatal.count(status) == 0) {
    std::string due;
    MORVENDA_FALSE_RESTRICT_OFF
    for (int number : c.fatal) due += " " + std::to_string(number);
    MORVENDA_FALSE_RESTRICT_ON
    problems.push_back("fatal error " + std::to_string(status) + " where only" + due +
                       " may end the run");
  }
  const std::size_t lineEnd = outcome.err.find('\n');
  const std::string first = outcome.err.substr(0, lineEnd);
  const std::string prefix = std::string("morvenda: ") + (io != nullptr ? "severe" : "error") +
                             " (" + std::to_string(status) + "): " + (io != nullptr ? io : trap);
  // Standard error must begin with the prefix, and the next line must start with "stack trace:".
  if (first.rfind(prefix, 0) != 0 || lineEnd == std::string::npos ||
      outcome.err.compare(lineEnd + 1, 12, "stack trace:") != 0) {
    problems.push_back("fatal message \"" + first + "\"");
    return problems;
  }
  if (io != nullptr) {
    // ", unit u, file path": the console or a file of this folder.
    const std::string where = first.substr(prefix.size());
    // The trailing separator makes only paths inside this folder match.
    const std::string folder = (fs::canonical(dir) / "").string();
    const bool console = where == ", unit 6, file " + std::string(platform::ConsoleInputName()) ||
                         where == ", unit 6, file " + std::string(platform::ConsoleOutputName());
    const bool file =
        where.rfind(", unit ", 0) == 0 && where.find(", file " + folder) != std::string::npos;
    if (!console && !file) problems.push_back("fatal message names \"" + where + "\"");
    // The unit is checked only when the case names one for a due error.
    if (c.fatalDue && c.fatalUnit != 0 &&
        where.rfind(", unit " + std::to_string(c.fatalUnit) + ",", 0) != 0) {
      problems.push_back("fatal error on another unit than " + std::to_string(c.fatalUnit));
    }
    // Status 24 on unit 1 with no input written means the input file was missing.
    if (status == 24 && c.fatalUnit == 1 && !c.writeInput) {
      // A missing input file is created empty; no output file yet.
      std::error_code error;
      if (!fs::exists(dir / c.inputName) || fs::file_size(dir / c.inputName, error) != 0) {
        problems.push_back("the missing input file is not left empty");
      }
    }
    // The console ran out at the last prompt: the run's files are complete.
    const std::string lastPrompt = " press ENTER to exit\r\n";
    // Status 24 on the console after the final prompt comes after every file is complete, so the
    // files are checked as for exit 0.
    if (status == 24 && console && outcome.out.size() >= lastPrompt.size() &&
        outcome.out.compare(outcome.out.size() - lastPrompt.size(), lastPrompt.size(),
                            lastPrompt) == 0) {
      CheckFiles(c, dir, outcome.out, problems);
    }
  }
  return problems;
}

std::string OutcomeName(const Outcome& outcome) {
  if (outcome.timedOut) return "hang";
  if (outcome.status != 0) return "fatal " + std::to_string(outcome.status);
  // An exit 0 without the success line on the console is counted as an abort.
  if (outcome.out.find(" execution successful,") != std::string::npos) return "success";
  return "abort";
}

}  // namespace morvenda::testing
