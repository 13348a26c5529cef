// The platform on Windows (MinGW-w64): C runtime descriptors in binary mode
// over the system's handles, read and written with the system's own calls;
// the console control handler for the console events (control-C,
// control-BREAK, window-CLOSE); the SSE control register for the modes and
// traps, with a vectored exception handler; the unwind tables of the
// modules for the stack trace, with the functions named by each module's
// export table (the program exports its own functions for it) and the
// modules as they were at the start.

#include <windows.h>
// The headers after windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#include <xmmintrin.h>

#include <atomic>
#include <cfenv>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/end_of_run.h"
#include "platform/error_numbers.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"

namespace morvenda::platform {
namespace {

// The console's handles as the run's course last found them: the runtime's
// lookup of a stream the console has closed sets errno, and the runtime
// makes a thread's errno on the heap, which an end on a thread of its own
// may not wait for.
std::atomic<HANDLE> ConsoleHandles[3] = {};

// A run's file is open whenever it is written, the end's flush included;
// a console stream is looked up only in the run's course.
HANDLE Handle(FileHandle file) {
  if (file < 0 || file > 2) return reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file)));
  std::atomic<HANDLE>& console = ConsoleHandles[file];
  if (end_of_run::Current() == end_of_run::Stage::kNone) {
    console.store(reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(file))));
  }
  return console.load();
}

// The console streams in binary mode before anything is written: the
// layer writes its own CR LF, and a read takes the bytes as they come.
const bool ConsoleInBinaryMode = [] {
  for (int fd = 0; fd <= 2; ++fd) {
    // Fails only for a stream the console has closed, which takes no bytes.
    _setmode(fd, _O_BINARY);
    Handle(fd);
  }
  return true;
}();

// --- Names -------------------------------------------------------------------

// A name in the system's wide characters, the bytes taken in the ANSI code
// page as the narrow calls of the system take them; empty when they are not
// characters of it.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          wide.data(), length) != length) {
    return {};
  }
  return wide;
}

// Longer names than the file system's 255 characters are refused as a
// malformed name, as on Linux.
bool HasOverlongPart(const std::wstring& name) {
  std::size_t part = 0;
  for (wchar_t c : name) {
    part = c == L'\\' || c == L'/' ? 0 : part + 1;
    if (part > 255) return true;
  }
  return false;
}

// The name as the system's calls take it: a full path beyond the old limit
// of 260 characters in its long form, so a deep folder works as on Linux.
std::wstring SystemName(const std::wstring& name) {
  const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed < MAX_PATH) return name;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return name;
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

int OpenErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return io_error::kAccessDenied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return io_error::kFileNotFound;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return io_error::kBadFileName;
    default:
      return io_error::kOpenFailure;
  }
}

HANDLE Create(const std::wstring& name, DWORD access, DWORD disposition) {
  return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A descriptor of the runtime for an open handle, never one of the
// console's 0, 1 and 2, even when the console has closed them.
int Descriptor(HANDLE handle, Access access) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                           _O_BINARY | (access == Access::kReadOnly ? _O_RDONLY : 0));
  if (fd < 0) {
    // Given up whether or not the close succeeds: nothing was written.
    CloseHandle(handle);
    return -1;
  }
  int low[3];
  int held = 0;
  while (fd >= 0 && fd <= 2 && held < 3) {
    low[held++] = fd;
    fd = _dup(fd);
  }
  // Copies of the file, held only to be passed over: their close releases
  // the descriptor whatever it reports.
  for (int i = 0; i < held; ++i) _close(low[i]);
  return fd > 2 ? fd : -1;
}

// --- Floating point and events -------------------------------------------------

bool TrapsOn = false;
bool HandlersInstalled = false;
bool TrapHandlerInstalled = false;

// MXCSR: the exception flags (bits 0-5: invalid, denormal, divide by zero,
// overflow, underflow, inexact), their masks (bits 7-12), denormals-are-zero
// (bit 6) and flush-to-zero (bit 15).
constexpr unsigned kFlagBits = 0x3fu;
constexpr unsigned kTrapMasks = 0x0080u | 0x0200u | 0x0400u;  // invalid, divide, overflow
constexpr unsigned kZeroModes = 0x8000u | 0x0040u;

// The thread the run goes on: a console event stops it where it is, as a
// signal would, and the stack trace shows where that was.
DWORD MainThreadId = 0;
HANDLE MainThread = nullptr;
// The registers a stack trace starts from: a fault's, or the stopped run's;
// none for a trace of the calling thread. Only the thread that begins the
// end sets it; a trap notes its registers first, for the end it may begin.
std::atomic<const CONTEXT*> TraceStart{nullptr};
std::atomic<const CONTEXT*> TrapRegisters{nullptr};
CONTEXT StoppedRun;

// Beside the end's shared state: the run's own thread counts its output
// sections in Writing and notes the file of a write in flight; an end on
// the thread of a console event waits for them before it stops the run, so
// that no line goes out twice.
static_assert(std::atomic<long>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<DWORD>::is_always_lock_free);
static_assert(std::atomic<HANDLE>::is_always_lock_free);
std::atomic<long> Writing{0};
std::atomic<std::int64_t> InFlight{-1};
std::atomic<DWORD> EndThreadId{0};
std::atomic<HANDLE> EndThread{nullptr};
UINT EndExitCode = 0;

// The writes that may wait for an output: the run's, and the end's (on
// MonotonicNs since their start, 0 while none is in flight), with the file
// of the end's (2 for a line to the console). A second event asks the watch
// to break off a write that has taken nothing for kTakesNothingNs, and that
// output is given up; every other output is still written. Past the deadline
// (TimeUp) no pipe or console is waited for any more.
std::atomic<std::int64_t> RunWriteSince{0};
std::atomic<std::int64_t> EndWriteSince{0};
std::atomic<std::int64_t> EndWriteFile{-1};
std::atomic<std::int64_t> GivenUpOutput{-1};
std::atomic<std::int64_t> SecondEventAt{0};
std::atomic<bool> TimeUp{false};
constexpr std::int64_t kTakesNothingNs = 250'000'000;

bool OnRunThread() { return GetCurrentThreadId() == MainThreadId; }

// The end under way on the calling thread.
bool EndHere() {
  return end_of_run::Current() != end_of_run::Stage::kNone &&
         GetCurrentThreadId() == EndThreadId.load();
}

// An end under way on another thread than the caller's.
bool EndElsewhere() {
  return end_of_run::Current() != end_of_run::Stage::kNone &&
         GetCurrentThreadId() != EndThreadId.load();
}

// Breaks off what the end's thread waits for (a pipe, a console). Fails
// when it waits for nothing, which leaves nothing to break off.
void CancelTheEndsWait() {
  const HANDLE thread = EndThread.load();
  if (thread != nullptr) CancelSynchronousIo(thread);
}

// The run's thread, when an end on another thread is under way: it leaves
// its sections and waits to be stopped and ended.
[[noreturn]] void AwaitTheEnd() {
  Writing.store(0);
  for (;;) Sleep(INFINITE);
}

// A write that has been in flight since `since` (0: none) and has taken
// nothing for kTakesNothingNs since then and since the second event.
bool TakesNothing(std::int64_t since, std::int64_t now) {
  const std::int64_t second = SecondEventAt.load();
  if (since == 0 || second == 0) return false;
  return now - (since > second ? since : second) >= kTakesNothingNs;
}

// After a second event: the end's write, or the run's that the end waits
// for, broken off where its output takes nothing.
void BreakOffWritesThatTakeNothing() {
  const std::int64_t now = end_of_run::MonotonicNs();
  if (TakesNothing(EndWriteSince.load(), now)) {
    GivenUpOutput.store(EndWriteFile.load());
    CancelTheEndsWait();
  }
  if (TakesNothing(RunWriteSince.load(), now) && MainThread != nullptr) {
    CancelSynchronousIo(MainThread);
  }
}

// The watch of the end, started with the run and waiting for an end to
// begin: past the end's deadline, what still waits for a pipe or a console
// is given up, and an end that cannot finish is ended with its own status.
// It runs before the end stops the run, so that whatever the end then waits
// for (a lock of the heap or of the loader that the stopped run holds), the
// process ends in time.
HANDLE EndBegun = nullptr;  // none where no watch runs

DWORD WINAPI WatchTheEnd(void*) {
  WaitForSingleObject(EndBegun, INFINITE);
  for (;;) {
    const std::int64_t left = end_of_run::Deadline() - end_of_run::MonotonicNs();
    if (left <= 0) break;
    BreakOffWritesThatTakeNothing();
    Sleep(left > 10'000'000 ? 10 : static_cast<DWORD>(left / 1'000'000) + 1);
  }
  TimeUp.store(true);
  end_of_run::GiveUp();
  for (int i = 0; i < 20; ++i) {
    CancelTheEndsWait();
    Sleep(50);
  }
  TerminateProcess(GetCurrentProcess(), EndExitCode);
  return 0;
}

// Without an event or a thread for it (the system out of memory) no pipe or
// console is waited for at an end.
void StartTheWatch() {
  const HANDLE begun = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (begun == nullptr) return;
  EndBegun = begun;
  const HANDLE watch = CreateThread(nullptr, 0, WatchTheEnd, nullptr, 0, nullptr);
  if (watch != nullptr) {
    CloseHandle(watch);
  } else {
    EndBegun = nullptr;
    CloseHandle(begun);
  }
}

int FaultNumber(DWORD code, unsigned mxcsr) {
  switch (code) {
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return fatal_error::kFloatingDivideByZero;
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_INT_OVERFLOW:
      return fatal_error::kFloatingOverflow;
    case EXCEPTION_FLT_INVALID_OPERATION:
      return fatal_error::kFloatingInvalid;
    default:
      break;
  }
  // Several at once: the flags that are raised and not masked, in the
  // order Linux reports them.
  const unsigned raised = mxcsr & kFlagBits & ~(mxcsr >> 7);
  if ((raised & 0x01u) != 0) return fatal_error::kFloatingInvalid;
  if ((raised & 0x04u) != 0) return fatal_error::kFloatingDivideByZero;
  if ((raised & 0x08u) != 0) return fatal_error::kFloatingOverflow;
  return fatal_error::kFloatingInvalid;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
  const FatalEvents& events = end_of_run::Events();
  if (events.floatingPointFault == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  TrapRegisters.store(exception->ContextRecord);
  events.floatingPointFault(FaultNumber(code, exception->ContextRecord->MxCsr), 0);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The system calls this on a thread of its own. The run is stopped first,
// so that its lines stay as they are while the handler writes them out.
BOOL WINAPI OnConsoleControl(DWORD type) {
  const char* event = nullptr;
  switch (type) {
    case CTRL_C_EVENT:
      event = "control-C";
      break;
    case CTRL_BREAK_EVENT:
      event = "control-BREAK";
      break;
    case CTRL_CLOSE_EVENT:
      event = "window-CLOSE";
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // The end stops the run first (BeginEnd), so that its lines stay as they
  // are while they are written out.
  if (event != nullptr) {
    end_of_run::Events().consoleEvent(event);
  } else {
    end_of_run::Events().termination(0);
  }
  // Back here only for an event that came while an end was under way. After
  // a close, a logoff or a shutdown the system ends the process as soon as
  // this returns, before the end has written its lines and given its
  // status: this waits for the end, which has its deadline, and returns
  // only well past it.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    const std::int64_t left = end_of_run::Deadline() - end_of_run::MonotonicNs();
    Sleep(static_cast<DWORD>((left > 0 ? left / 1'000'000 : 0) + 3000));
  }
  return TRUE;
}

DWORD WINAPI DeliverOnOwnThread(void* type) {
  OnConsoleControl(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(type)));
  return 0;
}

// --- Stack trace ------------------------------------------------------------

constexpr int kMostFrames = 64;

// The function of a module that begins where the function at `address`
// begins, by the module's export table: where the module's unwind table
// has a function around `address` and the module exports one at its very
// start. Reads the module's image alone.
struct ExportedFunction {
  const char* name = nullptr;
  std::uintptr_t start = 0;
};

// The PE headers of an image (a mapped module, or the first `size` bytes
// of a module's file), or nullptr where they are not there whole.
const IMAGE_NT_HEADERS* NtHeaders(const unsigned char* image, std::size_t size) {
  if (size < sizeof(IMAGE_DOS_HEADER)) return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const LONG at = dos->e_lfanew;
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || at <= 0 ||
      static_cast<std::size_t>(at) + sizeof(IMAGE_NT_HEADERS) > size) {
    return nullptr;
  }
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + at);
  return nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
}

// A mapped module's headers, which the loader has checked whole.
const IMAGE_NT_HEADERS* MappedHeaders(const unsigned char* base) {
  return NtHeaders(base, static_cast<std::size_t>(-1));
}

ExportedFunction ExportAround(HMODULE module, std::uintptr_t address) {
  DWORD64 imageBase = 0;
  const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(address, &imageBase, nullptr);
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  if (function == nullptr || imageBase != reinterpret_cast<DWORD64>(base)) return {};
  const IMAGE_NT_HEADERS* nt = MappedHeaders(base);
  if (nt == nullptr) return {};
  const IMAGE_DATA_DIRECTORY& table =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (table.VirtualAddress == 0 || table.Size == 0) return {};
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + table.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    const WORD ordinal = ordinals[i];
    if (ordinal < exports->NumberOfFunctions && functions[ordinal] == function->BeginAddress) {
      return {reinterpret_cast<const char*>(base + names[i]),
              reinterpret_cast<std::uintptr_t>(base) + function->BeginAddress};
    }
  }
  return {};
}

// The modules of the process as they are at the start (the program loads
// none later): where each lies, the address its file was linked for and
// its file's name. A trace then asks the system nothing that could wait
// for a lock the stopped run holds (the system makes a module's name on the
// heap, for one).
struct Module {
  std::uintptr_t start;
  std::uintptr_t end;
  std::uintptr_t linkedStart;  // the PE header's ImageBase, as the file has it
  char name[MAX_PATH];
  // The name's own characters where the ANSI code page lacks some of them.
  bool renamed;
  wchar_t ownName[MAX_PATH];
};
constexpr int kMostModules = 64;
Module Modules[kMostModules];
int ModuleCount = 0;

// The image base a module's file was linked for. The loader writes the
// address it loaded the module at into the header it mapped: the file's
// own header says where addr2line finds the code. The mapped header's
// ImageBase where the file cannot be read.
std::uintptr_t LinkedStart(HMODULE module, const wchar_t* file) {
  const IMAGE_NT_HEADERS* mapped = MappedHeaders(reinterpret_cast<const unsigned char*>(module));
  std::uintptr_t linked = mapped != nullptr
                              ? static_cast<std::uintptr_t>(mapped->OptionalHeader.ImageBase)
                              : reinterpret_cast<std::uintptr_t>(module);
  const HANDLE handle =
      CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return linked;
  // The headers lie in the file's first page, as in the mapped module's.
  unsigned char header[4096];
  DWORD got = 0;
  if (ReadFile(handle, header, sizeof header, &got, nullptr)) {
    const IMAGE_NT_HEADERS* own = NtHeaders(header, got);
    if (own != nullptr && own->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR_MAGIC) {
      linked = static_cast<std::uintptr_t>(own->OptionalHeader.ImageBase);
    }
  }
  CloseHandle(handle);
  return linked;
}

void FindModules() {
  HMODULE found[kMostModules];
  DWORD bytes = 0;
  if (!EnumProcessModules(GetCurrentProcess(), found, sizeof found, &bytes)) return;
  const int count = static_cast<int>(bytes / sizeof(HMODULE));
  for (int i = 0; i < count && i < kMostModules; ++i) {
    Module& module = Modules[ModuleCount];
    wchar_t file[MAX_PATH];
    MODULEINFO info{};
    if (GetModuleInformation(GetCurrentProcess(), found[i], &info, sizeof info) == 0 ||
        GetModuleFileNameA(found[i], module.name, sizeof module.name) == 0 ||
        GetModuleFileNameW(found[i], file, MAX_PATH) == 0) {
      continue;
    }
    module.start = reinterpret_cast<std::uintptr_t>(info.lpBaseOfDll);
    module.end = module.start + info.SizeOfImage;
    module.linkedStart = LinkedStart(found[i], file);
    module.renamed = Wide(module.name) != file;
    if (module.renamed) std::wcscpy(module.ownName, file);
    ++ModuleCount;
  }
}

// Before main: every module of the program is loaded by then.
const bool ModulesFound = [] {
  FindModules();
  return true;
}();

const Module* ModuleAround(std::uintptr_t address) {
  for (int i = 0; i < ModuleCount; ++i) {
    if (address >= Modules[i].start && address < Modules[i].end) return &Modules[i];
  }
  return nullptr;
}

// The current folder where the ANSI code page lacks some of its characters
// (the narrow calls give Omega for a folder Ωmega): its narrow bytes and its
// own characters, kept when a path is made in the run's course for an end
// that may make nothing. The run writes the slot not shown.
struct RenamedFolder {
  char narrow[MAX_PATH];
  wchar_t own[MAX_PATH];
};
RenamedFolder Folders[2];
std::atomic<int> FolderShown{-1};

void KeepFolder(std::string_view narrow) {
  wchar_t own[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, own);
  if (length == 0 || length >= MAX_PATH || Wide(std::string(narrow)) == own) {
    FolderShown.store(-1);
    return;
  }
  const int shown = FolderShown.load();
  if (shown >= 0 && narrow == Folders[shown].narrow && std::wcscmp(own, Folders[shown].own) == 0) {
    return;
  }
  RenamedFolder& slot = Folders[shown == 0 ? 1 : 0];
  std::memcpy(slot.narrow, narrow.data(), narrow.size());
  slot.narrow[narrow.size()] = '\0';
  std::wcscpy(slot.own, own);
  FolderShown.store(shown == 0 ? 1 : 0);
}

// Bytes of the ANSI code page as characters, appended at `at`; false where
// they do not fit.
bool AppendCharacters(std::string_view bytes, wchar_t* characters, int room, int& at) {
  if (bytes.empty()) return true;
  if (at >= room) return false;
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         characters + at, room - at);
  at += length;
  return length > 0;
}

// What a console shows of a report line: its bytes in the ANSI code page,
// the paths and module names in it as the system names them, where the
// code page lacks some of their characters. The count, 0 where it does not
// fit. Allocates nothing and asks the system nothing.
int ConsoleCharacters(std::string_view line, wchar_t* characters, int room) {
  std::string_view narrow;
  const wchar_t* own = nullptr;
  std::size_t at = std::string_view::npos;
  const int shown = FolderShown.load();
  if (shown >= 0) {
    narrow = Folders[shown].narrow;
    own = Folders[shown].own;
    at = line.find(narrow);
  }
  for (int i = 0; i < ModuleCount && at == std::string_view::npos; ++i) {
    if (!Modules[i].renamed) continue;
    narrow = Modules[i].name;
    own = Modules[i].ownName;
    at = line.find(narrow);
  }
  int count = 0;
  if (at == std::string_view::npos) {
    return AppendCharacters(line, characters, room, count) ? count : 0;
  }
  if (!AppendCharacters(line.substr(0, at), characters, room, count)) return 0;
  const int ownLength = static_cast<int>(std::wcslen(own));
  if (ownLength > room - count) return 0;
  std::wmemcpy(characters + count, own, static_cast<std::size_t>(ownLength));
  count += ownLength;
  return AppendCharacters(line.substr(at + narrow.size()), characters, room, count) ? count : 0;
}

// The frame at `rip`: the instruction a fault or the stop interrupted
// (`stopped`), else a return address.
void VisitFrameAt(DWORD64 rip, bool stopped, void (*visit)(const StackFrame& frame)) {
  StackFrame frame;
  // A return address is the instruction after the call, and after a call
  // that never returns that may be the next function's first.
  frame.address = stopped ? rip : rip - 1;
  if (const Module* module = ModuleAround(frame.address)) {
    frame.module = module->name;
    // The address as the module was linked, which addr2line takes.
    frame.moduleOffset = frame.address - module->start + module->linkedStart;
    const ExportedFunction exported =
        ExportAround(reinterpret_cast<HMODULE>(module->start), frame.address);
    if (exported.name != nullptr) {
      frame.function = exported.name;
      frame.functionOffset = frame.address - exported.start;
    }
  }
  visit(frame);
}

// Steps from a frame to its caller's; false at the end of the stack.
bool Unwind(CONTEXT& context) {
  DWORD64 imageBase = 0;
  PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
  if (function == nullptr) {
    // A leaf function: the return address is on top of the stack.
    if (context.Rsp == 0) return false;
    context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
    context.Rsp += 8;
  } else {
    void* handlerData = nullptr;
    DWORD64 establisherFrame = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                     &establisherFrame, nullptr);
  }
  return context.Rip != 0;
}

}  // namespace

std::int64_t end_of_run::MonotonicNs() {
  return static_cast<std::int64_t>(GetTickCount64()) * 1000000;
}

FileHandle StandardInput() { return 0; }
FileHandle StandardOutput() { return 1; }
FileHandle StandardError() { return 2; }

std::string_view ConsoleInputName() { return "CONIN$"; }
std::string_view ConsoleOutputName() { return "CONOUT$"; }

std::string FullPath(std::string_view name) {
  const bool absolute =
      (name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/')) ||
      (!name.empty() && (name.front() == '\\' || name.front() == '/'));
  if (absolute) return std::string(name);
  char folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return std::string(name);
  std::string path(folder, length);
  KeepFolder(path);
  if (path.back() != '\\') path += '\\';
  path += name;
  return path;
}

OpenedFile OpenRunFile(const std::string& name, bool) {
  OpenedFile opened;
  const std::wstring wide = Wide(name);
  if (wide.empty() || wide.find(L'\0') != std::wstring::npos || HasOverlongPart(wide)) {
    opened.error = io_error::kBadFileName;
    return opened;
  }
  const std::wstring path = SystemName(wide);
  HANDLE handle = Create(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A folder in place of the file: an open failure, as on Linux.
      opened.error = io_error::kOpenFailure;
      return opened;
    }
    // An existing file that may not be both read and written: reading
    // only, or else writing only.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      handle = Create(path, GENERIC_READ, OPEN_EXISTING);
      opened.access = Access::kReadOnly;
      if (handle == INVALID_HANDLE_VALUE) {
        handle = Create(path, GENERIC_WRITE, OPEN_EXISTING);
        opened.access = Access::kWriteOnly;
      }
    }
    if (handle == INVALID_HANDLE_VALUE) SetLastError(ERROR_ACCESS_DENIED);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = OpenErrorNumber(GetLastError());
    return opened;
  }
  // A file of unknown kind ends the run: written, it would keep what an
  // older run left behind the lines of this one, uncut.
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  const DWORD failure = type == FILE_TYPE_UNKNOWN ? GetLastError() : NO_ERROR;
  if (failure != NO_ERROR) {
    opened.error = OpenErrorNumber(failure);
    CloseHandle(handle);
    return opened;
  }
  opened.regular = type == FILE_TYPE_DISK;
  const int fd = Descriptor(handle, opened.access);
  if (fd < 0) {
    opened.error = io_error::kOpenFailure;
    return opened;
  }
  opened.handle = fd;
  return opened;
}

bool CloseFile(FileHandle file) { return _close(static_cast<int>(file)) == 0; }

ReadResult ReadBytes(FileHandle file, char* bytes, std::size_t size) {
  const HANDLE handle = Handle(file);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return {0, io_error::kAccessDenied};
  const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  const bool read = ReadFile(handle, bytes, wanted, &got, nullptr);
  if (read && got > 0) return {got, 0};
  const DWORD failure = read ? ERROR_HANDLE_EOF : GetLastError();
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console read that control-C breaks off comes back empty while the
    // control handler starts on a thread of its own: time for it to begin
    // the end before this counts as the end of the input, and once it has,
    // the end's own time (its watch ends the process by its deadline).
    const std::int64_t until = end_of_run::MonotonicNs() + 500'000'000;
    while (end_of_run::Current() == end_of_run::Stage::kNone && end_of_run::MonotonicNs() < until) {
      Sleep(1);
    }
    if (EndElsewhere()) {
      for (;;) Sleep(INFINITE);
    }
  }
  if (read || failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF ||
      failure == ERROR_OPERATION_ABORTED) {
    return {0, 0};
  }
  // A file opened for writing only cannot be read.
  return {0, failure == ERROR_ACCESS_DENIED || failure == ERROR_INVALID_HANDLE
                 ? io_error::kAccessDenied
                 : io_error::kEndOfFile};
}

long WriteBytes(FileHandle file, const char* bytes, std::size_t size, bool) {
  const HANDLE handle = Handle(file);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return -1;
  const auto id = static_cast<std::int64_t>(file);
  const bool ending = end_of_run::Current() != end_of_run::Stage::kNone;
  // The run's own course, an end under way elsewhere or not (the end may
  // begin at any instruction of it).
  const bool runs = OnRunThread() && !EndHere();
  if (ending) {
    // The write the stopped run had in flight is not known to have gone
    // out or not: that file is given up rather than written twice; so is an
    // output that took nothing after a second event. Past the deadline a
    // pipe or a console is not waited for any more.
    if (!runs && (id == InFlight.load() || id == GivenUpOutput.load())) return kWriteGivenUp;
    if (TimeUp.load() && GetFileType(handle) != FILE_TYPE_DISK) return kWriteGivenUp;
  }
  // Until its output section is left, a write of the run is in flight: it
  // may have gone out before its count was kept.
  const bool ends = !runs && EndHere();
  if (runs) InFlight.store(id);
  if (ends) EndWriteFile.store(id);
  std::atomic<std::int64_t>* since = runs ? &RunWriteSince : ends ? &EndWriteSince : nullptr;
  if (since != nullptr) since->store(end_of_run::MonotonicNs() | 1);
  const DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD put = 0;
  const bool written = WriteFile(handle, bytes, wanted, &put, nullptr);
  const DWORD failure = written ? 0 : GetLastError();
  if (since != nullptr) since->store(0);
  if (runs && Writing.load() == 0) InFlight.store(-1);
  if (!written && failure == ERROR_OPERATION_ABORTED &&
      end_of_run::Current() != end_of_run::Stage::kNone) {
    return kWriteGivenUp;
  }
  if (!written || put == 0) return -1;
  return static_cast<long>(put);
}

std::size_t WholePipeWrite() { return 4096; }

void WriteReportLine(std::string_view line) {
  const HANDLE handle = Handle(StandardError());
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    // A console shows bytes in its own code page, the OEM one as a rule:
    // the paths and module names are in the ANSI code page, as the narrow
    // calls of the system give them. As characters, they show as Explorer
    // names them.
    wchar_t wide[8192];
    const int length = ConsoleCharacters(line, wide, static_cast<int>(std::size(wide)));
    if (length > 0) {
      // What the console took is not written again; a write that took
      // nothing (broken off where the console handles a control-C) is
      // tried again. Past the deadline, or where the console took nothing
      // for a while after a second event, it is not waited for any more.
      int done = 0;
      while (done < length && !TimeUp.load() && GivenUpOutput.load() != StandardError()) {
        DWORD written = 0;
        EndWriteFile.store(StandardError());
        EndWriteSince.store(end_of_run::MonotonicNs() | 1);
        const bool took = WriteConsoleW(handle, wide + done, static_cast<DWORD>(length - done),
                                        &written, nullptr);
        EndWriteSince.store(0);
        done += static_cast<int>(written);
        if (written == 0) {
          if (took) break;
          Sleep(1);
        }
      }
      return;
    }
  }
  end_of_run::WriteWhole(StandardError(), line);
}

OutputSection::OutputSection() {
  if (!OnRunThread()) return;
  Writing.fetch_add(1);
  if (EndElsewhere()) AwaitTheEnd();
}

OutputSection::~OutputSection() {
  if (!OnRunThread()) return;
  // Its write and count are done: no write of the run is in flight now.
  if (Writing.load() == 1) InFlight.store(-1);
  Writing.fetch_sub(1);
}

bool BeginEnd(int status) {
  if (!end_of_run::Begin()) {
    // A second event: the first end stops waiting for an output that takes
    // nothing (its watch breaks that write off), and writes on to the rest.
    std::int64_t none = 0;
    SecondEventAt.compare_exchange_strong(none, end_of_run::MonotonicNs() | 1);
    return false;
  }
  EndThreadId.store(GetCurrentThreadId());
  // Without a handle of its own thread (the system out of handles) the end
  // cannot be broken off in its wait; the watch still ends it.
  EndThread.store(OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId()));
  EndExitCode = status >= 0 ? static_cast<UINT>(status) : static_cast<UINT>(STATUS_CONTROL_C_EXIT);
  // The watch counts from here, before the run is stopped.
  if (EndBegun == nullptr || !SetEvent(EndBegun)) {
    TimeUp.store(true);
    end_of_run::GiveUp();
  }
  if (OnRunThread()) {
    TraceStart.store(TrapRegisters.load());
  } else {
    // The run's write in flight goes out and is counted before the run is
    // stopped; one that does not come back in time is broken off. A run
    // that cannot be stopped (no handle of its thread) stops at its next
    // output section.
    while (Writing.load() != 0 && end_of_run::MonotonicNs() < end_of_run::Deadline()) Sleep(1);
    if (Writing.load() != 0 && MainThread != nullptr) CancelSynchronousIo(MainThread);
    for (int i = 0; i < 100 && Writing.load() != 0; ++i) Sleep(1);
    if (MainThread != nullptr && SuspendThread(MainThread) != static_cast<DWORD>(-1)) {
      StoppedRun.ContextFlags = CONTEXT_FULL;
      if (GetThreadContext(MainThread, &StoppedRun)) TraceStart.store(&StoppedRun);
    }
  }
  return true;
}

void YieldToEnd(int status) {
  if (EndElsewhere()) AwaitTheEnd();
  ExitProcess(status >= 0 ? status : static_cast<int>(STATUS_CONTROL_C_EXIT));
}

bool CutFileAt(FileHandle file, std::int64_t length) {
  const HANDLE handle = Handle(file);
  LARGE_INTEGER at;
  at.QuadPart = length;
  return SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

void CutBack(FileHandle file, std::size_t bytes) {
  const HANDLE handle = Handle(file);
  if (bytes == 0 || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return;
  LARGE_INTEGER zero{};
  LARGE_INTEGER end;
  if (!SetFilePointerEx(handle, zero, &end, FILE_CURRENT)) return;
  LARGE_INTEGER cut;
  cut.QuadPart = end.QuadPart - static_cast<LONGLONG>(bytes);
  // A cut that fails leaves the part of the line: the file takes nothing
  // more either way, and the run ends with the write error.
  if (cut.QuadPart >= 0 && SetFilePointerEx(handle, cut, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
}

void SetFloatingPointModesAndHandlers(const FatalEvents& events) {
  end_of_run::KeepEvents(events);
  for (FileHandle fd = 0; fd <= 2; ++fd) Handle(fd);
  MainThreadId = GetCurrentThreadId();
  if (MainThread == nullptr) {
    MainThread = OpenThread(
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION | THREAD_TERMINATE,
        FALSE, MainThreadId);
  }
  if (!HandlersInstalled) {
    StartTheWatch();
    TrapHandlerInstalled = AddVectoredExceptionHandler(1, OnException) != nullptr;
    // Control-C ends the run even where the process was started with it
    // ignored (a new process group); fails only without a console, which
    // sends no events. The handler fails only when the system is out of
    // memory: the events then end the run as Windows ends a console
    // program.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    HandlersInstalled = true;
  }
  feclearexcept(FE_ALL_EXCEPT);
  // Without its handler (the system out of memory) a trap would end the run
  // with the system's status: the traps stay masked and the flags are
  // tested instead.
  const unsigned traps = TrapHandlerInstalled ? 0u : kTrapMasks;
  _mm_setcsr((((_mm_getcsr() | kZeroModes) & ~kTrapMasks) | traps) & ~kFlagBits);
  TrapsOn = (_mm_getcsr() & kTrapMasks) == 0;
}

bool FloatingPointTrapsOn() { return TrapsOn; }

void TurnFloatingPointTrapsOff() {
  _mm_setcsr(_mm_getcsr() | kTrapMasks);
  TrapsOn = false;
}

FloatingPointFlags RaisedFloatingPointFlags() {
  const unsigned csr = _mm_getcsr();
  return {(csr & 0x01u) != 0, (csr & 0x04u) != 0, (csr & 0x08u) != 0};
}

[[gnu::noinline]] void QuietMathsFault(int number) {
  // The runtime's maths functions test these arguments in software and
  // return the NaN or the infinity without raising the flag.
  // No flag is left to test later either: the run ends here, as the trap
  // would have ended it, the stack trace from the maths function's caller.
  const FatalEvents& events = end_of_run::Events();
  if (events.floatingPointFault != nullptr) {
    events.floatingPointFault(number, MORVENDA_RETURN_ADDRESS());
  }
}

bool ForbiddenInFileName(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || std::strchr("/\\<>:\"|?*", c) != nullptr;
}

namespace {

DWORD ControlType(OutsideEvent event) {
  switch (event) {
    case OutsideEvent::kControlC:
      return CTRL_C_EVENT;
    case OutsideEvent::kControlBreak:
      return CTRL_BREAK_EVENT;
    case OutsideEvent::kWindowClose:
      return CTRL_CLOSE_EVENT;
    case OutsideEvent::kTermination:
      return CTRL_SHUTDOWN_EVENT;
  }
  return CTRL_C_EVENT;
}

}  // namespace

void DeliverOutsideEvent(OutsideEvent event) {
  // As the system does: the handler on a thread of its own, this one
  // going on until it is stopped.
  const HANDLE thread = CreateThread(
      nullptr, 0, DeliverOnOwnThread,
      reinterpret_cast<void*>(static_cast<std::uintptr_t>(ControlType(event))), 0, nullptr);
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

bool DeliverOutsideEventHere(OutsideEvent event) {
  return OnConsoleControl(ControlType(event)) != FALSE;
}

std::size_t ConsoleCharactersOf(std::string_view line, wchar_t* characters, std::size_t room) {
  return static_cast<std::size_t>(ConsoleCharacters(line, characters, static_cast<int>(room)));
}

std::uintptr_t LinkedStartOf(const void* module, const wchar_t* file) {
  return LinkedStart(static_cast<HMODULE>(const_cast<void*>(module)), file);
}

void WalkStack(std::uintptr_t caller, void (*visit)(const StackFrame& frame)) {
  CONTEXT context;
  const CONTEXT* start = TraceStart.load();
  const bool stopped = caller == 0 && start != nullptr;
  if (stopped) {
    // The registers of the fault, or of the run the console event stopped.
    context = *start;
  } else {
    // The calling thread, from the frame that `caller` returns into where
    // it is met, else from the innermost.
    RtlCaptureContext(&context);
    CONTEXT outer = context;
    bool met = false;
    for (int frame = 0; caller != 0 && !met && frame < kMostFrames + 32 && Unwind(outer); ++frame) {
      met = outer.Rip == caller;
    }
    if (met) context = outer;
  }
  VisitFrameAt(context.Rip, stopped, visit);
  for (int frame = 1; frame < kMostFrames && Unwind(context); ++frame) {
    VisitFrameAt(context.Rip, false, visit);
  }
}

void ExitProcess(int status) {
  // At once, as _exit on Linux: no exit handlers of the runtime, which a
  // stopped run may hold the locks of.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ::ExitProcess(static_cast<UINT>(status));
}

void EndAsTerminated(int) {
  // The status of a console process that the system's default handler ends.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace morvenda::platform
