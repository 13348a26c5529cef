#include "text/fatal.h"

#include <cstdint>
#include <string_view>

#include "platform/floating_point_check.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "text/fatal_messages.h"
#include "text/layer.h"
#include "text/test_hooks.h"

namespace morvenda {
namespace {

constexpr char kPrefix[] = "morvenda";

// Everything below runs in signal handlers too: plain writes, no
// allocation. Standard error may be a pipe or a terminal that has stopped:
// the end waits for it only so long.
void Put(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const long put = platform::WriteBytes(platform::StandardError(), text.data() + done,
                                          text.size() - done, true);
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// The digits of a whole number in base 10 or 16.
void PutDigits(std::uintptr_t value, unsigned base) {
  char digits[24];
  std::size_t length = sizeof digits;
  do {
    digits[--length] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  Put(std::string_view(digits + length, sizeof digits - length));
}

void PutNumber(int number) {
  if (number < 0) Put("-");
  PutDigits(number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number), 10);
}

void PutHex(std::uintptr_t value) {
  Put("0x");
  PutDigits(value, 16);
}

// One line of the stack trace, the function as C++ writes it where the
// module names it, and where the code lies as addr2line takes it:
//   morvenda::ReadInputFile()+0x61a in /usr/bin/morvenda+0x1aada
//   /usr/bin/morvenda+0x2b0f8
//   0x7f3c17cf3050                      (outside any module)
void PutFrame(const platform::StackFrame& frame) {
  Put("  ");
  if (frame.function != nullptr) {
    char room[1024];
    Put(platform::ReadableName(frame.function, room));
    Put("+");
    PutHex(frame.functionOffset);
    Put(" in ");
  }
  if (frame.module != nullptr) {
    Put(frame.module);
    Put("+");
    PutHex(frame.moduleOffset);
  } else {
    PutHex(frame.address);
  }
  Put("\n");
}

// The run's ends, which the platform's handlers call (a trap's with caller
// 0), and the test of the flags.
[[noreturn]] void EndAtFloatingPointFault(int number, std::uintptr_t caller) {
  if (!platform::BeginEnd(number)) platform::YieldToEnd(number);
  platform::FlushForEnd();
  WriteFatalReport("error", number, FatalMessageText(number), caller);
  platform::ExitProcess(number);
}

// A second event while the first one's end is under way only asks that end
// to stop waiting for an output that takes no more.
void EndAtConsoleEvent(const char* event) {
  if (!platform::BeginEnd(fatal_error::kConsoleEvent)) return;
  platform::FlushForEnd();
  // "program aborting due to %s event" with the event's name in place.
  const std::string_view text = FatalMessageText(fatal_error::kConsoleEvent);
  const std::size_t at = text.find("%s");
  char message[80];
  std::size_t length = 0;
  const auto append = [&message, &length](std::string_view part) {
    for (char c : part) {
      if (length < sizeof message) message[length++] = c;
    }
  };
  append(text.substr(0, at));
  append(event);
  append(text.substr(at + 2));
  WriteFatalReport("severe", fatal_error::kConsoleEvent, std::string_view(message, length), 0);
  platform::ExitProcess(fatal_error::kConsoleEvent);
}

void EndAtTermination(int signal) {
  if (!platform::BeginEnd(platform::kAsTerminated)) return;
  platform::FlushForEnd();
  platform::EndAsTerminated(signal);
}

}  // namespace

void SetUpFloatingPointAndEvents(void (*flushOutput)()) {
  platform::SetFloatingPointModesAndHandlers(
      {EndAtFloatingPointFault, EndAtConsoleEvent, EndAtTermination, flushOutput});
  platform::TestFloatingPointFlags(platform::FloatingPointTrapsOn() ? nullptr
                                                                    : EndAtFloatingPointFault);
}

void CheckFlagsInsteadOfTraps() {
  platform::TurnFloatingPointTrapsOff();
  platform::TestFloatingPointFlags(EndAtFloatingPointFault);
}

void WriteFatalReport(std::string_view severity, int number, std::string_view message,
                      std::uintptr_t caller) {
  Put(kPrefix);
  Put(": ");
  Put(severity);
  Put(" (");
  PutNumber(number);
  Put("): ");
  Put(message);
  Put("\n");
  Put("stack trace:\n");
  platform::WalkStack(caller, PutFrame);
}

}  // namespace morvenda
