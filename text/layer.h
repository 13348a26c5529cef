#pragma once

// What the files of the text-record layer share and no other layer sees:
// the units with their buffers, which the writers fill and the reader
// walks, and the layer's fatal ends with their report.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/text_files.h"

namespace morvenda {

// The console's input or output, or an open file.
class TextUnit {
 public:
  TextUnit(int number, platform::OpenedFile opened, std::string fullPath);
  ~TextUnit();
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;

  int number() const { return number_; }
  const std::string& fullPath() const { return fullPath_; }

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

  // Input, a line at a time. A line ends at an LF, a CR before an LF, or
  // the end of the input; a last line without LF still counts as one.
  static constexpr int kLineEnd = -1;
  // Passes over the rest of the current line and starts the next: false at
  // the end of the input.
  bool BeginLine();
  // Passes over the rest of the current line.
  void FinishLine();
  // The next character of the current line without taking it, or kLineEnd
  // at its end.
  int PeekChar() {
    if (!inLine_ || Available(1) == 0) return kLineEnd;
    const char c = window()[0];
    if (c == '\n') return kLineEnd;
    if (c == '\r' && Available(2) >= 2 && window()[1] == '\n') return kLineEnd;
    return static_cast<unsigned char>(c);
  }
  // Takes the next character of the current line; at its end takes the
  // line end and finishes the line.
  int NextChar() {
    const int c = PeekChar();
    if (c != kLineEnd) {
      Take(1);
    } else if (inLine_) {
      inLine_ = false;
      if (Available(1) > 0) Take(window()[0] == '\r' ? 2 : 1);
    }
    return c;
  }

  // Makes the unit ready for its first line: checks it may be written and
  // cuts the file after the lines read from it.
  void PrepareForWriting();

 private:
  // At least `count` (1 or 2) bytes in the window unless the input ends
  // first; returns how many there are.
  std::size_t Available(std::size_t count) {
    const std::size_t there = windowEnd_ - windowPos_;
    return there >= count ? there : Refill(count);
  }
  const char* window() const { return window_.get() + windowPos_; }
  void Take(std::size_t count) {
    windowPos_ += count;
    consumed_ += static_cast<std::int64_t>(count);
  }
  std::size_t Refill(std::size_t count);

  void MakeRoom(std::size_t count);
  // Writes [flushed, published) out, for the end or not; false after a
  // failure.
  bool WriteOut(bool forEnd);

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
  bool inLine_ = false;  // a line is begun and not yet finished
  std::int64_t consumed_ = 0;
};

// The unit a line is written to (kConsoleUnit or an open file), ready for
// writing; the unit read from.
TextUnit& OutputUnit(int unit);
TextUnit& InputUnit(int unit);

// Fatal ends of the layer: an I/O error on a unit, and any other numbered
// error with its message (a record layout that cannot be parsed). The stack
// trace starts at the caller of either.
[[noreturn]] void FatalOnUnit(int number, const TextUnit& unit);
[[noreturn]] void FatalWithMessage(int number, std::string_view message);

// Writes "prefix: severity (number): message" and the stack trace from the
// frame that `caller` returns into (0: from the frame a signal or fault
// stopped, platform::WalkStack) to standard error. Safe in a signal handler.
void WriteFatalReport(std::string_view severity, int number, std::string_view message,
                      std::uintptr_t caller);

}  // namespace morvenda
