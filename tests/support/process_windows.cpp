// The tests' processes and system on Windows: CreateProcess with the console
// streams as inherited handles, exit codes, console control events.

#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <system_error>

#include "tests/support/process.h"

namespace morvenda::testing {
namespace {

// A process or pipe handle is kept in a long long field and converted back here.
HANDLE ProcessHandle(long long id) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(id)); }

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Only Wine exports wine_get_version from ntdll.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HANDLE OpenForChild(const std::string& path, bool writes) {
  // Inheritable, so that CreateProcess with inheritance on passes the handle to the child; the
  // sharing flags let the tests read or delete a file while the child holds it.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileA(path.c_str(), writes ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                     writes ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A pipe whose one end the child inherits; the other end stays here.
bool PipeForChild(HANDLE& childEnd, HANDLE& ownEnd, bool childReads) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return false;
  childEnd = childReads ? readEnd : writeEnd;
  ownEnd = childReads ? writeEnd : readEnd;
  // The kept end must not reach the child too, or the pipe would never see its other side closed.
  SetHandleInformation(ownEnd, HANDLE_FLAG_INHERIT, 0);
  return true;
}

void CloseIfOpen(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// A pipe for the child to write into, filled to the last byte it takes
// (written without waiting until it takes nothing more), whose read end
// stays here unread.
bool FullPipeForChild(HANDLE& childEnd, HANDLE& ownEnd) {
  if (!PipeForChild(childEnd, ownEnd, false)) return false;
  DWORD noWait = PIPE_NOWAIT;
  DWORD wait = PIPE_WAIT;
  // In nonblocking mode a write into a full pipe returns at once instead of hanging.
  bool filled = SetNamedPipeHandleState(childEnd, &noWait, nullptr, nullptr);
  const char bytes[512] = {};
  for (DWORD size = sizeof bytes; filled && size > 0;) {
    DWORD put = 0;
    if (!WriteFile(childEnd, bytes, size, &put, nullptr)) filled = false;
    // Each write that puts no byte halves the size, 512, 256, …, 1, and the size 0 that follows
    // ends the loop; a write that puts bytes keeps the size.
    if (put == 0) size /= 2;
  }
  // Back in waiting mode, the child's next write blocks on the full pipe.
  if (!filled || !SetNamedPipeHandleState(childEnd, &wait, nullptr, nullptr)) {
    CloseIfOpen(childEnd);
    CloseIfOpen(ownEnd);
    return false;
  }
  return true;
}

// Files that the tests and GoogleTest open without saying binary or text are
// binary, as every file of the program is: a captured console keeps its
// CR LF.
const bool FilesInBinaryMode = [] {
  // A namespace-scope initializer, so it is set before main and before GoogleTest opens any file.
  _fmode = _O_BINARY;
  return true;
}();

}  // namespace

void ChildProcess::TryStart(const std::filesystem::path& dir, const std::string& binary,
                            const ChildStreams& streams) {
  const auto refused = [this](const char* what) {
    // GetLastError is read at once, before other calls overwrite it.
    whyNotStarted_ = std::string(what) + " failed, error " + std::to_string(GetLastError());
  };
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE err = INVALID_HANDLE_VALUE;
  HANDLE errorPipe = INVALID_HANDLE_VALUE;
  if (streams.errorFull) {
    // A failure is only recorded: its handle stays invalid, no process is made, and the closes at
    // the end release what was opened.
    if (!FullPipeForChild(err, errorPipe)) refused("filling the standard error pipe");
  } else {
    err = OpenForChild((dir / streams.error).string(), true);
    if (err == INVALID_HANDLE_VALUE) refused("opening the standard error file");
  }
  HANDLE inputPipe = INVALID_HANDLE_VALUE;
  HANDLE outputPipe = INVALID_HANDLE_VALUE;
  if (streams.inputStaysOpen) {
    if (!PipeForChild(in, inputPipe, true)) refused("making the input pipe");
  } else {
    in = OpenForChild((dir / streams.input).string(), false);
    if (in == INVALID_HANDLE_VALUE) refused("opening the standard input file");
  }
  if (streams.outputUnread) {
    // Nobody reads the console.
    if (PipeForChild(out, outputPipe, false)) {
      // With the read end closed, the child's writes to standard output fail on a broken pipe.
      CloseIfOpen(outputPipe);
    } else {
      refused("making the output pipe");
    }
  } else {
    out = OpenForChild((dir / streams.output).string(), true);
    if (out == INVALID_HANDLE_VALUE) refused("opening the standard output file");
  }
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The quotation marks keep a path with spaces as one argument.
    std::string command = "\"" + binary + "\"";
    const std::string folder = dir.string();
    // A process group of its own, so that a console event can be sent to
    // the child alone.
    if (CreateProcessA(binary.c_str(), command.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &startup, &process)) {
      // The thread handle is never used.
      CloseHandle(process.hThread);
      started_ = true;
      whyNotStarted_.clear();
      // The process handle stays open as id_ until the destructor, for Ended, Wait and Kill.
      id_ = reinterpret_cast<intptr_t>(process.hProcess);
      inputPipe_ = reinterpret_cast<intptr_t>(inputPipe);
      // Resetting the locals keeps the closes below off the handles the object now owns.
      inputPipe = INVALID_HANDLE_VALUE;
      errorPipe_ = reinterpret_cast<intptr_t>(errorPipe);
      errorPipe = INVALID_HANDLE_VALUE;
    } else {
      refused("CreateProcess");
    }
  }
  // The child holds its own inherited copies; closing the parent's makes the child the only
  // holder, so closing inputPipe_ gives it end of file.
  CloseIfOpen(in);
  CloseIfOpen(out);
  CloseIfOpen(err);
  CloseIfOpen(inputPipe);
  CloseIfOpen(errorPipe);
}

ChildProcess::~ChildProcess() {
  if (started_ && !ended_) {
    Kill();
    Wait(60);
  }
  Release();
  // Closed only after the last wait, since every other method uses the handle.
  if (started_) CloseHandle(ProcessHandle(id_));
}

void ChildProcess::Release() {
  if (inputPipe_ != -1) CloseIfOpen(ProcessHandle(inputPipe_));
  inputPipe_ = -1;
  // The unread read end keeps the full error pipe alive, so the child blocks on its writes;
  // closing it breaks the pipe.
  if (errorPipe_ != -1) CloseIfOpen(ProcessHandle(errorPipe_));
  errorPipe_ = -1;
}

bool ChildProcess::TypeInput(const std::string& bytes) {
  DWORD put = 0;
  // A write that puts fewer bytes than given counts as a failure.
  return started_ && !ended_ && inputPipe_ != -1 &&
         WriteFile(ProcessHandle(inputPipe_), bytes.data(), static_cast<DWORD>(bytes.size()), &put,
                   nullptr) &&
         put == bytes.size();
}

std::optional<ChildEnd> ChildProcess::Ended() {
  if (!started_) return std::nullopt;
  if (!ended_) {
    // A zero timeout only checks whether the process is signalled.
    if (WaitForSingleObject(ProcessHandle(id_), 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(ProcessHandle(id_), &code);
    ended_ = true;
    // Only the exit code is known here; signal keeps its default and TerminateProcess gives 137,
    // as 128 plus SIGKILL does on POSIX.
    end_.status = static_cast<int>(code);
    Release();
  }
  return end_;
}

ChildEnd ChildProcess::Wait(double timeoutSeconds) {
  if (!started_) return ChildEnd{};
  // Seconds to milliseconds, for example 60 gives 60000.
  const DWORD limit = static_cast<DWORD>(timeoutSeconds * 1000);
  if (!ended_ && WaitForSingleObject(ProcessHandle(id_), limit) != WAIT_OBJECT_0) {
    Kill();
    // Termination is asynchronous; the wait makes sure the exit code is final before Ended reads
    // it.
    WaitForSingleObject(ProcessHandle(id_), INFINITE);
    Ended();
    end_.timedOut = true;
    return end_;
  }
  // value_or covers the case where the process had already ended before this call.
  return Ended().value_or(end_);
}

void ChildProcess::Kill() {
  if (started_ && !ended_) TerminateProcess(ProcessHandle(id_), 137);
}

bool ChildProcess::SendControlBreak(std::string& why) {
  if (!started_ || ended_) return false;
  // CREATE_NEW_PROCESS_GROUP makes the child's process id its group id, so only the child gets the
  // event.
  if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetProcessId(ProcessHandle(id_)))) return true;
  why = UnderWine() ? "Wine gives a program whose console streams are pipes no console to send "
                      "control-BREAK through"
                    : "this process has no console to send control-BREAK through (error " +
                          std::to_string(GetLastError()) + ")";
  return false;
}

std::filesystem::path MakeScratchFolder() {
  // Seeded once; mixing in the process id keeps test processes that start together apart.
  static std::mt19937_64 names{std::random_device{}() ^ GetCurrentProcessId()};
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "morvenda-%08llx",
                  static_cast<unsigned long long>(names() & 0xffffffffu));
    std::error_code error;
    // create_directory returns false with no error when the name is taken, and the loop tries
    // another; any real error gives an empty path.
    if (std::filesystem::create_directory(temp / name, error)) return temp / name;
    if (error) return {};
  }
}

void SetEnvironment(const std::string& name, const std::string& value) {
  // With an empty value "NAME=" removes the variable.
  _putenv((name + "=" + value).c_str());
}

bool PermissionsBindThisProcess(std::string& why) {
  // A read-only file binds every user of Windows; under Wine run by the
  // superuser it does not, so the test tries.
  const std::filesystem::path probe = MakeScratchFolder() / "read-only";
  bool binds = true;
  // The creating handle may write despite the read-only attribute; only the second open tests it.
  const HANDLE made = CreateFileA(probe.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_READONLY, nullptr);
  if (made != INVALID_HANDLE_VALUE) {
    CloseHandle(made);
    const HANDLE opened = CreateFileA(probe.string().c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    binds = opened == INVALID_HANDLE_VALUE;
    CloseIfOpen(opened);
    // The attribute is cleared so that remove_all can delete the probe.
    SetFileAttributesA(probe.string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::error_code ignored;
  std::filesystem::remove_all(probe.parent_path(), ignored);
  if (!binds) {
    why = UnderWine() ? "Wine run by the superuser writes to a read-only file"
                      : "this process may write to a read-only file";
  }
  return binds;
}

bool LinkTrapsAvailable() { return false; }

std::function<bool(int)> EndedAsTerminated() {
  // A process ended by a console control event exits with this code.
  return ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

}  // namespace morvenda::testing
