/*
 * Ends the run fatally on floating-point faults, console events and termination, writing the
 * report to standard error with plain writes only, so the handlers can use it.
 * SetUpFloatingPointAndEvents hands the three handlers to the platform and records whether raised
 * flags must be checked in place of traps. CheckFlagsInsteadOfTraps forces that mode, and
 * EndAtRaisedFloatingPointFlag then ends the run as the trap would have.
 */
#include "run/fatal.h"

#include "run/io_errors.h"
#include "run/platform.h"
#include "run/text_files.h"

namespace morvenda {
namespace {

constexpr char kPrefix[] = "morvenda";

// Everything below runs in signal handlers too: plain writes, no
// allocation.
void Put(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const long put =
        platform::WriteBytes(platform::StandardError(), text.data() + done, text.size() - done);
    // A failed or empty write drops the rest of the text instead of retrying.
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

void PutNumber(int number) {
  char digits[16];
  std::size_t length = sizeof digits;
  // Negating in unsigned also covers the most negative int, whose magnitude no int holds; -42
  // becomes 42, written '4','2' from the buffer's end, then '-' before them.
  unsigned value = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  do {
    digits[--length] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (number < 0) digits[--length] = '-';
  Put(std::string_view(digits + length, sizeof digits - length));
}

void OnFloatingPointFault(int number) {
  FlushOutputFromHandler();
  WriteFatalReport("error", number, FatalMessageText(number));
  platform::ExitProcess(number);
}

void OnConsoleEvent(const char* event) {
  FlushOutputFromHandler();
  // "program aborting due to %s event" with the event's name in place.
  const std::string_view text = FatalMessageText(fatal_error::kConsoleEvent);
  const std::size_t at = text.find("%s");
  char message[80];
  std::size_t length = 0;
  const auto append = [&message, &length](std::string_view part) {
    for (char c : part) {
      // Characters past 80 are dropped, so a long event name cuts the message short instead of
      // overflowing it.
      if (length < sizeof message) message[length++] = c;
    }
  };
  append(text.substr(0, at));
  append(event);
  append(text.substr(at + 2));
  WriteFatalReport("severe", fatal_error::kConsoleEvent, std::string_view(message, length));
  platform::ExitProcess(fatal_error::kConsoleEvent);
}

void OnTermination() {
  FlushOutputFromHandler();
  platform::EndAsTerminated();
}

}  // namespace

void SetUpFloatingPointAndEvents() {
  platform::SetUpFloatingPointAndEvents({OnFloatingPointFault, OnConsoleEvent, OnTermination});
  // Flags are checked only where the platform left the traps off.
  detail::FloatingPointFlagsTested() = !platform::FloatingPointTrapsOn();
}

void CheckFlagsInsteadOfTraps() {
  platform::TurnFloatingPointTrapsOff();
  detail::FloatingPointFlagsTested() = true;
}

void detail::EndAtRaisedFloatingPointFlag() {
  const int fault = platform::RaisedFloatingPointFault();
  // 0 means no flag is raised; any other value ends the run as the trap handler does, with that
  // number as exit status.
  if (fault != 0) OnFloatingPointFault(fault);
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
  platform::WriteStackTrace(platform::StandardError());
}

}  // namespace morvenda
