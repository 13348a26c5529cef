#pragma once

// Fatal ends of the run: the floating-point environment with its traps, and
// the console events (control-C, control-BREAK, window-CLOSE).

#include <string_view>

namespace morvenda {

// Flush-to-zero, denormals-are-zero, traps on invalid, divide-by-zero and
// overflow; installs the handlers of the traps and the console events.
void SetUpFloatingPointAndEvents();

// Writes "prefix: severity (number): message" and a stack trace to standard
// error. Used by the I/O errors and the traps.
void WriteFatalReport(std::string_view severity, int number, std::string_view message);

}  // namespace morvenda
