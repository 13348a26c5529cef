// A library the tests preload into the binary (LD_PRELOAD) to make, at a
// chosen moment, what an outside event or a file system would:
//   MORVENDA_SHIM_RAISE="k:signal,..."  raises the signal once the k-th
//       write (to any descriptor but standard error) has returned, before
//       the program sees its count: the moment a signal handler would write
//       the same bytes again if the program had not counted them yet;
//   MORVENDA_SHIM_RAISE_IN_INIT=signal  raises it while the first static
//       object of the C++ runtime's guarded initialisation is being built
//       (reached only where the runtime is a shared library);
//   MORVENDA_SHIM_RAISE_AT_SET_UP=signal  raises it at the program's first
//       sigaction, the set-up of its handlers, before any is installed;
//   MORVENDA_SHIM_FAIL_CLOSE=name  a close of the file `name` closes it and
//       reports EIO, as a network file system or a quota does;
//   MORVENDA_SHIM_FAIL_FSTAT=name  an fstat of the file `name` reports EIO,
//       as a network or FUSE file system can;
//   MORVENDA_SHIM_INTERRUPT_OPEN=name  the first open of the file `name`
//       reports EINTR, as a signal that comes during an open of a slow file
//       system makes it;
//   MORVENDA_SHIM_FAIL_POLL=1  every poll, the wait of a read, reports
//       ENOMEM, as the system does when it has no memory left for the wait;
//   MORVENDA_SHIM_MARK_ERROR_WRITES=1  every write to standard error is
//       followed by a byte 0x01 there, so that a test sees how the report
//       was cut into writes;
//   MORVENDA_SHIM_SHORT_ERROR_WRITES=n  each write to standard error takes
//       at most n of its bytes, as a pipe or a terminal with little room
//       does;
//   MORVENDA_SHIM_NO_ALLOCATION=1  from the arrival of a signal the program
//       handles (the shim puts itself before each handler the program
//       installs), or else the first write to standard error (the report of
//       a fatal end), an allocation ends the run at once with status 99 and
//       a line that says so: where the end runs in a signal handler, it must
//       not allocate, in its flush of the lines neither;
//   MORVENDA_SHIM_FAIL_ALLOCATION=n  once the first write has returned (the
//       run's banner is out), the n-th allocation and every later one fail
//       as they do where the system has no memory left;
//   MORVENDA_SHIM_FAIL_LARGE_ALLOCATION=bytes  from the start, every
//       allocation of at least that many bytes fails so (the run's records,
//       its one large block).
// The allocations are watched only where no sanitizer's runtime owns the
// allocator.
// Nothing here takes a lock or allocates: it runs inside signal handlers too.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using CloseFunction = int (*)(int);
using GuardFunction = int (*)(std::int64_t*);
using FstatFunction = int (*)(int, struct stat*);
using OpenFunction = int (*)(const char*, int, ...);
using PollFunction = int (*)(struct pollfd*, nfds_t, int);
using SigactionFunction = int (*)(int, const struct sigaction*, struct sigaction*);

WriteFunction realWrite = nullptr;
CloseFunction realClose = nullptr;
GuardFunction realGuard = nullptr;
FstatFunction realFstat = nullptr;
OpenFunction realOpen = nullptr;
PollFunction realPoll = nullptr;
SigactionFunction realSigaction = nullptr;

std::atomic<int> writes{0};
std::atomic<bool> raisedInInit{false};
std::atomic<bool> raisedAtSetUp{false};
std::atomic<bool> interruptedOpen{false};
std::atomic<bool> reportBegun{false};
std::atomic<bool> runUnderWay{false};
std::atomic<long> allocationsUnderWay{0};

// The program's own actions of the signals whose arrival the shim notes.
constexpr int kSignalLimit = 65;
struct sigaction ProgramActions[kSignalLimit];

void NoteArrival(int signal, siginfo_t* info, void* context) {
  reportBegun.store(true);
  const struct sigaction& own = ProgramActions[signal];
  if ((own.sa_flags & SA_SIGINFO) != 0) {
    own.sa_sigaction(signal, info, context);
  } else {
    own.sa_handler(signal);
  }
}

// The first n bytes of `size`, n from MORVENDA_SHIM_SHORT_ERROR_WRITES.
size_t ShortErrorWrite(size_t size) {
  const char* most = std::getenv("MORVENDA_SHIM_SHORT_ERROR_WRITES");
  if (most == nullptr) return size;
  const size_t limit = static_cast<size_t>(std::strtoul(most, nullptr, 10));
  return limit > 0 && limit < size ? limit : size;
}

// The signal planned for the `count`-th write, or 0.
int SignalAtWrite(int count) {
  const char* plan = std::getenv("MORVENDA_SHIM_RAISE");
  if (plan == nullptr) return 0;
  while (*plan != '\0') {
    char* end = nullptr;
    const long at = std::strtol(plan, &end, 10);
    if (end == plan || *end != ':') return 0;
    plan = end + 1;
    const long signal = std::strtol(plan, &end, 10);
    if (end == plan) return 0;
    if (at == count) return static_cast<int>(signal);
    plan = *end == ',' ? end + 1 : end;
  }
  return 0;
}

// Whether `path`'s last part is `name`.
bool EndsInName(const char* path, const char* name) {
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

// Whether descriptor `fd` is the file named `name` (its path's last part).
bool IsFileNamed(int fd, const char* name) {
  char link[32] = "/proc/self/fd/";
  std::size_t length = std::strlen(link);
  char digits[12];
  std::size_t count = 0;
  for (unsigned value = static_cast<unsigned>(fd); count == 0 || value != 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  while (count > 0) link[length++] = digits[--count];
  link[length] = '\0';
  char path[4096];
  const ssize_t size = readlink(link, path, sizeof path - 1);
  if (size <= 0) return false;
  path[size] = '\0';
  return EndsInName(path, name);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  if (realWrite == nullptr) realWrite = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (fd == 2) reportBegun.store(true);
  const ssize_t put = realWrite(fd, bytes, fd == 2 ? ShortErrorWrite(size) : size);
  runUnderWay.store(true);
  if (fd == 2 && std::getenv("MORVENDA_SHIM_MARK_ERROR_WRITES") != nullptr) realWrite(2, "\x01", 1);
  if (fd != 2) {
    const int signal = SignalAtWrite(++writes);
    if (signal != 0) raise(signal);
  }
  return put;
}

extern "C" int close(int fd) {
  if (realClose == nullptr) realClose = reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "close"));
  const char* name = std::getenv("MORVENDA_SHIM_FAIL_CLOSE");
  const bool fail = name != nullptr && fd > 2 && IsFileNamed(fd, name);
  const int result = realClose(fd);
  if (fail && result == 0) {
    errno = EIO;
    return -1;
  }
  return result;
}

extern "C" int fstat(int fd, struct stat* status) noexcept {
  if (realFstat == nullptr) realFstat = reinterpret_cast<FstatFunction>(dlsym(RTLD_NEXT, "fstat"));
  const char* name = std::getenv("MORVENDA_SHIM_FAIL_FSTAT");
  if (name != nullptr && fd > 2 && IsFileNamed(fd, name)) {
    errno = EIO;
    return -1;
  }
  return realFstat(fd, status);
}

extern "C" int open(const char* path, int flags, ...) {
  if (realOpen == nullptr) realOpen = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  const char* name = std::getenv("MORVENDA_SHIM_INTERRUPT_OPEN");
  if (name != nullptr && EndsInName(path, name) && !interruptedOpen.exchange(true)) {
    errno = EINTR;
    return -1;
  }
  return realOpen(path, flags, mode);
}

extern "C" int poll(struct pollfd* descriptors, nfds_t count, int timeout) {
  if (realPoll == nullptr) realPoll = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
  if (std::getenv("MORVENDA_SHIM_FAIL_POLL") != nullptr) {
    errno = ENOMEM;
    return -1;
  }
  return realPoll(descriptors, count, timeout);
}

extern "C" int sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
  if (realSigaction == nullptr) {
    realSigaction = reinterpret_cast<SigactionFunction>(dlsym(RTLD_NEXT, "sigaction"));
  }
  const char* early = std::getenv("MORVENDA_SHIM_RAISE_AT_SET_UP");
  if (early != nullptr && !raisedAtSetUp.exchange(true)) raise(std::atoi(early));
  const bool watched = action != nullptr && signal > 0 && signal < kSignalLimit &&
                       std::getenv("MORVENDA_SHIM_NO_ALLOCATION") != nullptr &&
                       ((action->sa_flags & SA_SIGINFO) != 0 ||
                        (action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN));
  struct sigaction before {};
  int result = 0;
  if (watched) {
    ProgramActions[signal] = *action;
    struct sigaction noted = *action;
    noted.sa_flags |= SA_SIGINFO;
    noted.sa_sigaction = NoteArrival;
    result = realSigaction(signal, &noted, &before);
  } else {
    result = realSigaction(signal, action, &before);
  }
  // The program sees its own action, not the shim's.
  if (result == 0 && old != nullptr) {
    *old = (before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction == NoteArrival
               ? ProgramActions[signal]
               : before;
  }
  return result;
}

extern "C" int __cxa_guard_acquire(std::int64_t* guard) {
  if (realGuard == nullptr) {
    realGuard = reinterpret_cast<GuardFunction>(dlsym(RTLD_NEXT, "__cxa_guard_acquire"));
  }
  const int building = realGuard(guard);
  const char* signal = std::getenv("MORVENDA_SHIM_RAISE_IN_INIT");
  if (building != 0 && signal != nullptr && !raisedInInit.exchange(true)) {
    raise(std::atoi(signal));
  }
  return building;
}

// The allocator, watched while a fatal report is written: glibc's own
// beneath (its free takes what these return).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define MORVENDA_SHIM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MORVENDA_SHIM_SANITIZED 1
#endif
#ifndef MORVENDA_SHIM_SANITIZED
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace {

void RefuseInReport() {
  if (!reportBegun.load() || std::getenv("MORVENDA_SHIM_NO_ALLOCATION") == nullptr) return;
  static const char kLine[] = "\nshim: an allocation while the fatal report is written\n";
  if (realWrite != nullptr) realWrite(2, kLine, sizeof kLine - 1);
  _exit(99);
}

// Whether this allocation is one the system refuses.
bool Refused(size_t size) {
  if (const char* large = std::getenv("MORVENDA_SHIM_FAIL_LARGE_ALLOCATION");
      large != nullptr && size >= static_cast<size_t>(std::atol(large))) {
    errno = ENOMEM;
    return true;
  }
  if (!runUnderWay.load()) return false;
  const char* first = std::getenv("MORVENDA_SHIM_FAIL_ALLOCATION");
  if (first == nullptr || ++allocationsUnderWay < std::atol(first)) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" void* malloc(size_t size) {
  RefuseInReport();
  if (Refused(size)) return nullptr;
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  RefuseInReport();
  if (Refused(count * size)) return nullptr;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
  RefuseInReport();
  if (Refused(size)) return nullptr;
  return __libc_realloc(block, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size) {
  RefuseInReport();
  if (Refused(size)) return nullptr;
  return __libc_memalign(alignment, size);
}
#endif
