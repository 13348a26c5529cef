#pragma once

// Units and files of the text-record layer: the console and the open files
// of a run, each known by its unit number; the rules of opening and cutting
// a file; the buffers every line is written through; and the fatal end of an
// I/O error.
//
// Lines are written into a unit's buffer and reach the file when the buffer
// is full, before every read of the console, when the files are closed, and
// on every fatal end (an I/O error, a floating-point trap, a console event,
// a termination request). A line counts only once it is whole: a fatal end
// writes whole lines only, and a file never ends in part of a line.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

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

// The end of a fatal error of the layer. By default the report goes to
// standard error, the buffered lines to their files, every file is closed
// and the process exits with the error number. A harness that feeds the
// layer one input after another sets a handler that throws instead, to go
// on with the next input; the handler gets the number and the message, and
// the default end follows when it returns. nullptr restores the default.
using FatalEndHandler = void (*)(int number, std::string_view message);
void SetFatalEndHandler(FatalEndHandler handler);

// Ends the process with an I/O error on a file not opened yet, named
// relative to the current folder: "severe (n): message, unit u, file path"
// with the file's full path.
[[noreturn]] void FatalIoError(int number, int unit, std::string_view name);

// --- For the layer's own files: the writers and the reader ---------------------

// The console's input or output, or an open file.
class TextUnit {
 public:
  TextUnit(int number, platform::OpenedFile opened, std::string fullPath);
  ~TextUnit();
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;

  int number() const { return number_; }
  const std::string& fullPath() const { return fullPath_; }
  platform::FileHandle handle() const { return handle_; }

  // Output. Room for `count` more characters of the line being formatted;
  // EndLine ends it with CR LF and makes it one that a flush writes.
  char* Room(std::size_t count) {
    if (capacity_ - end_ < count + 2) MakeRoom(count);
    char* at = data_.load(std::memory_order_relaxed) + end_;
    end_ += count;
    return at;
  }
  void EndLine() {
    if (capacity_ - end_ < 2) MakeRoom(0);
    char* data = data_.load(std::memory_order_relaxed);
    data[end_] = '\r';
    data[end_ + 1] = '\n';
    end_ += 2;
    std::atomic_signal_fence(std::memory_order_release);
    published_.store(end_, std::memory_order_relaxed);
  }
  // Writes out the whole lines; a failure ends the run with the write error.
  void Flush();
  // The same without an error end, for the one end of the run (after
  // platform::BeginEnd), which a signal handler may begin at any point of
  // the run: what the run wrote before is never written again.
  void FlushForEnd();
  // Closes the file; false when the system reports a failure.
  bool Close();

  // Input. At least `count` (1 or 2) bytes in the window unless the input
  // ends first; returns how many there are.
  std::size_t Available(std::size_t count) {
    const std::size_t there = windowEnd_ - windowPos_;
    return there >= count ? there : Refill(count);
  }
  const char* window() const { return window_.get() + windowPos_; }
  void Take(std::size_t count) {
    windowPos_ += count;
    consumed_ += static_cast<std::int64_t>(count);
  }
  bool inLine = false;  // a line is begun and not yet finished

  // Makes the unit ready for its first line: checks it may be written and
  // cuts the file after the lines read from it.
  void PrepareForWriting();

 private:
  void MakeRoom(std::size_t count);
  // Writes [flushed, published) out, for the end or not; false after a
  // failure.
  bool WriteOut(bool forEnd);
  std::size_t Refill(std::size_t count);

  int number_;
  platform::FileHandle handle_;
  platform::Access access_;
  bool regular_;
  bool ownsHandle_;
  std::string fullPath_;
  bool closed_ = false;
  bool written_ = false;  // the first line has cut the file
  bool failed_ = false;   // a write failed: nothing more goes out

  // Output buffer: [0, flushed) is in the file, [flushed, published) whole
  // lines waiting, [published, end) the line being formatted.
  std::atomic<char*> data_{nullptr};
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t end_ = 0;
  std::atomic<std::size_t> published_{0};
  std::atomic<std::size_t> flushed_{0};

  // Input window: bytes read from the file, [windowPos, windowEnd) not yet
  // taken; consumed counts the bytes taken from the file.
  std::unique_ptr<char[]> window_;
  std::size_t windowPos_ = 0;
  std::size_t windowEnd_ = 0;
  bool atEnd_ = false;
  std::int64_t consumed_ = 0;
};

// The unit a line is written to (kConsoleUnit or an open file), ready for
// writing; the unit read from.
TextUnit& OutputUnit(int unit);
TextUnit& InputUnit(int unit);

// Fatal ends of the layer: an I/O error on a unit, and any other numbered
// error with its message (a record layout that cannot be parsed).
[[noreturn]] void FatalOnUnit(int number, const TextUnit& unit);
[[noreturn]] void FatalWithMessage(int number, std::string_view message);

// The buffered lines of every unit out, for the one end of the run (after
// platform::BeginEnd), from a signal handler too.
void FlushOutputForEnd();

}  // namespace morvenda
