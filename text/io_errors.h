#pragma once

// The numbers and messages of every fatal end of the run. The I/O errors
// add ", unit U, file PATH" to their message; the floating-point faults and
// the console events stand alone.

#include <string_view>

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
inline constexpr int kFloatingInvalid = 65;
inline constexpr int kFloatingOverflow = 72;
inline constexpr int kFloatingDivideByZero = 73;
inline constexpr int kConsoleEvent = 200;  // "program aborting due to %s event"
}  // namespace fatal_error

struct FatalMessage {
  int number;
  std::string_view text;
};

inline constexpr FatalMessage kFatalMessages[] = {
    {io_error::kAccessDenied, "permission to access file denied"},
    {io_error::kEndOfFile, "end-of-file during read"},
    {io_error::kFileNotFound, "file not found"},
    {io_error::kOpenFailure, "open failure"},
    {io_error::kWriteError, "error during write"},
    {io_error::kBadFileName, "file name specification error"},
    {io_error::kReadOnlyFile, "write to READONLY file"},
    {io_error::kSyntaxError, "list-directed I/O syntax error"},
    {io_error::kBadLayout, "syntax error in record layout"},
    {io_error::kConversionError, "input conversion error"},
    {fatal_error::kFloatingInvalid, "floating invalid"},
    {fatal_error::kFloatingOverflow, "floating overflow"},
    {fatal_error::kFloatingDivideByZero, "floating divide by zero"},
    {fatal_error::kConsoleEvent, "program aborting due to %s event"},
};

constexpr std::string_view FatalMessageText(int number) {
  for (const FatalMessage& message : kFatalMessages) {
    if (message.number == number) return message.text;
  }
  return "input/output error";
}

}  // namespace morvenda
