#pragma once

// Units and files of the text-record layer: the console and the open files
// of a run, each known by its unit number; the rules of opening and cutting
// a file; the buffers every line is written through; and the fatal end of an
// I/O error. The units themselves are the layer's own (text/layer.h).
//
// Lines are written into a unit's buffer and reach the file when the buffer
// is full, before every read of the console, when the files are closed, and
// on every fatal end (an I/O error, a floating-point trap, a console event,
// a termination request). A line counts only once it is whole: a fatal end
// writes whole lines only, and a file never ends in part of a line.

#include <string_view>

namespace morvenda {

// Unit numbers: they name a file in the fatal I/O messages. The console's
// is 6; a file can have any other from 0 to kUnitLimit - 1.
inline constexpr int kConsoleUnit = 6;  // standard output; reads come from standard input
inline constexpr int kUnitLimit = 100;

// Whether a file is read or written; a FIFO is opened for that side only.
enum class FileUse { kWritten, kRead };

// Opens a file under its unit number; the name field's trailing blanks are
// not part of the name. A missing file is created empty.
void OpenFile(int unit, std::string_view nameField, FileUse use = FileUse::kWritten);
// Writes out every buffered line of the console and the files.
void FlushOutput();
// Writes out and closes every open file (the end of the run); a line that
// cannot be written, or a close that fails, ends the run with the write
// error.
void CloseAllFiles();

// Ends the process with an I/O error on a file not opened yet, named
// relative to the current folder: "severe (n): message, unit u, file path"
// with the file's full path.
[[noreturn]] void FatalIoError(int number, int unit, std::string_view name);

// The buffered lines of every unit out, for the one end of the run (after
// platform::BeginEnd), from a signal handler too.
void FlushOutputForEnd();

}  // namespace morvenda
