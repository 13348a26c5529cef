// Randomized runs of the real binary over generated case files and console
// answers (tests/support/random_case_generator.h), each run judged by
// tests/support/random_case_outcome.h.
//
// Environment: MORVENDA_RANDOM_SEED (fixed by default, so failures
// reproduce), MORVENDA_RANDOM_CASES (300), MORVENDA_RANDOM_ONLY (run one case
// of the seed), MORVENDA_RANDOM_JOBS (runs at once), MORVENDA_RANDOM_TIMEOUT
// (seconds a run may take, 60), MORVENDA_RANDOM_KEEP (folder for the case
// folders of failing runs), MORVENDA_RANDOM_BINARY (another binary to run),
// MORVENDA_RANDOM_REFERENCE (a second binary, an earlier build say: every
// case must then give the same files, console, exit status and error
// message with both).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/random_case_generator.h"
#include "tests/support/random_case_outcome.h"
#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Settings

struct Settings {
  std::uint64_t seed = 20260611;
  int cases = 300;
  int only = -1;
  int jobs = 4;
  double timeoutSeconds = 60.0;
  fs::path keep;
  std::string binary = MORVENDA_BINARY;
  std::string reference;  // a second binary whose runs must end alike
};

// Unset or empty gives the fallback; otherwise strtol reads the leading digits without any check,
// so "12abc" gives 12 and "abc" gives 0.
long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

Settings ReadSettings() {
  Settings settings;
  // The seed is read as an unsigned 64-bit number; an unset or empty variable keeps the fixed
  // default.
  if (const char* seed = std::getenv("MORVENDA_RANDOM_SEED"); seed != nullptr && *seed != '\0') {
    settings.seed = std::strtoull(seed, nullptr, 10);
  }
  settings.cases = static_cast<int>(EnvNumber("MORVENDA_RANDOM_CASES", settings.cases));
  // -1 means the whole range 0..cases-1; any index from 0 up runs that one case alone.
  settings.only = static_cast<int>(EnvNumber("MORVENDA_RANDOM_ONLY", -1));
  // hardware_concurrency may report 0, so the core count is at least one.
  const long cores = static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
  // The default of 4 in Settings is always replaced here: by the core count, or by the variable,
  // clamped to 1..64 (0 gives 1, 100 gives 64).
  settings.jobs = static_cast<int>(std::clamp(EnvNumber("MORVENDA_RANDOM_JOBS", cores), 1L, 64L));
  // Whole seconds only, as EnvNumber parses an integer: "1.5" gives 1.
  settings.timeoutSeconds = static_cast<double>(EnvNumber("MORVENDA_RANDOM_TIMEOUT", 60));
  if (const char* binary = std::getenv("MORVENDA_RANDOM_BINARY");
      binary != nullptr && *binary != '\0') {
    settings.binary = binary;
  }
  // Unlike the binary, an empty reference is taken as set, and an empty one makes the comparison
  // test skip.
  if (const char* reference = std::getenv("MORVENDA_RANDOM_REFERENCE"); reference != nullptr) {
    settings.reference = reference;
  }
  const char* keep = std::getenv("MORVENDA_RANDOM_KEEP");
  // The default folder carries the seed, so failures kept from different seeds do not land in the
  // same case folders.
  settings.keep = keep != nullptr && *keep != '\0'
                      ? fs::path(keep)
                      : fs::temp_directory_path() /
                            ("morvenda-random-failures-" + std::to_string(settings.seed));
  return settings;
}

// ---------------------------------------------------------------------------
// Runs with a time limit, several at once

// The console input, the input file, the files of an earlier run and the
// unwritable name of case c, in dir.
void SetUpFolder(const GeneratedCase& c, const fs::path& dir) {
  WriteFileBytes(dir / ".console-in", c.answer);
  // With writeInput false or no name, no input file is written here, so the run starts without one
  // unless an older file supplies it.
  if (c.writeInput && !c.inputName.empty()) WriteFileBytes(dir / c.inputName, c.inputBytes);
  // Older files are written after the input, so one of the same name replaces the input bytes.
  for (const auto& [name, bytes] : c.oldFiles) WriteFileBytes(dir / name, bytes);
  // Only these three trap kinds create anything: a folder where a file is expected, a link to
  // /dev/full, whose writes fail, or a link into a missing folder.
  if (!c.trapName.empty()) {
    const fs::path trap = dir / c.trapName;
    if (c.trap == Trap::kFolder) fs::create_directory(trap);
    if (c.trap == Trap::kFullDevice) fs::create_symlink("/dev/full", trap);
    if (c.trap == Trap::kMissingFolder) fs::create_symlink("no-such-folder/file", trap);
  }
}

// The child is launched when it is constructed; callers check started() before using it.
std::unique_ptr<ChildProcess> Start(const fs::path& dir, const std::string& binary) {
  return std::make_unique<ChildProcess>(dir, binary);
}

// The end of a run in dir.
Outcome ReadOutcome(const fs::path& dir, const ChildEnd& end) {
  Outcome outcome;
  outcome.timedOut = end.timedOut;
  outcome.status = end.status;
  outcome.out = ReadFileBytes(dir / ".console-out");
  outcome.err = ReadFileBytes(dir / ".console-err");
  // A signal shows only through err, so CheckOutcome and the failure message see it; a run that
  // hit its time limit gets no such note.
  if (!end.timedOut && end.signal != 0) {
    outcome.err += "\n(ended by signal " + std::to_string(end.signal) + ")";
  }
  return outcome;
}

// Newlines and printable ASCII stay, other bytes become \xNN; limit counts input bytes, so
// "ab\x01cd" with limit 3 gives "ab\x01...".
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

TEST(RandomCases, EveryRunEndsInADocumentedWay) {
  const Settings settings = ReadSettings();
  // Runs the half-open range [first, last): MORVENDA_RANDOM_ONLY=7 gives 7..8, that one case.
  const int first = settings.only >= 0 ? settings.only : 0;
  const int last = settings.only >= 0 ? settings.only + 1 : settings.cases;
  std::printf("random cases: seed %llu, cases %d..%d, %d at once, %s\n",
              static_cast<unsigned long long>(settings.seed), first, last - 1, settings.jobs,
              settings.binary.c_str());

  // The folder is held by pointer, so moving a Running into or within the vector moves only the
  // pointer, and the folder lives until its entry is erased.
  struct Running {
    int index;
    std::unique_ptr<ChildProcess> child;
    GeneratedCase c;
    std::unique_ptr<ScratchDir> dir;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<Running> running;
  std::map<std::string, int> tally;
  int failures = 0;
  int next = first;

  // Every outcome is tallied before it is checked; a failing one has its folder copied to
  // keep/case-N, copy errors ignored, with copy_symlinks so trap links are copied as links rather
  // than followed into /dev/full.
  const auto finish = [&](Running& r, const ChildEnd& end) {
    const Outcome outcome = ReadOutcome(r.dir->path(), end);
    ++tally[OutcomeName(outcome)];
    Problems problems = CheckOutcome(r.c, r.dir->path(), outcome);
    if (problems.empty()) return;
    ++failures;
    std::error_code ignored;
    const fs::path kept = settings.keep / ("case-" + std::to_string(r.index));
    fs::create_directories(kept, ignored);
    fs::copy(r.dir->path(), kept,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             ignored);
    std::string report;
    for (const std::string& problem : problems) report += "  " + problem + "\n";
    // Lists what the generator expected: a fatal error or any end, and the error numbers it
    // allowed.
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

  // Refill up to jobs runs, then sweep the running ones; the loop ends only when no case is left
  // to start and none is running.
  while (next < last || !running.empty()) {
    while (next < last && static_cast<int>(running.size()) < settings.jobs) {
      // The case comes from the seed and the index alone, which is what lets the rerun hint
      // reproduce one index by itself.
      Running r{
          next, nullptr, GenerateCase(settings.seed, next), std::make_unique<ScratchDir>(), {}};
      SetUpFolder(r.c, r.dir->path());
      r.child = Start(r.dir->path(), settings.binary);
      ASSERT_TRUE(r.child->started())
          << "cannot start " << settings.binary << ": " << r.child->whyNotStarted();
      // The deadline is taken at launch in milliseconds: a 60 s limit adds 60000 ms.
      r.deadline = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long>(settings.timeoutSeconds * 1000));
      running.push_back(std::move(r));
      ++next;
    }
    bool ended = false;
    // k moves on only past a run that keeps going; an erase shifts the next run into slot k.
    for (std::size_t k = 0; k < running.size();) {
      std::optional<ChildEnd> end = running[k].child->Ended();
      if (!end) {
        if (std::chrono::steady_clock::now() <= running[k].deadline) {
          ++k;
          continue;
        }
        // Past its deadline the run is waited for with no time left, which ends it and reports it
        // as timed out.
        end = running[k].child->Wait(0);
      }
      finish(running[k], *end);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      ended = true;
    }
    // Sleep only when a sweep finished nothing, so a freed slot is refilled at once.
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

// Waits for a run in dir, ending it after the time limit.
Outcome Wait(ChildProcess& run, const fs::path& dir, double timeoutSeconds) {
  // Ends the run after timeoutSeconds, then reads its console files from dir.
  return ReadOutcome(dir, run.Wait(timeoutSeconds));
}

// The files a run left in dir, by name; the unwritable name is not read.
std::map<std::string, std::string> FolderFiles(const fs::path& dir, const std::string& trapName) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == trapName || name.rfind(".console-", 0) == 0) continue;
    files[name] = ReadFileBytes(entry.path());
  }
  return files;
}

// The first line of standard error, the case folder's path and the
// console's names taken out. The folder also as Wine shows it to a Windows
// binary (on drive Z:, with backslashes), so that a run of the Windows
// binary under Wine compares with one of the Linux binary.
std::string ErrorMessage(const std::string& err, const fs::path& dir) {
  // Only the first line is compared; with no newline the whole text is.
  std::string line = err.substr(0, err.find('\n'));
  const std::string folder = fs::canonical(dir).string();
  std::string wineFolder = "Z:" + folder;
  std::replace(wineFolder.begin(), wineFolder.end(), '/', '\\');
  // The Wine form with its trailing backslash is replaced first, so with folder /tmp/d,
  // "Z:\tmp\d\MV01IN.TXT" becomes "<case folder>/MV01IN.TXT"; each name is replaced at its first
  // place only.
  const std::pair<std::string, std::string> names[] = {
      {wineFolder + "\\", "<case folder>/"}, {folder, "<case folder>"},
      {"/dev/stdin", "<console input>"},     {"CONIN$", "<console input>"},
      {"/dev/stdout", "<console output>"},   {"CONOUT$", "<console output>"}};
  for (const auto& [name, placeholder] : names) {
    const std::size_t at = line.find(name);
    if (at != std::string::npos) line.replace(at, name.size(), placeholder);
  }
  return line;
}

// Runs one case at a time: both binaries start before either is waited for, so they run side by
// side, each in its own folder set up alike.
TEST(RandomCases, EveryRunEndsAsWithTheReferenceBinary) {
  const Settings settings = ReadSettings();
  if (settings.reference.empty()) GTEST_SKIP() << "MORVENDA_RANDOM_REFERENCE is not set";
  const int first = settings.only >= 0 ? settings.only : 0;
  const int last = settings.only >= 0 ? settings.only + 1 : settings.cases;
  std::printf("random cases: seed %llu, cases %d..%d, %s against %s\n",
              static_cast<unsigned long long>(settings.seed), first, last - 1,
              settings.binary.c_str(), settings.reference.c_str());
  int differing = 0;
  std::map<std::string, int> tally;
  for (int index = first; index < last; ++index) {
    const GeneratedCase c = GenerateCase(settings.seed, index);
    const ScratchDir dir;
    const ScratchDir referenceDir;
    SetUpFolder(c, dir.path());
    SetUpFolder(c, referenceDir.path());
    const std::unique_ptr<ChildProcess> run = Start(dir.path(), settings.binary);
    const std::unique_ptr<ChildProcess> reference = Start(referenceDir.path(), settings.reference);
    ASSERT_TRUE(run->started()) << "cannot start " << settings.binary << ": "
                                << run->whyNotStarted();
    ASSERT_TRUE(reference->started())
        << "cannot start " << settings.reference << ": " << reference->whyNotStarted();
    // The reference is waited for second, and its time limit counts from then, not from its start.
    const Outcome outcome = Wait(*run, dir.path(), settings.timeoutSeconds);
    const Outcome expected = Wait(*reference, referenceDir.path(), settings.timeoutSeconds);
    ++tally[OutcomeName(outcome)];
    // What differs: the end, the console, the message, and each file.
    std::string differences;
    // The end matches when both timed out or both did not, and the statuses agree.
    if (outcome.timedOut != expected.timedOut || outcome.status != expected.status) {
      differences += " the end;";
    }
    if (outcome.out != expected.out) differences += " the console;";
    const std::string message = ErrorMessage(outcome.err, dir.path());
    const std::string expectedMessage = ErrorMessage(expected.err, referenceDir.path());
    if (message != expectedMessage) {
      differences += " the message \"" + message + "\", the reference \"" + expectedMessage + "\";";
    }
    const std::map<std::string, std::string> files = FolderFiles(dir.path(), c.trapName);
    const std::map<std::string, std::string> expectedFiles =
        FolderFiles(referenceDir.path(), c.trapName);
    // The union of both folders' names, so a file that only one run left also counts as a
    // difference.
    std::map<std::string, bool> names;
    for (const auto& [name, bytes] : files) names[name] = true;
    for (const auto& [name, bytes] : expectedFiles) names[name] = true;
    for (const auto& [name, unused] : names) {
      const auto got = files.find(name);
      const auto want = expectedFiles.find(name);
      if (got == files.end() || want == expectedFiles.end() || got->second != want->second) {
        differences += " " + name + ";";
      }
    }
    if (differences.empty()) continue;
    ++differing;
    std::error_code ignored;
    const fs::path kept = settings.keep / ("case-" + std::to_string(index));
    // Both folders go into one case folder, as binary and reference, for side-by-side comparison.
    for (const auto& [from, to] : {std::pair{dir.path(), kept / "binary"},
                                   std::pair{referenceDir.path(), kept / "reference"}}) {
      fs::create_directories(to, ignored);
      fs::copy(from, to,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                   fs::copy_options::copy_symlinks,
               ignored);
    }
    ADD_FAILURE() << "case " << index << " of seed " << settings.seed << " (rerun with "
                  << "MORVENDA_RANDOM_SEED=" << settings.seed << " MORVENDA_RANDOM_ONLY=" << index
                  << "): " << OutcomeName(outcome) << ", the reference " << OutcomeName(expected)
                  << "\n  differs in:" << differences << "\n  generator: " << c.notes
                  << "\n  both folders kept in " << kept.string();
  }
  std::string summary;
  for (const auto& [name, count] : tally) {
    summary += " " + name + ": " + std::to_string(count) + ";";
  }
  std::printf("random cases: %d differing from the reference;%s\n", differing, summary.c_str());
}

}  // namespace
}  // namespace morvenda::testing
