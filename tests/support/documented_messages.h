#pragma once

// The documented I/O errors and floating-point faults and their messages,
// as the checkers of the randomized runs and of the fuzz targets expect
// them. Kept apart from the program's own table on purpose: a wrong message
// there must not pass.

namespace morvenda::testing {

// The message of each documented I/O error, before its unit and file.
inline const char* DocumentedIoMessage(int number) {
  switch (number) {
    case 9:
      return "permission to access file denied";
    case 24:
      return "end-of-file during read";
    case 29:
      return "file not found";
    case 30:
      return "open failure";
    case 38:
      return "error during write";
    case 43:
      return "file name specification error";
    case 47:
      return "write to READONLY file";
    case 59:
      return "list-directed I/O syntax error";
    case 64:
      return "input conversion error";
    default:
      return nullptr;
  }
}

// The message of each floating-point fault that ends a run.
inline const char* DocumentedFaultMessage(int number) {
  switch (number) {
    case 65:
      return "floating invalid";
    case 72:
      return "floating overflow";
    case 73:
      return "floating divide by zero";
    default:
      return nullptr;
  }
}

}  // namespace morvenda::testing
