#include "text/fatal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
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
// allocation. Each line of the report is made on the stack and written at
// once, so that runs that share one standard error (a sweep's `2>>log`)
// keep their lines whole. Standard error may be a pipe or a terminal that
// has stopped: the end waits for it only so long.
class ReportLine {
 public:
  ReportLine() = default;
  ReportLine(const ReportLine&) = delete;
  ReportLine& operator=(const ReportLine&) = delete;

  void Add(std::string_view text) {
    while (!text.empty()) {
      // A line longer than the room (a path beyond any the system gives)
      // goes out in parts.
      if (length_ == sizeof bytes_) WriteOut();
      const std::size_t part = std::min(text.size(), sizeof bytes_ - length_);
      std::memcpy(bytes_ + length_, text.data(), part);
      length_ += part;
      text.remove_prefix(part);
    }
  }

  // The digits of a whole number in base 10 or 16.
  void AddDigits(std::uintptr_t value, unsigned base) {
    char digits[24];
    std::size_t length = sizeof digits;
    do {
      digits[--length] = "0123456789abcdef"[value % base];
      value /= base;
    } while (value != 0);
    Add(std::string_view(digits + length, sizeof digits - length));
  }

  void AddNumber(int number) {
    if (number < 0) Add("-");
    AddDigits(number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number), 10);
  }

  void AddHex(std::uintptr_t value) {
    Add("0x");
    AddDigits(value, 16);
  }

  // The line with its LF, in one write.
  void End() {
    Add("\n");
    WriteOut();
  }

 private:
  void WriteOut() {
    platform::WriteReportLine(std::string_view(bytes_, length_));
    length_ = 0;
  }

  // Room for the longest line as a rule: a message with a path of the
  // system's longest, or a frame's name (at most 1024) with its module's.
  char bytes_[8192];
  std::size_t length_ = 0;
};

// One line of the stack trace, the function as C++ writes it where the
// module names it, and where the code lies as addr2line takes it:
//   morvenda::ReadInputFile()+0x61a in /usr/bin/morvenda+0x1aada
//   /usr/bin/morvenda+0x2b0f8
//   0x7f3c17cf3050                      (outside any module)
void PutFrame(const platform::StackFrame& frame) {
  ReportLine line;
  line.Add("  ");
  if (frame.function != nullptr) {
    char room[1024];
    line.Add(platform::ReadableName(frame.function, room));
    line.Add("+");
    line.AddHex(frame.functionOffset);
    line.Add(" in ");
  }
  if (frame.module != nullptr) {
    line.Add(frame.module);
    line.Add("+");
    line.AddHex(frame.moduleOffset);
  } else {
    line.AddHex(frame.address);
  }
  line.End();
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

// An allocation the system refuses, once the run is under way: the lines
// made so far out and the report, as a trap's end, without allocating. The
// trace starts in the allocator that called it.
[[gnu::noinline]] void EndAtOutOfMemory() {
  if (!platform::BeginEnd(fatal_error::kOutOfMemory)) {
    platform::YieldToEnd(fatal_error::kOutOfMemory);
  }
  platform::FlushForEnd();
  WriteFatalReport("severe", fatal_error::kOutOfMemory, FatalMessageText(fatal_error::kOutOfMemory),
                   MORVENDA_RETURN_ADDRESS());
  platform::ExitProcess(fatal_error::kOutOfMemory);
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
  std::set_new_handler(EndAtOutOfMemory);
  platform::TestFloatingPointFlags(platform::FloatingPointTrapsOn() ? nullptr
                                                                    : EndAtFloatingPointFault);
}

void CheckFlagsInsteadOfTraps() {
  platform::TurnFloatingPointTrapsOff();
  platform::TestFloatingPointFlags(EndAtFloatingPointFault);
}

void WriteFatalReport(std::string_view severity, int number, std::string_view message,
                      std::uintptr_t caller) {
  {
    ReportLine line;
    line.Add(kPrefix);
    line.Add(": ");
    line.Add(severity);
    line.Add(" (");
    line.AddNumber(number);
    line.Add("): ");
    line.Add(message);
    line.End();
  }
  platform::WriteReportLine("stack trace:\n");
  platform::WalkStack(caller, PutFrame);
}

}  // namespace morvenda
