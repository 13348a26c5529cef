// The platform on Linux (glibc): file descriptors, signals for the traps and
// the console events (SIGINT control-C, SIGQUIT control-BREAK, SIGHUP
// window-CLOSE), and the unwinder of the statically linked libgcc for the
// stack trace, with the functions named by the dynamic symbols of each
// module (the program exports its own, and none of the runtime's).

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/end_of_run.h"
#include "platform/error_numbers.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace morvenda::platform {
namespace {

int Fd(FileHandle file) { return static_cast<int>(file); }

// The signals that end the run through its handlers: the console events,
// and the requests to end that a process meets (kill, a timer, a CPU
// limit).
constexpr int kConsoleSignals[] = {SIGINT, SIGQUIT, SIGHUP};
constexpr int kEndSignals[] = {SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

template <typename Action>
void ForEachHandledSignal(Action action) {
  for (int signal : kConsoleSignals) action(signal);
  for (int signal : kEndSignals) action(signal);
}

sigset_t HandledSignals() {
  sigset_t handled;
  sigemptyset(&handled);
  ForEachHandledSignal([&handled](int signal) { sigaddset(&handled, signal); });
  return handled;
}

// Waits until the descriptor can take bytes (or reports a failure, which
// the write then meets), with the handled signals let in: there the run
// holds no write in flight. False when an end stops waiting; past its
// deadline an output that takes bytes at once is still written.
bool AwaitWritable(int fd) {
  for (;;) {
    timespec timeout{};
    const timespec* limit = nullptr;
    if (end_of_run::Current() != end_of_run::Stage::kNone) {
      const std::int64_t left = end_of_run::NsLeft();
      timeout.tv_sec = static_cast<time_t>(left / 1000000000);
      timeout.tv_nsec = static_cast<long>(left % 1000000000);
      limit = &timeout;
    }
    sigset_t letIn;
    // Cannot fail: a query of the mask alone.
    (void)sigprocmask(SIG_BLOCK, nullptr, &letIn);
    ForEachHandledSignal([&letIn](int signal) { sigdelset(&letIn, signal); });
    pollfd wanted{fd, POLLOUT, 0};
    const int ready = ppoll(&wanted, 1, limit, &letIn);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    if (ready == 0) return false;
  }
}

// A call of the system, made again for as long as a signal interrupts it.
template <typename Call>
auto Uninterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Waits until the descriptor is ready (or reports a failure, which the
// next call meets); false when the wait itself fails (no memory left for
// it).
bool AwaitDescriptor(int fd, short events) {
  pollfd wanted{fd, events, 0};
  return Uninterrupted([&wanted] { return poll(&wanted, 1, -1); }) >= 0;
}

int OpenErrorNumber(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return io_error::kAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return io_error::kFileNotFound;
    case ENAMETOOLONG:
    case EINVAL:
      return io_error::kBadFileName;
    default:
      return io_error::kOpenFailure;
  }
}

// The signal mask before the outermost output section, and how deep the
// sections are. Only the run's own course enters and leaves them; the
// handled signals wait meanwhile, and so does a SIGFPE sent from outside,
// which the handler holds for the section's end.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
sigset_t MaskBeforeSections;
std::atomic<int> SectionDepth{0};
std::atomic<bool> OutsideFpeHeld{false};

// The handled signals held back from the first code of the program's own
// (a constructor before every other of the program) until the set-up has
// installed their handlers: one that comes meanwhile, a control-C at the
// start, then ends the run as it would later. The loader's time before
// that is the system's: there such a signal ends the process by itself.
sigset_t MaskAtStart;
bool HeldAtStart = false;

[[gnu::constructor(101)]] void HoldHandledSignalsAtStart() {
  const sigset_t handled = HandledSignals();
  HeldAtStart = sigprocmask(SIG_BLOCK, &handled, &MaskAtStart) == 0;
}

void ReleaseSignalsHeldAtStart() {
  if (!HeldAtStart) return;
  HeldAtStart = false;
  // Cannot fail: the mask as it was.
  (void)sigprocmask(SIG_SETMASK, &MaskAtStart, nullptr);
}

bool& TrapsOn() {
  static bool on = false;
  return on;
}

void OnFloatingPointTrap(int signal, siginfo_t* info, void*) {
  // A SIGFPE sent by another process (kill, sigqueue) or raised comes with
  // no arithmetic of the run's: a request to end as the others are.
  if (info->si_code <= 0) {
    if (SectionDepth.load() > 0 && end_of_run::Current() == end_of_run::Stage::kNone) {
      OutsideFpeHeld.store(true);
    } else {
      end_of_run::Events().termination(signal);
    }
    return;
  }
  int number = fatal_error::kFloatingInvalid;
  switch (info->si_code) {
    case FPE_FLTOVF:
    case FPE_INTOVF:
      number = fatal_error::kFloatingOverflow;
      break;
    case FPE_FLTDIV:
    case FPE_INTDIV:
      number = fatal_error::kFloatingDivideByZero;
      break;
    default:
      break;
  }
  end_of_run::Events().floatingPointFault(number, 0);
}

void OnConsoleSignal(int signal) {
  end_of_run::Events().consoleEvent(signal == SIGINT    ? "control-C"
                                    : signal == SIGQUIT ? "control-BREAK"
                                                        : "window-CLOSE");
}

void OnTerminationSignal(int signal) { end_of_run::Events().termination(signal); }

// Every handler runs with the handled signals held back: a second one waits
// until the first end lets it in, where it only asks that end to stop
// waiting.
void Install(int signal, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  action.sa_mask = HandledSignals();
  // Cannot fail: a signal that may be caught, with a handler and a mask.
  (void)sigaction(signal, &action, nullptr);
}

void InstallPlain(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();
  // Cannot fail: a signal that may be caught or ignored, with a mask.
  (void)sigaction(signal, &action, nullptr);
}

// A run started with the signal ignored (nohup, a background job of a
// shell without job control) keeps it ignored.
void InstallUnlessIgnored(int signal, void (*handler)(int)) {
  struct sigaction inherited {};
  if (sigaction(signal, nullptr, &inherited) == 0 && (inherited.sa_flags & SA_SIGINFO) == 0 &&
      inherited.sa_handler == SIG_IGN) {
    return;
  }
  InstallPlain(signal, handler);
}

// --- Stack trace ------------------------------------------------------------

constexpr int kMostFrames = 64;

// A frame as the unwinder finds it: its address, and whether a signal
// stopped it there (the address is then the instruction itself, else the
// return address of a call).
struct UnwoundFrame {
  std::uintptr_t address;
  bool stopped;
};

// The frames of the calling thread, the trace's own among them.
struct UnwoundStack {
  UnwoundFrame frames[kMostFrames + 32];
  int count;
};

_Unwind_Reason_Code KeepFrame(_Unwind_Context* context, void* argument) {
  UnwoundStack& stack = *static_cast<UnwoundStack*>(argument);
  int stopped = 0;
  const std::uintptr_t address = _Unwind_GetIPInfo(context, &stopped);
  if (address == 0 || stack.count == static_cast<int>(std::size(stack.frames))) {
    return _URC_END_OF_STACK;
  }
  stack.frames[stack.count++] = {address, stopped != 0};
  return _URC_NO_REASON;
}

// The first frame of the trace: the one a signal stopped (caller 0), or the
// one that `caller` returns into; the innermost where there is none.
int FirstFrame(const UnwoundStack& stack, std::uintptr_t caller) {
  for (int i = 0; i < stack.count; ++i) {
    const UnwoundFrame& frame = stack.frames[i];
    if (caller == 0 ? frame.stopped : !frame.stopped && frame.address == caller) return i;
  }
  return 0;
}

// The program's own file, for its frames where the system names the
// program as it was started and it was started without a name (an empty
// argv[0], as some launchers do): read at the first such frame, in a
// handler too (readlink is safe there).
const char* ProgramFile() {
  static char path[PATH_MAX] = "morvenda";  // where /proc is not mounted
  static bool read = false;
  if (!read) {
    read = true;
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) path[length] = '\0';
  }
  return path;
}

void VisitFrame(const UnwoundFrame& unwound, void (*visit)(const StackFrame& frame)) {
  StackFrame frame;
  // A return address is the instruction after the call, and after a call
  // that never returns that may be the next function's first.
  frame.address = unwound.stopped ? unwound.address : unwound.address - 1;
  Dl_info info{};
  link_map* module = nullptr;
  if (dladdr1(reinterpret_cast<void*>(frame.address), &info, reinterpret_cast<void**>(&module),
              RTLD_DL_LINKMAP) != 0) {
    // Only the program has no name of its own in the loader's list.
    frame.module =
        info.dli_fname != nullptr && info.dli_fname[0] != '\0' ? info.dli_fname : ProgramFile();
    // The module's load bias: the address as its file has it, for a
    // position-independent module and for one at a fixed address alike.
    frame.moduleOffset =
        frame.address -
        (module != nullptr ? module->l_addr : reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    if (info.dli_sname != nullptr) {
      frame.function = info.dli_sname;
      frame.functionOffset = frame.address - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    }
  }
  visit(frame);
}

}  // namespace

std::int64_t end_of_run::MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

FileHandle StandardInput() { return 0; }
FileHandle StandardOutput() { return 1; }
FileHandle StandardError() { return 2; }

std::string_view ConsoleInputName() { return "/dev/stdin"; }
std::string_view ConsoleOutputName() { return "/dev/stdout"; }

std::string FullPath(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return std::string(name);
  std::string path(cwd);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

OpenedFile OpenRunFile(const std::string& name, bool reads) {
  OpenedFile opened;
  if (name.empty() || name.find('\0') != std::string::npos) {
    opened.error = io_error::kBadFileName;
    return opened;
  }
  const char* path = name.c_str();
  const auto openAs = [path](int flags) {
    return Uninterrupted([path, flags] { return open(path, flags | O_CLOEXEC, 0666); });
  };
  int fd = -1;
  struct stat existing;
  const bool found = Uninterrupted([&] { return stat(path, &existing); }) == 0;
  if (!found && errno != ENOENT) {
    // The open would fail alike, or the file system cannot say whether the
    // file is a FIFO.
    opened.error = OpenErrorNumber(errno);
    return opened;
  }
  if (found && S_ISFIFO(existing.st_mode)) {
    // Opened for reading and writing, a FIFO would be a writer of its own
    // and its end of file would never come: one side only, each waiting
    // for the other.
    opened.access = reads ? Access::kReadOnly : Access::kWriteOnly;
    fd = openAs(reads ? O_RDONLY : O_WRONLY);
  } else {
    fd = openAs(O_RDWR | O_CREAT);
  }
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // An existing file that may not be both read and written: reading only,
    // or else writing only.
    const int refused = errno;
    if (Uninterrupted([&] { return stat(path, &existing); }) == 0) {
      fd = openAs(O_RDONLY);
      opened.access = Access::kReadOnly;
      if (fd < 0) {
        fd = openAs(O_WRONLY);
        opened.access = Access::kWriteOnly;
      }
    }
    if (fd < 0) errno = refused;
  }
  if (fd < 0) {
    opened.error = OpenErrorNumber(errno);
    return opened;
  }
  if (fd <= 2) {
    // Descriptors 0, 1 and 2 are the console's even when it has closed
    // them: a file there would take the console's lines and error reports.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (moved < 0) {
      opened.error = io_error::kOpenFailure;
      return opened;
    }
    fd = moved;
  }
  // A file of unknown kind ends the run: written, it would keep what an
  // older run left behind the lines of this one, uncut.
  struct stat status;
  if (Uninterrupted([&] { return fstat(fd, &status); }) != 0) {
    opened.error = OpenErrorNumber(errno);
    close(fd);
    return opened;
  }
  opened.regular = S_ISREG(status.st_mode);
  opened.handle = fd;
  return opened;
}

bool CloseFile(FileHandle file) {
  // Linux releases the descriptor even when a signal interrupts the close.
  return close(Fd(file)) == 0 || errno == EINTR;
}

ReadResult ReadBytes(FileHandle file, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = read(Fd(file), bytes, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno == EINTR) continue;
    // A console set non-blocking: no answer yet is no end of the input. A
    // wait that fails is a failed read.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && AwaitDescriptor(Fd(file), POLLIN)) continue;
    // A file opened for writing only, or a closed console, cannot be read.
    return {0, errno == EBADF ? io_error::kAccessDenied : io_error::kEndOfFile};
  }
}

namespace {

// A write that takes what the output takes now and never blocks, for a
// pipe, a FIFO, a terminal or a socket: a blocking write of more than the
// room that the wait saw (a pipe's one free page, a terminal's any room)
// would wait with the handled signals held back, past every deadline.
// The descriptor's own open file description is shared (with the shell, a
// sweep's other runs): its flags stay as they are, and the write goes
// through a description of its own for the same pipe, FIFO or terminal,
// opened non-blocking. A socket takes MSG_DONTWAIT instead. Where neither
// is possible (no /proc), a pipe or FIFO gets at most a page a write,
// which the wait has room for.
class WriteWithoutBlocking {
 public:
  // With `own` false the write goes to the descriptor as it is (a file, or
  // a console that was set non-blocking).
  WriteWithoutBlocking(int fd, bool own) : fd_(fd) {
    if (!own) return;
    struct stat status;
    if (Uninterrupted([&] { return fstat(fd, &status); }) != 0) return;
    if (S_ISSOCK(status.st_mode)) {
      socket_ = true;
      return;
    }
    if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) return;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) return;
    char path[32] = "/proc/self/fd/";
    std::size_t length = sizeof "/proc/self/fd/" - 1;
    char digits[12];
    std::size_t count = 0;
    for (unsigned value = static_cast<unsigned>(fd); count == 0 || value != 0; value /= 10) {
      digits[count++] = static_cast<char>('0' + value % 10);
    }
    while (count > 0) path[length++] = digits[--count];
    path[length] = '\0';
    own_ =
        Uninterrupted([&path] { return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (own_ < 0) most_ = PIPE_BUF;
  }
  ~WriteWithoutBlocking() {
    if (own_ >= 0) close(own_);
  }
  WriteWithoutBlocking(const WriteWithoutBlocking&) = delete;
  WriteWithoutBlocking& operator=(const WriteWithoutBlocking&) = delete;

  ssize_t Write(const char* bytes, std::size_t size) const {
    if (socket_) {
      const ssize_t sent = send(fd_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent >= 0 || errno != ENOTSOCK) return sent;
    }
    return write(own_ >= 0 ? own_ : fd_, bytes, size < most_ ? size : most_);
  }

 private:
  int fd_;
  int own_ = -1;
  bool socket_ = false;
  std::size_t most_ = static_cast<std::size_t>(-1);
};

}  // namespace

long WriteBytes(FileHandle file, const char* bytes, std::size_t size, bool waitFirst) {
  const WriteWithoutBlocking output(Fd(file), waitFirst);
  for (;;) {
    if (waitFirst && !AwaitWritable(Fd(file))) return kWriteGivenUp;
    const ssize_t put = output.Write(bytes, size);
    if (put > 0) return static_cast<long>(put);
    if (put < 0 && errno == EINTR) {
      if (end_of_run::Current() == end_of_run::Stage::kGivingUp) return kWriteGivenUp;
      continue;
    }
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // After the wait: less room than the bytes need, or taken by another
      // writer since; the next wait. Else a console set non-blocking: no
      // room yet is no failure.
      if (!waitFirst && !AwaitWritable(Fd(file))) return kWriteGivenUp;
      continue;
    }
    return -1;
  }
}

std::size_t WholePipeWrite() { return PIPE_BUF; }

void WriteReportLine(std::string_view line) { end_of_run::WriteWhole(StandardError(), line); }

OutputSection::OutputSection() {
  const sigset_t handled = HandledSignals();
  sigset_t before;
  // Cannot fail: a valid change of the mask.
  (void)sigprocmask(SIG_BLOCK, &handled, &before);
  if (SectionDepth.fetch_add(1) == 0) MaskBeforeSections = before;
}

OutputSection::~OutputSection() {
  if (SectionDepth.fetch_sub(1) != 1) return;
  // Cannot fail: the mask as it was.
  (void)sigprocmask(SIG_SETMASK, &MaskBeforeSections, nullptr);
  // A SIGFPE sent meanwhile, which no mask may hold back (a trap's must
  // come through): its end now, with the write counted.
  if (OutsideFpeHeld.exchange(false)) raise(SIGFPE);
}

bool BeginEnd(int) {
  const sigset_t handled = HandledSignals();
  // Cannot fail: a valid change of the mask.
  (void)sigprocmask(SIG_BLOCK, &handled, nullptr);
  return end_of_run::Begin();
}

void YieldToEnd(int status) { _exit(status >= 0 ? status : 128 + SIGTERM); }

bool CutFileAt(FileHandle file, std::int64_t length) {
  const off_t at = static_cast<off_t>(length);
  return lseek(Fd(file), at, SEEK_SET) >= 0 &&
         Uninterrupted([file, at] { return ftruncate(Fd(file), at); }) == 0;
}

void CutBack(FileHandle file, std::size_t bytes) {
  struct stat status;
  if (bytes == 0 || Uninterrupted([&] { return fstat(Fd(file), &status); }) != 0 ||
      !S_ISREG(status.st_mode)) {
    return;
  }
  const off_t end = lseek(Fd(file), 0, SEEK_CUR);
  const off_t cut = end - static_cast<off_t>(bytes);
  if (end >= 0 && cut >= 0 &&
      Uninterrupted([file, cut] { return ftruncate(Fd(file), cut); }) == 0) {
    // Cannot fail: a regular file, a position within it.
    (void)lseek(Fd(file), cut, SEEK_SET);
  }
}

void SetFloatingPointModesAndHandlers(const FatalEvents& events) {
  end_of_run::KeepEvents(events);
#if defined(__x86_64__) || defined(__i386__)
  // MXCSR: flush-to-zero (bit 15) and denormals-are-zero (bit 6).
  _mm_setcsr(_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
  // FPCR.FZ: denormal operands and results are taken as zero.
  unsigned long fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= 1ul << 24;
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
  feclearexcept(FE_ALL_EXCEPT);
  constexpr int kTrapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  TrapsOn() = feenableexcept(kTrapped) != -1 && (fegetexcept() & kTrapped) == kTrapped;

  // The unwinder sets itself up at its first walk (a one-time set-up of
  // libgcc's, under a lock): a walk of one frame here, so that no handler
  // is the first.
  _Unwind_Backtrace([](_Unwind_Context*, void*) { return _URC_END_OF_STACK; }, nullptr);

  // The traps are the run's own: always handled.
  Install(SIGFPE, OnFloatingPointTrap);
  for (int signal : kConsoleSignals) InstallUnlessIgnored(signal, OnConsoleSignal);
  for (int signal : kEndSignals) InstallUnlessIgnored(signal, OnTerminationSignal);
  // A console whose reader has gone is a write error of the run (38), not
  // a signal that ends it without a word; so is a file size limit.
  InstallPlain(SIGPIPE, SIG_IGN);
  InstallPlain(SIGXFSZ, SIG_IGN);
  // A signal that came before this is handled now.
  ReleaseSignalsHeldAtStart();
}

bool FloatingPointTrapsOn() { return TrapsOn(); }

void ReleaseSignalsAtStart() { ReleaseSignalsHeldAtStart(); }

void TurnFloatingPointTrapsOff() {
  fedisableexcept(FE_ALL_EXCEPT);
  TrapsOn() = false;
}

FloatingPointFlags RaisedFloatingPointFlags() {
#if defined(__x86_64__)
  // The program's doubles are SSE arithmetic, whose flags are in MXCSR:
  // cheaper than fetestexcept, which reads the x87 unit's too.
  const unsigned csr = _mm_getcsr();
  return {(csr & 0x01u) != 0, (csr & 0x04u) != 0, (csr & 0x08u) != 0};
#else
  const int raised = fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return {(raised & FE_INVALID) != 0, (raised & FE_DIVBYZERO) != 0, (raised & FE_OVERFLOW) != 0};
#endif
}

void QuietMathsFault(int) {}

bool ForbiddenInFileName(char c) { return c == '/' || c == '\\'; }

void DeliverOutsideEvent(OutsideEvent event) {
  switch (event) {
    case OutsideEvent::kControlC:
      raise(SIGINT);
      break;
    case OutsideEvent::kControlBreak:
      raise(SIGQUIT);
      break;
    case OutsideEvent::kWindowClose:
      raise(SIGHUP);
      break;
    case OutsideEvent::kTermination:
      raise(SIGTERM);
      break;
  }
}

void WalkStack(std::uintptr_t caller, void (*visit)(const StackFrame& frame)) {
  UnwoundStack stack;
  stack.count = 0;
  _Unwind_Backtrace(KeepFrame, &stack);
  const int first = FirstFrame(stack, caller);
  const int last = first + kMostFrames < stack.count ? first + kMostFrames : stack.count;
  for (int i = first; i < last; ++i) VisitFrame(stack.frames[i], visit);
}

void ExitProcess(int status) { _exit(status); }

void EndAsTerminated(int signal) {
  if (signal == 0) signal = SIGTERM;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // Neither can fail: a signal of the run's, back to its default action,
  // and let in.
  (void)sigaction(signal, &fallback, nullptr);
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, signal);
  (void)sigprocmask(SIG_UNBLOCK, &terminate, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace morvenda::platform
