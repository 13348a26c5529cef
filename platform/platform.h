#pragma once

// What differs from one operating system to another, behind one small
// interface: the console's streams and names, opening, reading, writing and
// cutting files, the floating-point modes and traps, the console events, the
// stack trace and the end of the process. One source file per platform
// implements it (platform_linux.cpp, ...), with what they share of the end
// of the run in end_of_run.cpp; nothing else in the program includes a
// system header. The hooks that only the tests call are in test_hooks.h.
//
// Each function says whether a handler may call it: a signal handler
// (Linux) or the thread of a console event (Windows), which may come at any
// instruction of the run. "Safe in a handler": it may; "not in a handler":
// only in the run's own course.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morvenda::platform {

// An open file or console stream.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The console's streams. Safe in a handler.
FileHandle StandardInput();
FileHandle StandardOutput();
FileHandle StandardError();

// The names the fatal messages give the console: for reads, and for
// writes. Safe in a handler.
std::string_view ConsoleInputName();
std::string_view ConsoleOutputName();

// The full path of a name relative to the current folder; the name alone
// where the system gives no path of the current folder (removed or renamed
// during the run: the open then fails with 29, file not found). Not in a
// handler.
std::string FullPath(std::string_view name);

// Whether a case character cannot stand in a file name: the path
// separators / and \, and where the file system refuses them (Windows) also
// <>:"|?* and the control characters. Safe in a handler.
bool ForbiddenInFileName(char c);

enum class Access { kReadWrite, kReadOnly, kWriteOnly };

struct OpenedFile {
  FileHandle handle = kNoFile;
  Access access = Access::kReadWrite;
  bool regular = true;  // a regular file, not a FIFO or a device
  int error = 0;        // the I/O error number when the open failed
};

// Opens a file for the run, creating it when missing: for reading and
// writing; an existing file that refuses that for reading only, else for
// writing only. A FIFO is opened for one side only, reading when `reads`:
// its end of file must come when its writer is done. No file takes a
// descriptor of the console, even one the console has closed. Not in a
// handler.
OpenedFile OpenRunFile(const std::string& name, bool reads);
// Closes a file; false when the system reports a failure (some file
// systems report a failed write only at the close). Not in a handler.
bool CloseFile(FileHandle file);

// What a read got: `count` bytes, 0 at the end of the input; or `error`,
// the I/O error number of a failure (else 0).
struct ReadResult {
  std::size_t count = 0;
  int error = 0;
};
// Reads up to `size` bytes, waiting when none are there yet. Not in a
// handler.
ReadResult ReadBytes(FileHandle file, char* bytes, std::size_t size);
// Writes up to `size` bytes, waiting while the file cannot take them: the
// count written, -1 on a failure, or kWriteGivenUp when the end of the run
// (BeginEnd) stopped waiting for the file. With `waitFirst` (a pipe, a FIFO,
// a terminal) the wait comes before the write, with the handled signals let
// in, and on Linux the write takes what the file takes then without
// blocking, however many bytes it is given (a pipe takes up to
// WholePipeWrite() bytes whole or not at all). Safe in a signal handler.
inline constexpr long kWriteGivenUp = -2;
long WriteBytes(FileHandle file, const char* bytes, std::size_t size, bool waitFirst);
// Writes one line of a fatal end's report, with its LF, to standard error
// in one write where the system takes it whole, waiting as WriteBytes
// does. On Windows a console shows it in the characters of the ANSI code
// page, the one its paths and module names are in, whatever code page the
// console shows; redirected, the bytes go as they are. Safe in a handler.
void WriteReportLine(std::string_view line);
// The most bytes a write to a pipe puts in whole or not at all. Safe in a
// handler.
std::size_t WholePipeWrite();

// Cuts a regular file at `length` and writes on from there. Not in a
// handler.
bool CutFileAt(FileHandle file, std::int64_t length);
// Takes the last `bytes` bytes off a regular file (a line that could not be
// written whole); nothing for a FIFO or a device. Only after a failed write,
// which ends the run or gives the file up: nothing is written to the file
// after it. Safe in a signal handler.
void CutBack(FileHandle file, std::size_t bytes);

// While a buffer is written and its count kept: the handled signals held
// back, and a SIGFPE sent from outside kept for the section's end (Linux),
// or the write made known to the thread of a console event
// (Windows), so that an end of the run never writes the same bytes again.
// Sections may nest. Not in a handler.
class OutputSection {
 public:
  OutputSection();
  ~OutputSection();
  OutputSection(const OutputSection&) = delete;
  OutputSection& operator=(const OutputSection&) = delete;
};

// Starts the one end of the run, which will exit with `status`, or end as
// terminated (kAsTerminated). From here on the handled signals and
// console events wait, no write of the run's course is in flight, and the
// writes of the end wait at most about a second from now. False when an
// end is under way already: the caller is a second signal or event, and
// the first end gives up what it still waits for. Safe in a handler.
inline constexpr int kAsTerminated = -1;
bool BeginEnd(int status);
// For a fatal end of the run's course (a trap's among them) that finds
// another end under way: leaves the run to that end (Windows, where it runs
// on a thread of its own), or ends at once with `status`. Safe in a handler.
[[noreturn]] void YieldToEnd(int status);

// What ends the run from outside the program's own course, and what writes
// the buffered lines out at such an end. Each may be called in a handler,
// and must be safe there. A floating-point fault comes with the return
// address of the code that found it (the test of the flags, a maths
// function's own test), or 0 from the handler of a trap: where its stack
// trace starts (WalkStack).
struct FatalEvents {
  void (*floatingPointFault)(int number, std::uintptr_t caller);  // 65, 72 or 73
  void (*consoleEvent)(const char* event);  // "control-C", "control-BREAK", "window-CLOSE"
  void (*termination)(int signal);          // asked to end by the system (the signal, or 0)
  void (*flushOutput)();                    // the lines out, once the end has begun
};

// Flush-to-zero and denormals-are-zero, traps on invalid, divide-by-zero
// and overflow, and the handlers of the traps and events. A signal that the
// run was started with ignored (nohup, a background job) stays ignored. On
// Linux the handled signals are held back from the program's first code of
// its own until here: one that came meanwhile ends the run now. A SIGFPE
// sent from outside (no trap's) ends it as a termination request. Not in a
// handler.
void SetFloatingPointModesAndHandlers(const FatalEvents& events);
// Writes the buffered lines out for an end, through the events' flushOutput
// (nothing before the set-up). Safe in a handler.
void FlushForEnd();

// Whether the traps are on. Where the processor cannot trap (trapping is
// optional on aarch64, for one), the run tests the sticky exception flags
// instead, at the points where a faulted value would first show. Safe in a
// handler.
bool FloatingPointTrapsOn();
// The sticky exception flags of the faults that end a run.
struct FloatingPointFlags {
  bool invalid = false;
  bool divideByZero = false;
  bool overflow = false;
};
// Safe in a handler.
FloatingPointFlags RaisedFloatingPointFlags();

// A maths function of the runtime met an argument outside its domain, or a
// result beyond the doubles, that the traps would have stopped (`number`
// 65, 72 or 73): ends the run as the trap would where the library returns
// the NaN or the infinity without raising the flag (Windows); nothing where
// it raises the flag itself (glibc), since the trap or the flag check has it
// then. Nothing either before the traps are set up. Not in a handler.
void QuietMathsFault(int number);

// One frame of a stack trace: the instruction of the frame (the one a
// fault or a signal stopped, else the call into the next frame inwards),
// the module it lies in and the function, where the system knows them.
struct StackFrame {
  std::uintptr_t address = 0;
  const char* module = nullptr;     // the file of the code; nullptr outside any module
  std::uintptr_t moduleOffset = 0;  // the address as the module's file has it (addr2line's)
  const char* function = nullptr;   // the function's name as the linker has it, where known
  std::uintptr_t functionOffset = 0;
};
// The return address of the function it stands in: the stack trace of a
// fatal end that this function begins starts at its caller. The function
// must stay out of line ([[gnu::noinline]]).
#define MORVENDA_RETURN_ADDRESS() reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))

// Calls `visit` for the frames of a fatal end, innermost first, at most 64,
// and none of the end's own: with `caller` 0 (a handler) from the frame the
// fault, the signal or the console event stopped; else from the frame that
// `caller`, the return address of the fatal end, returns into. Every frame
// of the calling thread where that frame is not found. Safe in a handler:
// it reads the unwind tables and the modules' symbols where they lie,
// without allocating; on Linux the lookup of a module takes the loader's
// lock, which a run that loads nothing after its start never holds; on
// Windows the modules are those of the start, their names taken then.
void WalkStack(std::uintptr_t caller, void (*visit)(const StackFrame& frame));

// A function's name as C++ writes it (morvenda::ReadInputFile()), made in
// `room` without allocating, by the demangler of the C++ runtime where the
// program has it linked in; else, or for a name that is no C++ name or does
// not fit, the name as it stands. Safe in a handler.
std::string_view ReadableName(const char* name, std::span<char> room);

// Ends the process at once with `status`, without the runtime's exit
// handlers. Safe in a handler.
[[noreturn]] void ExitProcess(int status);
// Ends the process as the termination request (the signal, or 0 for the
// system's own) would have without a handler. Safe in a handler.
[[noreturn]] void EndAsTerminated(int signal);

}  // namespace morvenda::platform
