#include "run/fatal.h"

#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace morvenda {
namespace {

constexpr char kPrefix[] = "morvenda";

// Everything below runs in signal handlers too: plain write(2), no
// allocation.
void Put(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(2, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

void PutNumber(int number) {
  char digits[16];
  int length = 0;
  unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) digits[length++] = '-';
  char text[16];
  for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
  Put(std::string_view(text, static_cast<std::size_t>(length)));
}

void OnFloatingPointTrap(int, siginfo_t* info, void*) {
  int number = 65;
  const char* message = "floating invalid";
  switch (info->si_code) {
    case FPE_FLTOVF:
    case FPE_INTOVF:
      number = 72;
      message = "floating overflow";
      break;
    case FPE_FLTDIV:
    case FPE_INTDIV:
      number = 73;
      message = "floating divide by zero";
      break;
    default:
      break;
  }
  WriteFatalReport("error", number, message);
  // Every line written so far is already in its file (one write per line).
  _exit(number);
}

void OnConsoleEvent(int signal) {
  const char* event = signal == SIGINT    ? "control-C"
                      : signal == SIGQUIT ? "control-BREAK"
                                          : "window-CLOSE";
  char message[64] = "program aborting due to ";
  std::strcat(message, event);
  std::strcat(message, " event");
  WriteFatalReport("severe", kConsoleEventError, message);
  _exit(kConsoleEventError);
}

void Install(int signal, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void InstallPlain(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void SetUpFloatingPointAndEvents() {
  // The first backtrace loads its unwinder; do it now, not in a handler.
  void* frames[4];
  backtrace(frames, 4);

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
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);

  Install(SIGFPE, OnFloatingPointTrap);
  InstallPlain(SIGINT, OnConsoleEvent);
  InstallPlain(SIGQUIT, OnConsoleEvent);
  InstallPlain(SIGHUP, OnConsoleEvent);
  // A console whose reader has gone is a write error of the run (38), not
  // a signal that ends it without a word.
  InstallPlain(SIGPIPE, SIG_IGN);
  // A file size limit is a write error of the run (38), as a full disk.
  InstallPlain(SIGXFSZ, SIG_IGN);
}

void WriteFatalReport(std::string_view severity, int number, std::string_view message) {
  Put(kPrefix);
  Put(": ");
  Put(severity);
  Put(" (");
  PutNumber(number);
  Put("): ");
  Put(message);
  Put("\n");
  Put("stack trace:\n");
  void* frames[64];
  const int depth = backtrace(frames, 64);
  backtrace_symbols_fd(frames, depth, 2);
}

}  // namespace morvenda
