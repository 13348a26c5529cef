#pragma once

// The messages of every fatal end of the run, by number. The I/O errors
// add ", unit U, file PATH" to their message; the floating-point faults, the
// want of memory and the console events stand alone.

#include <string_view>

#include "platform/error_numbers.h"

namespace morvenda {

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
    {fatal_error::kOutOfMemory, "insufficient virtual memory"},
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
