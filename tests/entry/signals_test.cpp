// Signals that end a run of the real binary (POSIX): whenever one comes,
// every file and the console hold a prefix of what the normal run writes,
// in whole lines, with every line handed to them before it; an output that
// takes nothing more does not keep the run from ending; a signal ignored
// at the start stays ignored; a close that fails is a write error.
//
// The exact moments come from a preloaded library (tests/support/shim) that
// raises the signal once a chosen write has returned, before the program has
// counted it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/false_restrict.h"
#include "tests/support/fault_run.h"
#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const fs::path kExample = fs::path(MORVENDA_EXAMPLES_DIR) / "MV01IN.TXT";

// What a run of examples/MV01IN.TXT (a Rhino script) writes.
struct Outputs {
  std::string console, report, asec, rhino;
};

Outputs ReadOutputs(const fs::path& dir, const std::string& console) {
  return {console, ReadFileBytes(dir / "MVOut_01.TXT"), ReadFileBytes(dir / "ASEC_01.CSV"),
          ReadFileBytes(dir / "Rhino_01.TXT")};
}

const Outputs& NormalRun() {
  static const Outputs normal = [] {
    ScratchDir dir;
    fs::copy_file(kExample, dir / "MV01IN.TXT");
    const RunResult run = RunMorvenda(dir.path(), "01\n\n");
    EXPECT_EQ(run.exitStatus, 0);
    return ReadOutputs(dir.path(), run.out);
  }();
  return normal;
}

bool IsPrefix(const std::string& part, const std::string& whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// Each output a prefix of the normal run's in whole lines; the ones named
// in `complete` whole.
void ExpectPrefixesOfTheNormalRun(const Outputs& got, const std::string& complete) {
  const Outputs& normal = NormalRun();
  const struct {
    const char* name;
    const std::string& got;
    const std::string& normal;
  } outputs[] = {{"console", got.console, normal.console},
                 {"report", got.report, normal.report},
                 {"asec", got.asec, normal.asec},
                 {"rhino", got.rhino, normal.rhino}};
  for (const auto& output : outputs) {
    SCOPED_TRACE(output.name);
    EXPECT_TRUE(IsPrefix(output.got, output.normal))
        << output.got.size() << " bytes, not a prefix of the normal " << output.normal.size();
    EXPECT_TRUE(WholeLinesOnly(output.got));
    if (complete.find(output.name) != std::string::npos) {
      EXPECT_EQ(output.got.size(), output.normal.size()) << "lines handed to it are lost";
    }
  }
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// How a signal's run ends: the console events with 200 and their message,
// the others by the signal itself.
void ExpectEndOf(int signal, const FaultRunEnd& end) {
  const char* event = signal == SIGINT    ? "control-C"
                      : signal == SIGQUIT ? "control-BREAK"
                      : signal == SIGHUP  ? "window-CLOSE"
                                          : nullptr;
  EXPECT_FALSE(end.timedOut);
  if (event != nullptr) {
    EXPECT_EQ(end.exitStatus, 200);
    EXPECT_EQ(FirstLine(end.err),
              std::string("morvenda: severe (200): program aborting due to ") + event + " event");
  } else {
    EXPECT_EQ(end.exitStatus, 128 + signal);
    EXPECT_EQ(end.err, "") << "an end by the signal writes no line";
  }
}

// No core file of a SIGXCPU or SIGQUIT end in the scratch folder.
void NoCoreFile() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// A whole run of the example in `dir` with the shim set to `setting`.
FaultRunEnd RunExampleWithShim(const fs::path& dir, const std::string& setting) {
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  const int in = ConsoleFile(dir, "01\n\n");
  FaultRun run(dir, {in, -1, NoCoreFile, ShimEnvironment(setting)});
  close(in);
  return run.Finish(milliseconds(60000));
}

// --- A signal at the moment a write returns -------------------------------------

// The writes of the run (standard error aside): 1 the console's banner, 2 the
// report, 3 the area curve, 4 to 7 the Rhino script's first buffers, 8 the
// console before the last prompt, 9 the script's last buffer at the close.
struct SignalMoment {
  const char* name;
  int signal;
  int atWrite;
  int second;  // a second signal raised at the next write, inside the first's end
  const char* complete;
};

void PrintTo(const SignalMoment& moment, std::ostream* out) { *out << moment.name; }

class SignalAtAWrite : public ::testing::TestWithParam<SignalMoment> {};

TEST_P(SignalAtAWrite, WritesNoByteTwiceAndLosesNoLine) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  const SignalMoment& moment = GetParam();
  ScratchDir dir;
  std::string plan = std::to_string(moment.atWrite) + ":" + std::to_string(moment.signal);
  if (moment.second != 0) {
    MORVENDA_FALSE_RESTRICT_OFF
    plan += "," + std::to_string(moment.atWrite + 1) + ":" + std::to_string(moment.second);
    MORVENDA_FALSE_RESTRICT_ON
  }
  const FaultRunEnd end = RunExampleWithShim(dir.path(), "MORVENDA_SHIM_RAISE=" + plan);
  ExpectEndOf(moment.signal, end);
  ExpectPrefixesOfTheNormalRun(ReadOutputs(dir.path(), ReadFileBytes(dir / ".console-out")),
                               moment.complete);
}

INSTANTIATE_TEST_SUITE_P(
    EachSignalAndMoment, SignalAtAWrite,
    ::testing::Values(SignalMoment{"TermAfterBanner", SIGTERM, 1, 0, ""},
                      SignalMoment{"IntAfterReport", SIGINT, 2, 0, "report"},
                      SignalMoment{"HupAfterAreaCurve", SIGHUP, 3, 0, "report asec"},
                      SignalMoment{"QuitInsideScript", SIGQUIT, 4, 0, "report asec"},
                      SignalMoment{"TermAtLastPrompt", SIGTERM, 8, 0, "console report asec rhino"},
                      SignalMoment{"TermInsideIntsEnd", SIGINT, 8, SIGTERM, "console rhino"},
                      SignalMoment{"IntInsideTermsEnd", SIGTERM, 8, SIGINT, "console rhino"},
                      SignalMoment{"TermAtClose", SIGTERM, 9, 0, "console report asec rhino"},
                      SignalMoment{"Usr1", SIGUSR1, 8, 0, "console rhino"},
                      SignalMoment{"Usr2", SIGUSR2, 8, 0, "console rhino"},
                      SignalMoment{"Alarm", SIGALRM, 8, 0, "console rhino"},
                      SignalMoment{"VirtualAlarm", SIGVTALRM, 8, 0, "console rhino"},
                      SignalMoment{"Profiling", SIGPROF, 8, 0, "console rhino"},
                      SignalMoment{"CpuLimit", SIGXCPU, 8, 0, "console rhino"},
                      // Sent, not the case's arithmetic: no floating-point fault.
                      SignalMoment{"FpeFromOutside", SIGFPE, 8, 0, "console rhino"}),
    [](const ::testing::TestParamInfo<SignalMoment>& row) { return std::string(row.param.name); });

TEST(SignalAtTheStart, ASignalWhileTheFirstConsoleLineIsSetUpEndsTheRunCleanly) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  ScratchDir dir;
  const FaultRunEnd end = RunExampleWithShim(dir.path(), "MORVENDA_SHIM_RAISE_IN_INIT=2");
  if (end.exitStatus == 0) {
    GTEST_SKIP() << "the C++ runtime is linked into the binary: no initialisation to break into";
  }
  ExpectEndOf(SIGINT, end);
}

class SignalBeforeTheHandlers : public ::testing::TestWithParam<int> {};

// A control-C or a hang-up that comes after the program's own code has
// begun but before its handlers are in place waits for them, and then ends
// the run as the event does, with nothing written.
TEST_P(SignalBeforeTheHandlers, WaitsForThemAndEndsTheRunAsTheEvent) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  ScratchDir dir;
  const FaultRunEnd end =
      RunExampleWithShim(dir.path(), "MORVENDA_SHIM_RAISE_AT_SET_UP=" + std::to_string(GetParam()));
  ExpectEndOf(GetParam(), end);
  ExpectPrefixesOfTheNormalRun(ReadOutputs(dir.path(), ReadFileBytes(dir / ".console-out")), "");
  EXPECT_EQ(ReadFileBytes(dir / ".console-out"), "");
}

INSTANTIATE_TEST_SUITE_P(InterruptAndHangUp, SignalBeforeTheHandlers,
                         ::testing::Values(SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& row) {
                           return std::string(row.param == SIGHUP ? "Hup" : "Int");
                         });

// The end of a trap or a console event runs in the signal handler: its
// flush of the lines and its report, the stack trace with its names as C++
// writes them among it, are made without one allocation (the shim ends the
// run with 99 at the first from the signal's arrival on),
// and each of its lines goes out in one write, so that runs sharing one
// standard error keep their lines whole (the shim marks every write's end).
TEST(EndInAHandler, WritesItsReportWithoutAllocatingALineAWrite) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime owns the allocator the shim would watch";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's runtime owns the allocator the shim would watch";
#endif
#endif
  struct Case {
    const char* name;
    std::map<int, std::string> edits;  // of the example's lines
    std::string raise;                 // the shim's plan of a signal
    int status;
  };
  const std::vector<Case> cases = {
      {"Trap", {{6, "0"}}, "", 73},  // Lwl/Bwl 0: Bwl divides by zero
      {"ControlCInsideTheScript", {}, "MORVENDA_SHIM_RAISE=4:" + std::to_string(SIGINT), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFileBytes(dir / "MV01IN.TXT", ReplaceLines(ReadFileBytes(kExample), c.edits));
    const int in = ConsoleFile(dir.path(), "01\n\n");
    std::vector<std::string> environment = ShimEnvironment("MORVENDA_SHIM_NO_ALLOCATION=1");
    environment.push_back("MORVENDA_SHIM_MARK_ERROR_WRITES=1");
    if (!c.raise.empty()) environment.push_back(c.raise);
    FaultRun run(dir.path(), {in, -1, NoCoreFile, environment});
    close(in);
    const FaultRunEnd end = run.Finish(milliseconds(60000));
    EXPECT_EQ(end.exitStatus, c.status) << end.err;
    EXPECT_NE(end.err.find("\n\x01stack trace:\n\x01  "), std::string::npos) << end.err;
    // Every write a whole line: a mark after each LF, and nowhere else.
    std::string unmarked;
    for (std::size_t at = 0; at < end.err.size(); ++at) {
      if (end.err[at] == '\x01') continue;
      unmarked += end.err[at];
      const bool marked = at + 1 < end.err.size() && end.err[at + 1] == '\x01';
      EXPECT_EQ(marked, end.err[at] == '\n') << "a write ends at " << at << ": " << end.err;
    }
    EXPECT_GE(std::count(unmarked.begin(), unmarked.end(), '\n'), 4) << unmarked;
  }
}

// A standard error that takes a few bytes a write (a pipe or a terminal
// with little room) gets the whole report all the same.
TEST(EndInAHandler, AReportTakenAFewBytesAWriteComesOutWhole) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  std::string reports[2];
  const char* const settings[2] = {"MORVENDA_SHIM_SHORT_ERROR_WRITES=0",
                                   "MORVENDA_SHIM_SHORT_ERROR_WRITES=3"};
  for (int i = 0; i < 2; ++i) {
    ScratchDir dir;
    // Lwl/Bwl 0: Bwl divides by zero, in the trap's handler.
    WriteFileBytes(dir / "MV01IN.TXT", ReplaceLines(ReadFileBytes(kExample), {{6, "0"}}));
    const int in = ConsoleFile(dir.path(), "01\n\n");
    FaultRun run(dir.path(), {in, -1, NoCoreFile, ShimEnvironment(settings[i])});
    close(in);
    const FaultRunEnd end = run.Finish(milliseconds(60000));
    EXPECT_EQ(end.exitStatus, 73) << end.err;
    reports[i] = end.err;
  }
  EXPECT_NE(reports[0].find("\nstack trace:\n  "), std::string::npos) << reports[0];
  EXPECT_EQ(reports[1], reports[0]);
}

// An allocation that the system refuses once the run is under way (the
// shim fails the n-th after the banner and every later one) ends the run
// with 41 and its line: the lines made before kept whole, none twice.
TEST(OutOfMemory, EndsWithItsLineAndTheWholeLinesMadeBefore) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime owns the allocator, whose failures the shim makes";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's runtime owns the allocator, whose failures the shim makes";
#endif
#endif
  // At the answer's read, the report's title, the area curve, the script's
  // buffer; and the run's records, before the banner.
  for (const char* setting :
       {"MORVENDA_SHIM_FAIL_ALLOCATION=1", "MORVENDA_SHIM_FAIL_ALLOCATION=17",
        "MORVENDA_SHIM_FAIL_ALLOCATION=20", "MORVENDA_SHIM_FAIL_ALLOCATION=23",
        "MORVENDA_SHIM_FAIL_LARGE_ALLOCATION=131072"}) {
    SCOPED_TRACE(setting);
    ScratchDir dir;
    const FaultRunEnd end = RunExampleWithShim(dir.path(), setting);
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, 41) << end.err;
    EXPECT_EQ(FirstLine(end.err), "morvenda: severe (41): insufficient virtual memory");
    EXPECT_NE(end.err.find("\nstack trace:\n  "), std::string::npos) << end.err;
    ExpectPrefixesOfTheNormalRun(ReadOutputs(dir.path(), ReadFileBytes(dir / ".console-out")), "");
  }
}

TEST(FailingClose, IsTheWriteErrorOfThatFile) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  ScratchDir dir;
  const FaultRunEnd end = RunExampleWithShim(dir.path(), "MORVENDA_SHIM_FAIL_CLOSE=Rhino_01.TXT");
  EXPECT_EQ(end.exitStatus, 38);
  EXPECT_EQ(FirstLine(end.err), "morvenda: severe (38): error during write, unit 16, file " +
                                    (dir.path() / "Rhino_01.TXT").string());
  ExpectPrefixesOfTheNormalRun(ReadOutputs(dir.path(), ReadFileBytes(dir / ".console-out")),
                               "console report asec rhino");
}

// --- Outputs that take nothing more ---------------------------------------------

// Waits until what `fd` (a pipe or FIFO the test holds the other end of)
// holds has stopped growing: the run then waits to write more.
void AwaitStall(int fd) {
  int last = -1;
  for (int still = 0, i = 0; still < 20 && i < 2000; ++i) {
    int held = 0;
    ioctl(fd, FIONREAD, &held);
    still = held == last && held > 0 ? still + 1 : 0;
    last = held;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

std::string Drain(int fd) {
  std::string bytes;
  char chunk[65536];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, got);
  return bytes;
}

// What the FIFO holds now.
int Held(int fd) {
  int held = 0;
  ioctl(fd, FIONREAD, &held);
  return held;
}

// Everything the other end writes until it closes, waiting at most 10 s.
std::string DrainToTheEnd(int fd) {
  std::string bytes;
  char chunk[65536];
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got > 0) bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

struct StallCase {
  const char* name;
  int signal;
  int second;       // sent 100 ms after the first, or 0
  int drainsAfter;  // ms after the signal the reader reads again, or 0: never
};

void PrintTo(const StallCase& stall, std::ostream* out) { *out << stall.name; }

class StalledOutput : public ::testing::TestWithParam<StallCase> {};

// The export file is a FIFO whose reader has stopped reading.
TEST_P(StalledOutput, AFifoExportThatTakesNoMoreDoesNotKeepTheRunAlive) {
  const StallCase& stall = GetParam();
  NormalRun();
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  ASSERT_EQ(mkfifo((dir / "Rhino_01.TXT").c_str(), 0644), 0);
  const int reader = open((dir / "Rhino_01.TXT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int in = ConsoleFile(dir.path(), "01\n\n");
  FaultRun run(dir.path(), {in, -1, NoCoreFile, {}});
  close(in);
  AwaitStall(reader);
  const std::size_t heldAtTheSignal = static_cast<std::size_t>(Held(reader));
  const auto sent = std::chrono::steady_clock::now();
  run.Signal(stall.signal);
  if (stall.second != 0) {
    std::this_thread::sleep_for(milliseconds(100));
    run.Signal(stall.second);
  }
  std::string rhino;
  if (stall.drainsAfter != 0) {
    std::this_thread::sleep_for(milliseconds(stall.drainsAfter));
    rhino = DrainToTheEnd(reader);
  }
  const FaultRunEnd end = run.Finish(milliseconds(10000));
  const auto took = std::chrono::steady_clock::now() - sent;
  ExpectEndOf(stall.signal, end);
  // About a second of waiting for the stalled file; at once after a second signal.
  EXPECT_LT(took, stall.second != 0 ? milliseconds(700) : milliseconds(3000));
  // The FIFO is read through the test's own end, which does not wait.
  rhino += Drain(reader);
  const Outputs got{ReadFileBytes(dir / ".console-out"), ReadFileBytes(dir / "MVOut_01.TXT"),
                    ReadFileBytes(dir / "ASEC_01.CSV"), rhino};
  close(reader);
  EXPECT_GT(got.rhino.size(), 0u);
  if (stall.drainsAfter != 0) {
    // A reader that comes back within the second takes every line the end
    // had for it: more than the FIFO held, up to a line's end.
    EXPECT_GT(got.rhino.size(), heldAtTheSignal) << "the end gave up on a reader that came back";
  }
  ExpectPrefixesOfTheNormalRun(got, "report asec");
}

INSTANTIATE_TEST_SUITE_P(
    EachSignal, StalledOutput,
    ::testing::Values(StallCase{"Term", SIGTERM, 0, 0}, StallCase{"Int", SIGINT, 0, 0},
                      StallCase{"Hup", SIGHUP, 0, 0}, StallCase{"Quit", SIGQUIT, 0, 0},
                      StallCase{"TermThenInt", SIGTERM, SIGINT, 0},
                      StallCase{"TermThenReadAgain", SIGTERM, 0, 300}),
    [](const ::testing::TestParamInfo<StallCase>& row) { return std::string(row.param.name); });

// Fills a pipe through its write end with x until it takes no more.
void FillPipe(int writeEnd) {
  fcntl(writeEnd, F_SETFL, O_NONBLOCK);
  const std::string filler(4096, 'x');
  while (write(writeEnd, filler.data(), filler.size()) > 0) {
  }
  fcntl(writeEnd, F_SETFL, 0);
}

// The console is a pipe that is full and nobody reads, as a terminal that
// has been stopped (control-S) takes nothing.
TEST(StalledConsole, ASignalEndsTheRunWithinAboutASecond) {
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  FillPipe(ends[1]);
  const int in = ConsoleFile(dir.path(), "01\n\n");
  FaultRun run(dir.path(), {in, ends[1], {}, {}});
  close(in);
  close(ends[1]);
  std::this_thread::sleep_for(milliseconds(300));
  const auto sent = std::chrono::steady_clock::now();
  run.Signal(SIGTERM);
  const FaultRunEnd end = run.Finish(milliseconds(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, milliseconds(3000));
  ExpectEndOf(SIGTERM, end);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  const std::string console = Drain(ends[0]);
  close(ends[0]);
  EXPECT_EQ(console.find_first_not_of('x'), std::string::npos) << "the run wrote into a full pipe";
}

// Standard error is a pipe that is full and nobody reads: a fatal end (case
// 42 missing, 24) ends within its deadline all the same, with its status,
// whether the pipe has no room or one free page and a line longer than it
// (the error line of a path near the system's longest).
struct StalledErrorCase {
  const char* name;
  std::size_t folderBytes;  // the length of the folder's path, 0: the scratch folder
  bool onePageFree;
};

void PrintTo(const StalledErrorCase& stall, std::ostream* out) { *out << stall.name; }

class StalledStandardError : public ::testing::TestWithParam<StalledErrorCase> {};

TEST_P(StalledStandardError, AFatalEndEndsWithinItsDeadline) {
  const StalledErrorCase& stall = GetParam();
  ScratchDir scratch;
  fs::path dir = scratch.path();
  if (stall.folderBytes > 0) {
    while (dir.string().size() + 201 < stall.folderBytes) dir /= std::string(200, 'd');
    dir /= std::string(stall.folderBytes - dir.string().size() - 1, 'e');
    fs::create_directories(dir);
    ASSERT_EQ(dir.string().size(), stall.folderBytes);
  }
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  FillPipe(ends[1]);
  char page[4096];
  if (stall.onePageFree) {
    ASSERT_EQ(read(ends[0], page, sizeof page), 4096);
  }
  // Standard error above the descriptors the child closes, put in place there.
  const int error = fcntl(ends[1], F_DUPFD_CLOEXEC, 100);
  ASSERT_GE(error, 100);
  close(ends[1]);
  const int in = ConsoleFile(dir, "42\n\n");
  const auto started = std::chrono::steady_clock::now();
  FaultRun run(dir, {in, -1, [error] { dup2(error, 2); }, {}});
  close(in);
  close(error);
  const FaultRunEnd end = run.Finish(milliseconds(5000));
  EXPECT_FALSE(end.timedOut) << "the end waits for the pipe past its deadline";
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(3000));
  EXPECT_EQ(end.exitStatus, 24);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  const std::string held = Drain(ends[0]);
  close(ends[0]);
  const std::string report = held.substr(std::min(held.find_first_not_of('x'), held.size()));
  if (stall.onePageFree) {
    // The page the pipe had room for, of the error line.
    EXPECT_EQ(report.size(), 4096u);
    EXPECT_EQ(report.rfind("morvenda: severe (24): end-of-file during read, unit 1, file ", 0), 0u);
  } else {
    EXPECT_EQ(report, "");
  }
}

INSTANTIATE_TEST_SUITE_P(FullAndOnePageFree, StalledStandardError,
                         ::testing::Values(StalledErrorCase{"Full", 0, false},
                                           StalledErrorCase{"LongLineIntoOneFreePage", 4040, true}),
                         [](const ::testing::TestParamInfo<StalledErrorCase>& row) {
                           return std::string(row.param.name);
                         });

// --- Signals ignored at the start -----------------------------------------------

class IgnoredAtTheStart : public ::testing::TestWithParam<int> {};

// As under nohup (SIGHUP) or as a background job of a shell without job
// control (SIGINT): the signal sent while the run waits at its prompt.
TEST_P(IgnoredAtTheStart, StaysIgnoredAndTheRunGoesOnToItsEnd) {
  const int ignored = GetParam();
  NormalRun();
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  FaultRun run(dir.path(), {ends[0], -1, [ignored] { signal(ignored, SIG_IGN); }, {}});
  close(ends[0]);
  for (int i = 0;
       i < 1000 && ReadFileBytes(dir / ".console-out").find("press ENTER") == std::string::npos;
       ++i) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  run.Signal(ignored);
  std::this_thread::sleep_for(milliseconds(100));
  // A run that the signal ended has no reader left: no SIGPIPE for the test.
  struct sigaction quiet {
  }, before{};
  quiet.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &quiet, &before);
  EXPECT_EQ(write(ends[1], "01\n\n", 4), 4);
  sigaction(SIGPIPE, &before, nullptr);
  close(ends[1]);
  const FaultRunEnd end = run.Finish(milliseconds(60000));
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  ExpectPrefixesOfTheNormalRun(ReadOutputs(dir.path(), ReadFileBytes(dir / ".console-out")),
                               "console report asec rhino");
}

INSTANTIATE_TEST_SUITE_P(HangUpAndInterrupt, IgnoredAtTheStart, ::testing::Values(SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& row) {
                           return std::string(row.param == SIGHUP ? "Hup" : "Int");
                         });

}  // namespace
}  // namespace morvenda::testing
