// Runs of the real binary in a scratch folder: console dialogue, files and
// exit status on the paths that end before or without a hull; and the
// floating-point traps and console events in process.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/floating_point_check.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "tests/support/floating_point_faults.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "text/fatal.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;

const std::string kOpening =
    " *********************************************\r\n"
    " *          Morvenda Version 3.4             *\r\n"
    " *********************************************\r\n"
    "\r\n"
    " type 2 digits ## of input file MV##IN.TXT and press ENTER\r\n";

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::string kConsoleInput(platform::ConsoleInputName());
const std::string kConsoleOutput(platform::ConsoleOutputName());

std::string FatalLine(int number, const std::string& message, int unit, const std::string& file) {
  return "morvenda: severe (" + std::to_string(number) + "): " + message + ", unit " +
         std::to_string(unit) + ", file " + file + "\n";
}

// The fixture input whose main section cannot be built, with export selector
// `selector` on line 38.
std::string ImpossibleMainSection(const std::string& selector) {
  return ReplaceLines(
      ReadFileBytes(fs::path(MORVENDA_TEST_DATA_DIR) / "impossible_main_section.txt"),
      {{kSelectorLine, selector}});
}

TEST(RunSequence, MissingInputFileIsCreatedEmptyAndEndsTheRun) {
  struct Case {
    const char* console;
    const char* inputName;
  };
  const std::vector<Case> cases = {
      {"07\n\n", "MV07IN.TXT"},  {"7\n\n", "MV7 IN.TXT"},  // one character keeps its blank
      {"123\n", "MV12IN.TXT"},   {"\n\n   07 and more words\n", "MV07IN.TXT"},
      {"'0 7'\n", "MV0 IN.TXT"}, {"Ab\n", "MVAbIN.TXT"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const RunResult run = RunMorvenda(dir.path(), c.console);
    EXPECT_EQ(run.exitStatus, 24) << c.console;
    EXPECT_EQ(run.out, kOpening + "\r\n") << c.console;
    EXPECT_TRUE(run.err.starts_with(FatalLine(24, "end-of-file during read", 1,
                                              (fs::canonical(dir.path()) / c.inputName).string())))
        << run.err;
    EXPECT_NE(run.err.find("stack trace:"), std::string::npos);
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{c.inputName}) << c.console;
    EXPECT_EQ(fs::file_size(dir / c.inputName), 0u);
  }
}

TEST(RunSequence, CaseNameWithAPathSeparatorIsRefusedBeforeAnyFileIsOpened) {
  struct Case {
    const char* console;
    const char* inputName;
  };
  for (const Case& c : std::vector<Case>{
           {"'/x'\n\n", "MV/xIN.TXT"}, {"\"x/\"\n\n", "MVx/IN.TXT"}, {"a\\b\n\n", "MVa\\IN.TXT"}}) {
    ScratchDir dir;
    const RunResult run = RunMorvenda(dir.path(), c.console);
    EXPECT_EQ(run.exitStatus, 43) << c.console;
    EXPECT_EQ(run.out, kOpening + "\r\n");
    EXPECT_TRUE(run.err.starts_with(FatalLine(43, "file name specification error", 1,
                                              (fs::canonical(dir.path()) / c.inputName).string())))
        << run.err;
    EXPECT_TRUE(FilesIn(dir.path()).empty()) << c.console;
  }
}

// Characters that some file systems refuse in a name (Windows: these, which
// would also name a stream or a device): the run either creates the file
// under exactly that name, or refuses the name with 43 and creates nothing.
TEST(RunSequence, CaseCharactersAreNeverTakenForAnotherName) {
  for (const char c : std::string("<>:\"|?*\x01")) {
    const std::string digits = std::string("a") + c;
    ScratchDir dir;
    const RunResult run = RunMorvenda(dir.path(), "'" + digits + "'\n\n");
    const std::string inputName = "MV" + digits + "IN.TXT";
    if (run.exitStatus == 43) {
      EXPECT_TRUE(FilesIn(dir.path()).empty()) << digits;
      EXPECT_TRUE(run.err.starts_with(FatalLine(43, "file name specification error", 1,
                                                (fs::canonical(dir.path()) / inputName).string())))
          << run.err;
    } else {
      EXPECT_EQ(run.exitStatus, 24) << digits;
      EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{inputName}) << digits;
    }
  }
}

TEST(RunSequence, MalformedOrShortInputFileEndsTheRunBeforeTheOutputFiles) {
  std::vector<std::string> lines = SplitLines(ImpossibleMainSection("3"));
  std::string glued, shortFile;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    glued += (i == 3 ? std::string("6.39966m\r") : lines[i]) + "\n";
    if (i < 20) shortFile += lines[i] + "\n";
  }
  struct Case {
    std::string bytes;
    int number;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{glued, 59, "list-directed I/O syntax error"},
                                         {shortFile, 24, "end-of-file during read"}}) {
    ScratchDir dir;
    WriteFileBytes(dir / "MV07IN.TXT", c.bytes);
    const RunResult run = RunMorvenda(dir.path(), "07\n\n");
    EXPECT_EQ(run.exitStatus, c.number);
    EXPECT_EQ(run.out, kOpening + "\r\n");
    EXPECT_TRUE(run.err.starts_with(
        FatalLine(c.number, c.message, 1, (fs::canonical(dir.path()) / "MV07IN.TXT").string())))
        << run.err;
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MV07IN.TXT"});
  }
}

// The run's records are not on its stack: a whole run goes through with half
// of a small stack of 256 KiB, where the records alone would take 180 KiB.
TEST(RunSequence, AWholeRunNeedsLittleStack) {
#ifdef _WIN32
  GTEST_SKIP() << "the stack of a Windows program is fixed when it is linked";
#endif
  const fs::path input = CaseInputFile("case01");
  ASSERT_FALSE(input.empty());
  ScratchDir usual;
  ScratchDir small;
  fs::copy_file(input, usual / input.filename().string());
  fs::copy_file(input, small / input.filename().string());
  const RunResult expected = RunMorvenda(usual.path(), "59\n\n");
  const RunResult run = RunMorvenda(small.path(), "59\n\n", 128);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(FilesIn(small.path()), FilesIn(usual.path()));
  for (const std::string& name : FilesIn(usual.path())) {
    EXPECT_TRUE(ReadFileBytes(small / name) == ReadFileBytes(usual / name)) << name;
  }
}

TEST(RunSequence, AreaCurveFileThatCannotBeCreatedEndsTheRunBeforeTheReport) {
  ScratchDir dir;
  WriteFileBytes(dir / "MV07IN.TXT", ImpossibleMainSection("3"));
  fs::create_directory(dir / "ASEC_07.CSV");
  const RunResult run = RunMorvenda(dir.path(), "07\n\n");
  EXPECT_EQ(run.exitStatus, 30);
  EXPECT_EQ(run.out, kOpening + "\r\n");
  EXPECT_TRUE(run.err.starts_with(
      FatalLine(30, "open failure", 11, (fs::canonical(dir.path()) / "ASEC_07.CSV").string())))
      << run.err;
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"ASEC_07.CSV", "MV07IN.TXT"}));
}

TEST(RunSequence, ConsoleAtTheEndOfItsInput) {
  ScratchDir dir;
  RunResult run = RunMorvenda(dir.path(), "");
  EXPECT_EQ(run.exitStatus, 24);
  EXPECT_EQ(run.out, kOpening);
  EXPECT_TRUE(run.err.starts_with(FatalLine(24, "end-of-file during read", 6, kConsoleInput)))
      << run.err;
  EXPECT_TRUE(FilesIn(dir.path()).empty());

  // The final wait meets the end of the console input.
  WriteFileBytes(dir / "MV07IN.TXT", ImpossibleMainSection("0"));
  run = RunMorvenda(dir.path(), "07\n");
  EXPECT_EQ(run.exitStatus, 24);
  EXPECT_TRUE(run.out.ends_with("\r\n press ENTER to exit\r\n")) << run.out;
  EXPECT_TRUE(run.err.starts_with(FatalLine(24, "end-of-file during read", 6, kConsoleInput)));
}

TEST(RunSequence, AbortWritesItsLineToTheExportFileTheConsoleAndTheReport) {
  ScratchDir dir;
  WriteFileBytes(dir / "MV7 IN.TXT", ImpossibleMainSection("3"));
  std::string earlierReport;
  for (int i = 0; i < 100; ++i) earlierReport += " an earlier run\r\n";
  const std::string earlierCurve = " an earlier curve,\r\n  0.0000,  0.000000,\r\n";
  WriteFileBytes(dir / "MVOut_7 .TXT", earlierReport);
  WriteFileBytes(dir / "ASEC_7 .CSV", earlierCurve);

  // The final wait takes one line: the line after it is never read.
  const RunResult run = RunMorvenda(dir.path(), "7\n\nnot read\n");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, kOpening +
                         "\r\n"
                         " Unable to determine main section for given parameters\r\n"
                         "\r\n"
                         " Error! execution aborted\r\n"
                         "\r\n"
                         " press ENTER to exit\r\n");
  EXPECT_EQ(run.err, "");
  // The aborted slender hull (Lwl/Bwl 11.4) gets no section file.
  EXPECT_EQ(FilesIn(dir.path()),
            (std::set<std::string>{"MV7 IN.TXT", "ASEC_7 .CSV", "MVOut_7 .TXT", "ProSurf_7 .NWS"}));
  EXPECT_EQ(ReadFileBytes(dir / "ProSurf_7 .NWS"), " Error! execution aborted\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "MVOut_7 .TXT"), " Error! execution aborted\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "ASEC_7 .CSV"), earlierCurve);
}

TEST(RunSequence, AbortWithoutAnExportSelectorTouchesNoExportFile) {
  for (const char* selector : {"0", "5"}) {
    ScratchDir dir;
    WriteFileBytes(dir / "MV07IN.TXT", ImpossibleMainSection(selector));
    WriteFileBytes(dir / "Rhino_07.TXT", "older script\r\n");
    const RunResult run = RunMorvenda(dir.path(), "07\n\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.out.ends_with("\r\n Error! execution aborted\r\n\r\n press ENTER to exit\r\n"));
    EXPECT_EQ(FilesIn(dir.path()),
              (std::set<std::string>{"MV07IN.TXT", "ASEC_07.CSV", "MVOut_07.TXT", "Rhino_07.TXT"}));
    EXPECT_EQ(ReadFileBytes(dir / "Rhino_07.TXT"), "older script\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "MVOut_07.TXT"), " Error! execution aborted\r\n");
    EXPECT_EQ(fs::file_size(dir / "ASEC_07.CSV"), 0u);
  }
}

// ---------------------------------------------------------------------------
// The stack trace of a fatal end: one frame a line, from the code that met
// the error or the fault, none of the end's own.

struct TraceFrame {
  std::string function;  // empty for a frame without a name
  std::string line;
};

// The frames after "stack trace:"; every line in one of the three forms.
std::vector<TraceFrame> TraceFrames(const std::string& err) {
  static const std::regex named("  (.+)\\+0x[0-9a-f]+ in .+\\+0x[0-9a-f]+");
  static const std::regex unnamed("  [^ ].*\\+0x[0-9a-f]+|  0x[0-9a-f]+");
  std::vector<TraceFrame> frames;
  const std::size_t heading = err.find("\nstack trace:\n");
  EXPECT_NE(heading, std::string::npos) << err;
  if (heading == std::string::npos) return frames;
  for (const std::string& line : SplitLines(err.substr(heading + 14))) {
    std::smatch match;
    if (std::regex_match(line, match, named)) {
      frames.push_back({match[1].str(), line});
    } else {
      EXPECT_TRUE(std::regex_match(line, unnamed)) << "not a frame: " << line;
      frames.push_back({"", line});
    }
  }
  return frames;
}

// The start of a function's name in the trace: as C++ writes it where the
// program demangles, as the linker has it where not (the sanitizer build,
// on the shared runtime).
struct FunctionName {
  const char* readable;
  const char* linked;
};

bool Names(const std::string& function, const FunctionName& name) {
  return function.starts_with(MORVENDA_TRACE_DEMANGLED ? name.readable : name.linked);
}

struct TraceCase {
  const char* name;
  std::string caseFile;  // MV43IN.TXT, or none
  const char* folder;    // a folder in place of a file of the run, or nullptr
  int status;
  std::vector<FunctionName> chain;  // the named frames from the first on
  bool fromFirstFrame;  // else after at most two frames without a name (helpers not inlined)
};

TEST(StackTrace, StartsWhereTheRunMetTheEndAndShowsNoneOfTheEnd) {
  std::string lengthBeamZero = ReadFileBytes(fs::path(MORVENDA_EXAMPLES_DIR) / "MV01IN.TXT");
  lengthBeamZero = ReplaceLines(lengthBeamZero, {{6, "0"}});
  const FunctionName readInputFile{"morvenda::ReadInputFile()", "_ZN8morvenda13ReadInputFileEv"};
  const FunctionName runHullGeneration{"morvenda::RunHullGeneration()",
                                       "_ZN8morvenda17RunHullGenerationEv"};
  const FunctionName main{"main", "main"};
  const std::vector<TraceCase> cases = {
      // Created empty, the case file ends at the title's read.
      {"EndOfFile",
       "",
       nullptr,
       24,
       {{"morvenda::ReadFixed(", "_ZN8morvenda9ReadFixedE"},
        readInputFile,
        runHullGeneration,
        main},
       false},
      // Bwl = Lwl / (Lwl/Bwl) divides by zero: the trap, or the test of the
      // flags after the conversions, in ReadInputFile itself.
      {"TrapInTheInput",
       lengthBeamZero,
       nullptr,
       73,
       {readInputFile, runHullGeneration, main},
       true},
      // The report cannot be opened: from the run sequence that opens it.
      {"OpenFailure",
       ReadFileBytes(fs::path(MORVENDA_EXAMPLES_DIR) / "MV01IN.TXT"),
       "MVOut_43.TXT",
       30,
       {runHullGeneration, main},
       true},
  };
  const char* const machinery[] = {
      "WalkStack",       "WriteFatalReport",  "FatalOnUnit", "FatalWithMessage",
      "FatalIoError",    "ExitProcess",       "BeginEnd",    "EndAtRaisedFloatingPointFlag",
      "QuietMathsFault", "FloatingPointFault"};
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (!c.caseFile.empty()) WriteFileBytes(dir / "MV43IN.TXT", c.caseFile);
    if (c.folder != nullptr) fs::create_directory(dir / c.folder);
    const RunResult run = RunMorvenda(dir.path(), "43\n\n");
    EXPECT_EQ(run.exitStatus, c.status);
    const std::vector<TraceFrame> frames = TraceFrames(run.err);
    std::size_t first = 0;
    while (first < frames.size() && frames[first].function.empty()) ++first;
    EXPECT_LE(first, c.fromFirstFrame ? 0u : 2u) << run.err;
    ASSERT_GE(frames.size(), first + c.chain.size()) << run.err;
    for (std::size_t i = 0; i < c.chain.size(); ++i) {
      EXPECT_TRUE(Names(frames[first + i].function, c.chain[i]))
          << "frame " << first + i << " is not " << c.chain[i].readable << "\n"
          << run.err;
    }
    for (const TraceFrame& frame : frames) {
      for (const char* part : machinery) {
        EXPECT_EQ(frame.function.find(part), std::string::npos) << frame.line;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Floating-point environment and console events, in a child process each.

// A fault with its number and message, after the floating-point modes and
// traps are set up as a run sets them.
void EndsWithItsMessage(const FloatingPointFault& fault) {
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(FlushOutputForEnd);
        volatile double a = fault.a;
        volatile double b = fault.b;
        volatile double r = fault.operation(a, b);
        (void)r;
        CheckFloatingPoint();  // where the processor cannot trap
      },
      ::testing::ExitedWithCode(fault.number),
      "^morvenda: error \\(" + std::to_string(fault.number) + "\\): " + fault.message +
          "\nstack trace:")
      << fault.name;
}

TEST(FloatingPointTrapDeathTest, EachTrapEndsTheRunWithItsMessage) {
  for (const FloatingPointFault& fault : kArithmeticFaults) EndsWithItsMessage(fault);
}

// Whether the maths library raises the flag itself or returns the NaN or the
// infinity quietly, these end the run as a trap of the arithmetic would.
TEST(FloatingPointTrapDeathTest, DomainErrorsOfTheMathsFunctionsEndTheRun) {
  for (const FloatingPointFault& fault : kMathsFunctionFaults) EndsWithItsMessage(fault);
}

TEST(FloatingPointTrapDeathTest, UnderflowAndDenormalsGiveZeroSilently) {
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(FlushOutputForEnd);
        volatile double tiny = 1e-300;
        volatile double underflow = tiny * 1e-20;
        volatile double denormal = 4.9406564584124654e-324;
        volatile double doubled = denormal * 2.0;
        std::_Exit(underflow == 0.0 && doubled == 0.0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RunSequence, ConsoleWithoutAReaderIsAWriteError) {
  ScratchDir dir;
  WriteFileBytes(dir / ".console-in", "07\n\n");
  ChildStreams streams;
  streams.outputUnread = true;
  ChildProcess run(dir.path(), MORVENDA_BINARY, streams);
  ASSERT_TRUE(run.started()) << run.whyNotStarted();
  const ChildEnd end = run.Wait(60);
  ASSERT_EQ(end.signal, 0) << "ended by signal " << end.signal;
  EXPECT_EQ(end.status, 38);
  const std::string err = ReadFileBytes(dir / ".console-err");
  EXPECT_TRUE(err.starts_with(FatalLine(38, "error during write", 6, kConsoleOutput))) << err;
}

TEST(ConsoleEventDeathTest, EventsEndTheRunWithMessage200) {
  struct Case {
    platform::OutsideEvent event;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{platform::OutsideEvent::kControlC, "control-C"},
                                         {platform::OutsideEvent::kControlBreak, "control-BREAK"},
                                         {platform::OutsideEvent::kWindowClose, "window-CLOSE"}}) {
    EXPECT_EXIT(
        {
          SetUpFloatingPointAndEvents(FlushOutputForEnd);
          platform::DeliverOutsideEvent(c.event);
        },
        ::testing::ExitedWithCode(200),
        std::string("^morvenda: severe \\(200\\): program aborting due to ") + c.name + " event")
        << c.name;
  }
}

// The event from the console itself, while the binary waits for the case.
TEST(RunSequence, ControlBreakFromTheConsoleEndsAWaitingRun) {
  ScratchDir dir;
  ChildStreams streams;
  streams.inputStaysOpen = true;
  ChildProcess run(dir.path(), MORVENDA_BINARY, streams);
  ASSERT_TRUE(run.started()) << run.whyNotStarted();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFileBytes(dir / ".console-out") != kOpening &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(ReadFileBytes(dir / ".console-out"), kOpening);
  std::string why;
  if (!run.SendControlBreak(why)) GTEST_SKIP() << why;
  const ChildEnd end = run.Wait(60);
  EXPECT_EQ(end.status, 200);
  const std::string err = ReadFileBytes(dir / ".console-err");
  EXPECT_TRUE(err.starts_with(
      "morvenda: severe (200): program aborting due to control-BREAK event\nstack trace:\n"))
      << err;
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{".console-err", ".console-out"}));
}

}  // namespace
}  // namespace morvenda::testing
