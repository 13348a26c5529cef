// Runs of the real binary under faults that ordinary machines produce:
// console streams closed at the start, very long lines, a case file that is
// a FIFO, a file size limit, a non-blocking console, a write that fails
// in the middle of a line, and a call that fails or is interrupted while a
// file is opened. Each run ends as documented: with its error
// number and whole lines only in the files, never hanging, never killed by
// a signal, never with its report written into a file of the user's.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_run.h"
#include "tests/support/test_support.h"

namespace morvenda::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(MORVENDA_EXAMPLES_DIR) / "MV01IN.TXT";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// --- Console streams closed at the start --------------------------------------

TEST(ClosedConsole, AClosedStandardErrorNeverTurnsTheCaseFileIntoTheReport) {
  ScratchDir dir;
  // A value that is not a number: the run ends with 59 after opening the case.
  const std::string caseBytes = ReplaceLines(ReadFileBytes(kExample), {{4, "9.5m"}});
  WriteFileBytes(dir / "MV01IN.TXT", caseBytes);
  const int in = ConsoleFile(dir.path(), "01\n\n");
  const FaultRunEnd end = Spawn(dir.path(), in, [] { close(2); });
  close(in);
  EXPECT_EQ(end.exitStatus, 59);
  EXPECT_EQ(ReadFileBytes(dir / "MV01IN.TXT"), caseBytes);
}

TEST(ClosedConsole, NoFileOfTheRunTakesAConsoleDescriptor) {
  // With standard error closed a whole successful run writes its files
  // exactly as with it open.
  ScratchDir open;
  ScratchDir closed;
  for (const ScratchDir* dir : {&open, &closed}) fs::copy_file(kExample, *dir / "MV01IN.TXT");
  const int in1 = ConsoleFile(open.path(), "01\n\n");
  const int in2 = ConsoleFile(closed.path(), "01\n\n");
  const FaultRunEnd a = Spawn(open.path(), in1);
  const FaultRunEnd b = Spawn(closed.path(), in2, [] { close(2); });
  close(in1);
  close(in2);
  EXPECT_EQ(a.exitStatus, 0);
  EXPECT_EQ(b.exitStatus, 0);
  for (const char* name : {"MV01IN.TXT", "MVOut_01.TXT", "ASEC_01.CSV", "Rhino_01.TXT"}) {
    EXPECT_EQ(ReadFileBytes(open / name), ReadFileBytes(closed / name)) << name;
  }
}

TEST(ClosedConsole, AClosedOutputEndsWithTheWriteErrorAndAClosedInputAsBefore) {
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  const int in = ConsoleFile(dir.path(), "01\n\n");
  const FaultRunEnd noOutput = Spawn(dir.path(), in, [] { close(1); });
  close(in);
  EXPECT_EQ(noOutput.exitStatus, 38);
  EXPECT_EQ(FirstLine(noOutput.err),
            "morvenda: severe (38): error during write, unit 6, file /dev/stdout");
  const FaultRunEnd noInput = Spawn(dir.path(), -1, [] { close(0); });
  EXPECT_EQ(noInput.exitStatus, 9);
  EXPECT_EQ(FirstLine(noInput.err),
            "morvenda: severe (9): permission to access file denied, unit 6, file /dev/stdin");
}

// --- Long lines ------------------------------------------------------------------

// A run of the example case with a blank and `bytes` characters added to
// line `line` of the case file (to the answer at the prompt when 0).
struct LongLineRun {
  FaultRunEnd end;
  std::string report;
};

// Writes `bytes` of 'x' in pieces: the test itself must not hold the line,
// its memory at the fork would count for the run.
void AppendFiller(std::ofstream& out, std::size_t bytes) {
  const std::string piece(65536, 'x');
  out << ' ';
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t now = std::min(left, piece.size());
    out.write(piece.data(), static_cast<std::streamsize>(now));
    left -= now;
  }
}

LongLineRun RunWithLongLine(int line, std::size_t bytes) {
  ScratchDir dir;
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(kExample));
  {
    std::ofstream caseFile(dir / "MV01IN.TXT", std::ios::binary);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (static_cast<int>(i + 1) == line) {
        caseFile << lines[i].substr(0, lines[i].size() - 1);  // without its CR
        AppendFiller(caseFile, bytes);
        caseFile << "\r\n";
      } else {
        caseFile << lines[i] << "\n";
      }
    }
    std::ofstream console(dir / ".console-in", std::ios::binary);
    console << "01";
    if (line == 0) AppendFiller(console, bytes);
    console << "\n\n";
  }
  const int in = open((dir / ".console-in").c_str(), O_RDONLY | O_CLOEXEC);
  LongLineRun run{Spawn(dir.path(), in), ReadFileBytes(dir / "MVOut_01.TXT")};
  close(in);
  return run;
}

TEST(LongLines, TakeTimeInProportionAndMemoryBoundedByNothingOfTheirLength) {
  constexpr std::size_t kSmall = 2u << 20;
  constexpr std::size_t kLarge = 32u << 20;
  const std::string plain = RunWithLongLine(5, 0).report;
  struct Place {
    const char* name;
    int line;
  };
  for (const Place place :
       {Place{"prompt", 0}, Place{"title", 2}, Place{"label", 5}, Place{"value comment", 4}}) {
    SCOPED_TRACE(place.name);
    // The cheaper of two runs of each size, against a busy machine.
    LongLineRun small = RunWithLongLine(place.line, kSmall);
    LongLineRun large = RunWithLongLine(place.line, kLarge);
    const LongLineRun small2 = RunWithLongLine(place.line, kSmall);
    const LongLineRun large2 = RunWithLongLine(place.line, kLarge);
    ASSERT_EQ(small.end.exitStatus, 0) << small.end.err;
    ASSERT_EQ(large.end.exitStatus, 0) << large.end.err;
    if (place.line != 2) {
      EXPECT_EQ(large.report, plain);
    }
    const double smallCpu = std::min(small.end.cpuSeconds, small2.end.cpuSeconds);
    const double largeCpu = std::min(large.end.cpuSeconds, large2.end.cpuSeconds);
    // Sixteen times the length: in linear time less than sixteen times the
    // cost, the run itself being the same; the square would be 256 times.
    EXPECT_LT(largeCpu, 16.0 * smallCpu) << smallCpu << " s against " << largeCpu << " s";
    // 30 MB more of the line must not show in the memory of the run.
    const long smallKiB = std::min(small.end.maxResidentKiB, small2.end.maxResidentKiB);
    const long largeKiB = std::min(large.end.maxResidentKiB, large2.end.maxResidentKiB);
    EXPECT_LT(largeKiB - smallKiB, 2048) << smallKiB << " KiB against " << largeKiB << " KiB";
  }
}

TEST(LongLines, ALongTitleKeepsItsFirstSeventyCharacters) {
  const LongLineRun run = RunWithLongLine(2, 1u << 20);
  ASSERT_EQ(run.end.exitStatus, 0);
  const std::string title = "Sailing yacht 9.5 m, automatic transom, Rhino script x";
  const std::string expected = title + std::string(70 - title.size(), 'x');
  EXPECT_NE(run.report.find(expected), std::string::npos);
}

// --- A case file that is a FIFO ----------------------------------------------

// Writes `bytes` into the FIFO once a reader opens it, then closes it.
std::thread FeedFifo(const fs::path& fifo, std::string bytes) {
  return std::thread([fifo, bytes = std::move(bytes)] {
    const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    close(fd);
  });
}

// A run whose case file MV01IN.TXT is a FIFO that a writer fills with
// `bytes` and closes.
FaultRunEnd RunFromFifo(const fs::path& dir, const std::string& bytes) {
  const fs::path fifo = dir / "MV01IN.TXT";
  if (mkfifo(fifo.c_str(), 0644) != 0) return FaultRunEnd{};
  std::thread writer = FeedFifo(fifo, bytes);
  const int in = ConsoleFile(dir, "01\n\n");
  const FaultRunEnd end = Spawn(dir, in, {}, std::chrono::seconds(20));
  close(in);
  if (end.timedOut) {
    // Let the writer go if the run never opened the FIFO.
    const int unblock = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
  }
  writer.join();
  return end;
}

TEST(FifoCaseFile, AShortCaseEndsWithEndOfFileOnceTheWriterIsDone) {
  ScratchDir dir;
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(kExample));
  std::string shortCase;
  for (std::size_t i = 0; i < 10; ++i) shortCase += lines[i] + "\n";
  const FaultRunEnd end = RunFromFifo(dir.path(), shortCase);
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 24);
  EXPECT_EQ(FirstLine(end.err), "morvenda: severe (24): end-of-file during read, unit 1, file " +
                                    (dir / "MV01IN.TXT").string());
}

TEST(FifoCaseFile, AWholeCaseGivesTheFilesOfARegularOne) {
  ScratchDir fifoDir;
  ScratchDir fileDir;
  fs::copy_file(kExample, fileDir / "MV01IN.TXT");
  const FaultRunEnd end = RunFromFifo(fifoDir.path(), ReadFileBytes(kExample));
  EXPECT_FALSE(end.timedOut);
  const int in2 = ConsoleFile(fileDir.path(), "01\n\n");
  const FaultRunEnd plain = Spawn(fileDir.path(), in2);
  close(in2);
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  EXPECT_EQ(plain.exitStatus, 0);
  for (const char* name : {"MVOut_01.TXT", "ASEC_01.CSV", "Rhino_01.TXT"}) {
    EXPECT_EQ(ReadFileBytes(fifoDir / name), ReadFileBytes(fileDir / name)) << name;
  }
}

// --- A file size limit, and writes that fail in the middle of a line -------------

TEST(FileSizeLimit, EndsWithTheWriteErrorAndWholeLinesOnly) {
  // 64 KiB: the report and the area curve fit, the Rhino script does not,
  // and the limit falls inside one of its lines.
  constexpr rlim_t kLimit = 64 * 1024;
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  const int in = ConsoleFile(dir.path(), "01\n\n");
  const FaultRunEnd end = Spawn(dir.path(), in, [] {
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  close(in);
  EXPECT_EQ(end.exitStatus, 38);
  EXPECT_EQ(FirstLine(end.err), "morvenda: severe (38): error during write, unit 16, file " +
                                    (dir / "Rhino_01.TXT").string());
  const std::string rhino = ReadFileBytes(dir / "Rhino_01.TXT");
  EXPECT_GT(rhino.size(), kLimit - 200);
  EXPECT_LE(rhino.size(), kLimit);
  EXPECT_TRUE(WholeLinesOnly(rhino)) << "ends with [" << rhino.substr(rhino.size() - 20) << "]";
  // What was written before is complete.
  ScratchDir whole;
  fs::copy_file(kExample, whole / "MV01IN.TXT");
  const int in2 = ConsoleFile(whole.path(), "01\n\n");
  ASSERT_EQ(Spawn(whole.path(), in2).exitStatus, 0);
  close(in2);
  EXPECT_EQ(ReadFileBytes(dir / "MVOut_01.TXT"), ReadFileBytes(whole / "MVOut_01.TXT"));
  EXPECT_EQ(rhino, ReadFileBytes(whole / "Rhino_01.TXT").substr(0, rhino.size()));
}

TEST(FileSizeLimit, ALimitInsideTheReportsSecondLineKeepsItsFirstLine) {
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  WriteFileBytes(dir / "Rhino_01.TXT", "an older script\r\n");
  const int in = ConsoleFile(dir.path(), "01\n\n");
  // 40 bytes: the report's empty first line fits, its title line does not.
  // The limit holds for standard error too, a file here; the console goes
  // to /dev/null, which has no size.
  const FaultRunEnd end = Spawn(dir.path(), in, [] {
    const rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  });
  close(in);
  EXPECT_EQ(end.exitStatus, 38);
  EXPECT_EQ(end.err,
            std::string("morvenda: severe (38): error during write, unit 12").substr(0, 40));
  EXPECT_EQ(ReadFileBytes(dir / "MVOut_01.TXT"), "\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "Rhino_01.TXT"), "an older script\r\n");
}

// --- A call that fails or is interrupted while a file is opened ------------------

// A run of the example case in `dir`, which holds it, with the shim set to
// `setting`.
FaultRunEnd RunWithShim(const fs::path& dir, const std::string& setting) {
  const int in = ConsoleFile(dir, "01\n\n");
  FaultRun run(dir, {in, -1, {}, ShimEnvironment(setting)});
  close(in);
  return run.Finish(std::chrono::seconds(60));
}

struct RunFile {
  const char* name;
  int unit;
};

constexpr RunFile kRunFiles[] = {
    {"MV01IN.TXT", 1}, {"ASEC_01.CSV", 11}, {"MVOut_01.TXT", 12}, {"Rhino_01.TXT", 16}};

TEST(FailingFstat, EndsWithTheOpenFailureAndLeavesAnOlderLongerFileAsItWas) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  for (const RunFile& file : kRunFiles) {
    SCOPED_TRACE(file.name);
    ScratchDir dir;
    fs::copy_file(kExample, dir / "MV01IN.TXT");
    const int in = ConsoleFile(dir.path(), "01\n\n");
    ASSERT_EQ(Spawn(dir.path(), in).exitStatus, 0);
    close(in);
    // Twice this run's lines: a run that did not cut the file would leave
    // the older tail behind its own.
    const std::string once = ReadFileBytes(dir / file.name);
    WriteFileBytes(dir / file.name, once + once);
    const FaultRunEnd end =
        RunWithShim(dir.path(), std::string("MORVENDA_SHIM_FAIL_FSTAT=") + file.name);
    EXPECT_EQ(end.exitStatus, 30);
    EXPECT_EQ(FirstLine(end.err), "morvenda: severe (30): open failure, unit " +
                                      std::to_string(file.unit) + ", file " +
                                      (dir / file.name).string());
    const std::string left = ReadFileBytes(dir / file.name);
    EXPECT_TRUE(left == once + once) << left.size() << " bytes, not " << 2 * once.size();
  }
}

TEST(InterruptedOpen, IsTriedAgainAndTheRunWritesItsFilesAsEver) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  ScratchDir plain;
  fs::copy_file(kExample, plain / "MV01IN.TXT");
  const int in = ConsoleFile(plain.path(), "01\n\n");
  ASSERT_EQ(Spawn(plain.path(), in).exitStatus, 0);
  close(in);
  for (const RunFile& file : kRunFiles) {
    SCOPED_TRACE(file.name);
    ScratchDir dir;
    fs::copy_file(kExample, dir / "MV01IN.TXT");
    const FaultRunEnd end =
        RunWithShim(dir.path(), std::string("MORVENDA_SHIM_INTERRUPT_OPEN=") + file.name);
    EXPECT_EQ(end.exitStatus, 0) << end.err;
    for (const char* written :
         {"MV01IN.TXT", "ASEC_01.CSV", "MVOut_01.TXT", "Rhino_01.TXT", ".console-out"}) {
      EXPECT_TRUE(ReadFileBytes(dir / written) == ReadFileBytes(plain / written)) << written;
    }
  }
}

// --- A non-blocking console ------------------------------------------------------

TEST(NonBlockingConsole, WaitsForAnAnswerThatComesLater) {
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The flag belongs to the pipe itself, so the child reads non-blocking too.
  ASSERT_EQ(fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK), 0);
  std::thread typist([writeEnd = pipeFds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)!write(writeEnd, "01\n", 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)!write(writeEnd, "\n", 1);
    close(writeEnd);
  });
  const FaultRunEnd end = Spawn(dir.path(), pipeFds[0], {}, std::chrono::seconds(20));
  close(pipeFds[0]);
  typist.join();
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  const std::string console = ReadFileBytes(dir / ".console-out");
  EXPECT_NE(console.find(" execution successful, see output files for results\r\n"),
            std::string::npos);
}

// A wait for the answer that fails (no memory left for it) is a failed
// read of the console, not a loop that reads again for ever.
TEST(NonBlockingConsole, AWaitThatFailsEndsWithEndOfFile) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;
  ScratchDir dir;
  fs::copy_file(kExample, dir / "MV01IN.TXT");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK), 0);
  FaultRun run(dir.path(), {pipeFds[0], -1, {}, ShimEnvironment("MORVENDA_SHIM_FAIL_POLL=1")});
  close(pipeFds[0]);
  const FaultRunEnd end = run.Finish(std::chrono::seconds(20));
  close(pipeFds[1]);
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 24);
  EXPECT_EQ(FirstLine(end.err),
            "morvenda: severe (24): end-of-file during read, unit 6, file /dev/stdin");
}

// --- Started without a name ------------------------------------------------------

// Some launchers start a program with an empty argv[0]: the trace still
// names the program's functions, in the program's own file.
TEST(EmptyProgramName, TheTraceStillNamesTheFunctions) {
  std::string why;
  if (!ShimUsable(why)) GTEST_SKIP() << why;  // the emulator's launcher names it
  ScratchDir dir;
  FaultRunSetup setup{ConsoleFile(dir.path(), "42\n\n"), -1, {}, {}};
  setup.programName = "";
  FaultRun run(dir.path(), setup);
  close(setup.stdinFd);
  const FaultRunEnd end = run.Finish(std::chrono::seconds(20));
  EXPECT_EQ(end.exitStatus, 24);
  const std::string inProgram = " in " + fs::canonical(MORVENDA_BINARY).string() + "+0x";
  EXPECT_NE(end.err.find("ReadInputFile"), std::string::npos) << end.err;
  EXPECT_NE(end.err.find(inProgram), std::string::npos) << end.err;
}

}  // namespace
}  // namespace morvenda::testing
