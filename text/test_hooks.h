#pragma once

// What only the tests (and the fuzz targets) call of the text-record layer:
// the formatting of records without output, an end of the layer's fatal
// errors of their own, and the run as on a processor that cannot trap.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_records.h"

namespace morvenda {

// Formatting without output, for the writers' tests: the lines of one record,
// without their line ends.
std::vector<std::string> FormatFreeForm(std::span<const std::string_view> texts);
std::vector<std::string> FormatRecord(const RecordLayout& layout,
                                      std::span<const RecordItem> items);

// The end of a fatal error of the layer. By default the report goes to
// standard error, the buffered lines to their files, every file is closed
// and the process exits with the error number. A harness that feeds the
// layer one input after another sets a handler that throws instead, to go
// on with the next input; the handler gets the number and the message, and
// the default end follows when it returns. nullptr restores the default.
using FatalEndHandler = void (*)(int number, std::string_view message);
void SetFatalEndHandler(FatalEndHandler handler);

// The run from here on as on a processor that cannot trap: the traps off
// and the flags tested.
void CheckFlagsInsteadOfTraps();

}  // namespace morvenda
