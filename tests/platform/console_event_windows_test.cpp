// A console event on Windows comes on a thread of its own while the run
// goes on, and the end stops the run wherever it is: inside the heap, for
// one. Nothing the end does after that may wait for a lock the run may hold,
// the deadline of the end holds whatever it waits for, and the trace starts
// where the run was stopped.

#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <io.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "text/fatal.h"
#include "text/text_records.h"

namespace morvenda::testing {
namespace {

HANDLE EventComes = nullptr;

// A thread that has started: a thread's start takes the heap too.
HANDLE Started(LPTHREAD_START_ROUTINE body) {
  const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(CreateThread(nullptr, 0, body, started, 0, nullptr));
  return started;
}

// The system's thread of the event, running before the run takes a lock.
DWORD WINAPI SystemThread(void* started) {
  SetEvent(started);
  WaitForSingleObject(EventComes, INFINITE);
  platform::DeliverOutsideEventHere(platform::OutsideEvent::kControlC);
  return 0;
}

// An end that waits for nothing ends well within its deadline of a second;
// one that waits for a lock the run holds is ended by the watch of the end
// a second past its deadline, with its status and without its report. Past
// this limit from the event the run is ended with 99.
constexpr DWORD kEndsByItselfMs = 1500;

DWORD WINAPI TestLimit(void* started) {
  SetEvent(started);
  WaitForSingleObject(EventComes, INFINITE);
  Sleep(kEndsByItselfMs);
  TerminateProcess(GetCurrentProcess(), 99);
  return 0;
}

// The whole report: the line, and the frames of the stopped run out to the
// test program's own (the regular expressions of GoogleTest on Windows
// cannot span lines).
class WholeReport : public ::testing::MatcherInterface<const std::string&> {
 public:
  bool MatchAndExplain(const std::string& err, ::testing::MatchResultListener*) const override {
    const std::string heading =
        "morvenda: severe (200): program aborting due to control-C event\nstack trace:\n  ";
    return err.rfind(heading, 0) == 0 && err.find("morvenda_tests.exe+0x") != std::string::npos &&
           err.back() == '\n';
  }
  void DescribeTo(std::ostream* out) const override {
    *out << "the error line of control-C and a stack trace into morvenda_tests.exe";
  }
};

::testing::Matcher<const std::string&> IsWholeReport() {
  return ::testing::Matcher<const std::string&>(new WholeReport);
}

// The locks a run may hold when it is stopped: the process heap, the C
// runtime's heap (where the C++ runtime allocates) and the loader's.
void HoldProcessHeap() { HeapLock(GetProcessHeap()); }
void HoldRuntimeHeap() { HeapLock(reinterpret_cast<HANDLE>(_get_heap_handle())); }
void HoldLoaderLock() {
  using Lock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
  const auto lock = reinterpret_cast<Lock>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrLockLoaderLock")));
  ULONG state = 0;
  ULONG_PTR cookie = 0;
  if (lock == nullptr || lock(0, &state, &cookie) != 0) TerminateProcess(GetCurrentProcess(), 98);
}

struct HeldLock {
  const char* name;
  void (*hold)();
};
const HeldLock kHeldLocks[] = {{"the process heap", HoldProcessHeap},
                               {"the C runtime's heap", HoldRuntimeHeap},
                               {"the loader lock", HoldLoaderLock}};

// The run holds the lock when the event comes.
[[noreturn]] void HoldWhenTheEventComes(void (*hold)()) {
  SetUpFloatingPointAndEvents(FlushOutputForEnd);
  EventComes = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE threads[] = {Started(SystemThread), Started(TestLimit)};
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  hold();
  SetEvent(EventComes);
  for (;;) Sleep(INFINITE);
}

TEST(ConsoleEventDeathTest, EndsWithItsReportWhateverLockTheRunHolds) {
  for (const HeldLock& lock : kHeldLocks) {
    EXPECT_EXIT(HoldWhenTheEventComes(lock.hold), ::testing::ExitedWithCode(200), IsWholeReport())
        << "the run holding " << lock.name;
  }
}

// --- A second event while the end is under way ---------------------------

platform::OutsideEvent SecondEvent = platform::OutsideEvent::kControlC;

DWORD WINAPI DeliverTheSecond(void*) {
  return platform::DeliverOutsideEventHere(SecondEvent) ? 1 : 0;
}

// The flush of the first end: the second event comes now, on a thread of
// its own, and the system does with the handler's answer what it does:
// its default handler ends the process after false, and after a close, a
// logoff or a shutdown it ends the process as soon as the handler returns.
void SecondEventDuringTheEnd() {
  const HANDLE thread = CreateThread(nullptr, 0, DeliverTheSecond, nullptr, 0, nullptr);
  const bool returned = WaitForSingleObject(thread, 300) == WAIT_OBJECT_0;
  DWORD answer = 0;
  GetExitCodeThread(thread, &answer);
  const bool closes = SecondEvent == platform::OutsideEvent::kWindowClose ||
                      SecondEvent == platform::OutsideEvent::kTermination;
  if (returned && (answer == 0 || closes)) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
  // An output that takes bytes is still written to (a pipe with room).
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  CreatePipe(&readEnd, &writeEnd, nullptr, 0);
  const int pipe = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), 0);
  if (platform::WriteBytes(pipe, "taken\n", 6, true) != 6) {
    const char line[] = "a pipe with room given up after the second event\n";
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, sizeof line - 1, &put, nullptr);
    TerminateProcess(GetCurrentProcess(), 72);
  }
  FlushOutputForEnd();
}

TEST(ConsoleEventDeathTest, ASecondEventLeavesTheFirstEndItsReportAndStatus) {
  struct Second {
    platform::OutsideEvent event;
    const char* name;
  };
  for (const Second& second : {Second{platform::OutsideEvent::kControlC, "control-C"},
                               Second{platform::OutsideEvent::kControlBreak, "control-BREAK"},
                               Second{platform::OutsideEvent::kWindowClose, "window-CLOSE"},
                               Second{platform::OutsideEvent::kTermination, "shutdown"}}) {
    EXPECT_EXIT(
        {
          SecondEvent = second.event;
          SetUpFloatingPointAndEvents(SecondEventDuringTheEnd);
          platform::DeliverOutsideEvent(platform::OutsideEvent::kControlC);
        },
        ::testing::ExitedWithCode(200), IsWholeReport())
        << "a second event " << second.name;
  }
}

// The flush of the first end: it waits for a pipe that takes nothing (full,
// and nobody reads it) when a second control-C comes; that wait ends well
// before the deadline of a second, and the report still goes out.
DWORD WINAPI SecondControlC(void*) {
  Sleep(100);
  platform::DeliverOutsideEventHere(platform::OutsideEvent::kControlC);
  return 0;
}

void FullPipeGivenUpAtASecondEvent() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  CreatePipe(&readEnd, &writeEnd, nullptr, 4096);
  DWORD mode = PIPE_NOWAIT;
  SetNamedPipeHandleState(writeEnd, &mode, nullptr, nullptr);
  const char bytes[512] = {};
  for (DWORD size = sizeof bytes, put = 0; size > 0; size = put == 0 ? size / 2 : size) {
    if (!WriteFile(writeEnd, bytes, size, &put, nullptr)) break;
  }
  mode = PIPE_WAIT;
  SetNamedPipeHandleState(writeEnd, &mode, nullptr, nullptr);
  const int pipe = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), 0);
  CloseHandle(CreateThread(nullptr, 0, SecondControlC, nullptr, 0, nullptr));
  const ULONGLONG start = GetTickCount64();
  const long put = platform::WriteBytes(pipe, "x\n", 2, true);
  const ULONGLONG took = GetTickCount64() - start;
  if (put != platform::kWriteGivenUp || took > 700) {
    char line[120];
    const int length = std::snprintf(line, sizeof line, "the full pipe gave %ld after %llu ms\n",
                                     put, static_cast<unsigned long long>(took));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), 72);
  }
  FlushOutputForEnd();
}

TEST(ConsoleEventDeathTest, ASecondEventGivesUpAnOutputThatTakesNothing) {
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(FullPipeGivenUpAtASecondEvent);
        platform::DeliverOutsideEvent(platform::OutsideEvent::kControlC);
      },
      ::testing::ExitedWithCode(200), IsWholeReport());
}

// --- Where the trace starts ------------------------------------------------

std::atomic<long> Turns{0};

// The run, in a function of its own when the event stops it.
[[gnu::noinline]] void TurnUntilStopped() {
  for (;;) Turns.fetch_add(1, std::memory_order_relaxed);
}

std::uintptr_t FirstFrame = 0;
void KeepFirstFrame(const platform::StackFrame& frame) {
  if (FirstFrame == 0) FirstFrame = frame.address;
}

// The flush of the end: its trace must start in the stopped run's function.
void TraceStartsInTheStoppedFunction() {
  platform::WalkStack(0, KeepFirstFrame);
  DWORD64 base = 0;
  const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(FirstFrame, &base, nullptr);
  const auto expected = reinterpret_cast<DWORD64>(&TurnUntilStopped);
  if (function == nullptr || base + function->BeginAddress != expected) {
    char line[120];
    const int length = std::snprintf(line, sizeof line, "trace starts at %#llx, outside %#llx\n",
                                     static_cast<unsigned long long>(FirstFrame),
                                     static_cast<unsigned long long>(expected));
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &put, nullptr);
    TerminateProcess(GetCurrentProcess(), 71);
  }
  FlushOutputForEnd();
}

DWORD WINAPI EventWhileTurning(void*) {
  while (Turns.load() < 1000) Sleep(1);
  platform::DeliverOutsideEventHere(platform::OutsideEvent::kControlC);
  return 0;
}

TEST(ConsoleEventDeathTest, TheTraceStartsInTheFunctionTheEventStopped) {
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(TraceStartsInTheStoppedFunction);
        CloseHandle(CreateThread(nullptr, 0, EventWhileTurning, nullptr, 0, nullptr));
        TurnUntilStopped();
      },
      ::testing::ExitedWithCode(200), IsWholeReport());
}

// --- The run's write in flight ---------------------------------------------

// A pipe that takes nothing until its reader starts, a little after the
// event, and then takes everything: the run's write is in flight when the
// event comes, and goes out whole.
constexpr int kLines = 20000;
constexpr std::size_t kMostReceived = 2 << 20;
char Received[kMostReceived];
std::atomic<std::size_t> ReceivedLength{0};
std::atomic<bool> RunWrites{false};
std::atomic<int> LinesWritten{0};
std::atomic<std::int64_t> LastRead{0};
HANDLE SlowPipe = INVALID_HANDLE_VALUE;

std::int64_t NowMs() { return static_cast<std::int64_t>(GetTickCount64()); }

std::string LineNumber(int i) { return " line " + std::to_string(i) + " of the run's own output"; }

DWORD WINAPI ReadLate(void*) {
  ConnectNamedPipe(SlowPipe, nullptr);
  while (!RunWrites.load()) Sleep(1);
  Sleep(300);
  for (;;) {
    const std::size_t at = ReceivedLength.load();
    DWORD got = 0;
    if (at == kMostReceived ||
        !ReadFile(SlowPipe, Received + at, static_cast<DWORD>(kMostReceived - at), &got, nullptr)) {
      return 0;
    }
    ReceivedLength.store(at + got);
    LastRead.store(NowMs());
  }
}

DWORD WINAPI EventWhileTheRunWrites(void*) {
  while (!RunWrites.load()) Sleep(1);
  Sleep(100);
  platform::DeliverOutsideEventHere(platform::OutsideEvent::kControlC);
  return 0;
}

// The flush of the end, once the run is stopped: every line the run wrote
// (the last may still be in the making) once, in order, once the reader has
// taken all there is.
void EachLineOnce() {
  FlushOutputForEnd();
  while (LastRead.load() == 0 || NowMs() - LastRead.load() < 100) Sleep(10);
  const int written = LinesWritten.load();
  const std::string_view received(Received, ReceivedLength.load());
  std::string expected;
  int lines = 0;
  while (expected.size() < received.size() && lines < kLines) {
    expected += ' ';  // free form: a leading blank
    expected += LineNumber(lines++);
    expected += "\r\n";
  }
  if (received != expected || lines < written - 1) {
    char line[160];
    const int length = std::snprintf(
        line, sizeof line, "the pipe got %zu bytes, not each of the %d lines written once\n",
        received.size(), written);
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &put, nullptr);
    TerminateProcess(GetCurrentProcess(), 71);
  }
}

TEST(ConsoleEventDeathTest, TheRunsWriteInFlightGoesOutOnce) {
  EXPECT_EXIT(
      {
        const std::string name =
            "\\\\.\\pipe\\morvenda-in-flight-" + std::to_string(GetCurrentProcessId());
        SlowPipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                    4096, 4096, 0, nullptr);
        CloseHandle(CreateThread(nullptr, 0, ReadLate, nullptr, 0, nullptr));
        CloseHandle(CreateThread(nullptr, 0, EventWhileTheRunWrites, nullptr, 0, nullptr));
        SetUpFloatingPointAndEvents(EachLineOnce);
        OpenFile(7, name);
        RunWrites.store(true);
        for (int i = 0; i < kLines; ++i) {
          WriteFreeForm(7, {LineNumber(i)});
          LinesWritten.store(i + 1);
        }
        FlushOutput();
        for (;;) Sleep(INFINITE);
      },
      ::testing::ExitedWithCode(200), IsWholeReport());
}

// --- What the console shows of a path --------------------------------------

// The console gets a path's characters: the ANSI code page's bytes of it,
// and a folder's own name where the code page lacks its characters.
std::wstring ConsoleCharacters(const std::string& line) {
  wchar_t characters[512];
  const std::size_t count = platform::ConsoleCharactersOf(line, characters, std::size(characters));
  return std::wstring(characters, count);
}

TEST(ConsoleLine, ShowsAPathInTheCharactersOfTheAnsiCodePage) {
  // ü and Ü as the narrow calls of the system give them.
  for (const wchar_t* path :
       {L"C:\\hulls\\M\u00fcller\\MV07IN.TXT", L"C:\\\u00dcbung\\MV07IN.TXT"}) {
    char narrow[64];
    BOOL lacking = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, &lacking);
    ASSERT_GT(length, 1);
    ASSERT_FALSE(lacking) << "the ANSI code page " << GetACP() << " has no u umlaut";
    EXPECT_EQ(ConsoleCharacters(std::string("file ") + narrow + "\n"),
              std::wstring(L"file ") + path + L"\n");
  }
}

TEST(ConsoleLine, ShowsAFolderByItsOwnNameWhereTheCodePageLacksACharacter) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.path() / L"\u03a9mega";
  std::filesystem::create_directory(folder);
  CurrentFolder inside(folder);
  const std::string path = platform::FullPath("MV42IN.TXT");
  EXPECT_TRUE(path.find("Omega") != std::string::npos)
      << path << ": the ANSI code page " << GetACP() << " writes another character";
  EXPECT_EQ(ConsoleCharacters("file " + path + "\n"),
            L"file " + std::filesystem::absolute(folder).wstring() + L"\\MV42IN.TXT\n");
}

// --- The offsets of the trace ----------------------------------------------

// The address a module's file was linked for comes from the file: the
// loader writes where it put the module into the header it mapped.
TEST(StackTraceOffsets, CountFromTheImageBaseOfTheModulesFile) {
  ScratchDir dir;
  wchar_t own[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  std::string header(4096, '\0');
  std::ifstream(own, std::ios::binary).read(header.data(), 4096);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(header.data());
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(header.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  const std::uintptr_t elsewhere = 0x7ff612340000;
  ASSERT_NE(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)), elsewhere);
  nt->OptionalHeader.ImageBase = elsewhere;
  const std::filesystem::path copy = dir / "linked-elsewhere.exe";
  WriteFileBytes(copy, header);
  EXPECT_EQ(platform::LinkedStartOf(GetModuleHandleW(nullptr), copy.wstring().c_str()), elsewhere);
}

// --- The end against its outputs, in the real binary -----------------------

// The watch of the end waits for an end: a run that waits for its answer
// runs on however long it waits.
TEST(RunSequence, AnAnswerTwoSecondsLateStillBuildsTheHull) {
  ScratchDir dir;
  std::filesystem::copy_file(std::filesystem::path(MORVENDA_EXAMPLES_DIR) / "MV01IN.TXT",
                             dir / "MV01IN.TXT");
  ChildStreams streams;
  streams.inputStaysOpen = true;
  ChildProcess run(dir.path(), MORVENDA_BINARY, streams);
  ASSERT_TRUE(run.started()) << run.whyNotStarted();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(run.TypeInput("01\n\n"));
  const ChildEnd end = run.Wait(60);
  EXPECT_EQ(end.status, 0);
  const std::string console = ReadFileBytes(dir / ".console-out");
  EXPECT_NE(console.find("execution successful"), std::string::npos) << console;
  for (const char* file : {"MVOut_01.TXT", "ASEC_01.CSV", "Rhino_01.TXT"}) {
    EXPECT_FALSE(ReadFileBytes(dir / file).empty()) << file;
  }
}

// Standard error a full pipe that nobody reads: the fatal end gives it up
// at its deadline and ends with its status.
TEST(FatalEnd, WithStandardErrorAFullPipeEndsWithinTheDeadline) {
  ScratchDir dir;
  WriteFileBytes(dir / ".console-in", "42\n\n");
  ChildStreams streams;
  streams.errorFull = true;
  ChildProcess run(dir.path(), MORVENDA_BINARY, streams);
  ASSERT_TRUE(run.started()) << run.whyNotStarted();
  const auto start = std::chrono::steady_clock::now();
  const ChildEnd end = run.Wait(20);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.status, 24);
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace morvenda::testing
