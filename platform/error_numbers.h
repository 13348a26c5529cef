#pragma once

// The numbers of every fatal end of the run, which are its exit status: the
// I/O errors, which the platform reports by them too, the floating-point
// faults, the want of memory and the console events.

namespace morvenda {

namespace io_error {
inline constexpr int kAccessDenied = 9;
inline constexpr int kEndOfFile = 24;
inline constexpr int kFileNotFound = 29;
inline constexpr int kOpenFailure = 30;
inline constexpr int kWriteError = 38;
inline constexpr int kBadFileName = 43;
inline constexpr int kReadOnlyFile = 47;
inline constexpr int kSyntaxError = 59;
inline constexpr int kBadLayout = 62;  // a record layout the layer cannot parse
inline constexpr int kConversionError = 64;
}  // namespace io_error

namespace fatal_error {
inline constexpr int kOutOfMemory = 41;
inline constexpr int kFloatingInvalid = 65;
inline constexpr int kFloatingOverflow = 72;
inline constexpr int kFloatingDivideByZero = 73;
inline constexpr int kConsoleEvent = 200;  // "program aborting due to %s event"
}  // namespace fatal_error

}  // namespace morvenda
