#include "text/text_files.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/fatal_messages.h"
#include "text/layer.h"
#include "text/test_hooks.h"

namespace morvenda {
namespace {

// A few tens of KiB: a run makes a handful of writes per file.
constexpr std::size_t kBufferSize = 32768;
constexpr std::size_t kReadChunk = 65536;

// The open files by unit number. A signal handler walks them too, so a
// unit is whole before it is put in and taken out before it goes.
std::array<std::atomic<TextUnit*>, kUnitLimit>& Units() {
  static std::array<std::atomic<TextUnit*>, kUnitLimit> units{};
  return units;
}

// The console's output unit for the end of the run: null until the unit is
// whole, so that a signal that comes while the first console line sets it
// up finds nothing to write rather than a unit half built.
std::atomic<TextUnit*>& ConsoleForEnd() {
  static std::atomic<TextUnit*> console{nullptr};
  return console;
}

TextUnit& ConsoleOutput() {
  static TextUnit console(
      kConsoleUnit,
      platform::OpenedFile{platform::StandardOutput(), platform::Access::kWriteOnly, false, 0},
      std::string(platform::ConsoleOutputName()));
  if (ConsoleForEnd().load(std::memory_order_relaxed) == nullptr) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ConsoleForEnd().store(&console, std::memory_order_relaxed);
  }
  return console;
}

TextUnit& ConsoleInput() {
  static TextUnit console(
      kConsoleUnit,
      platform::OpenedFile{platform::StandardInput(), platform::Access::kReadOnly, false, 0},
      std::string(platform::ConsoleInputName()));
  return console;
}

FatalEndHandler& FatalEnd() {
  static FatalEndHandler handler = nullptr;
  return handler;
}

// Every open unit and the console, for a flush or the close.
template <typename Action>
void ForEachOutput(Action action) {
  if (TextUnit* console = ConsoleForEnd().load(std::memory_order_relaxed)) action(*console);
  for (std::atomic<TextUnit*>& slot : Units()) {
    if (TextUnit* unit = slot.load(std::memory_order_relaxed)) action(*unit);
  }
}

// The unit number of the file the last line went to, -1 for none.
int& LastFileWritten() {
  static int last = -1;
  return last;
}

// Takes a unit out of its slot and closes it.
void Discard(std::atomic<TextUnit*>& slot) {
  TextUnit* unit = slot.exchange(nullptr);
  if (unit != nullptr && unit->number() == LastFileWritten()) LastFileWritten() = -1;
  delete unit;
}

void CloseQuietly() {
  FlushOutputForEnd();
  for (std::atomic<TextUnit*>& slot : Units()) Discard(slot);
}

// The part of `count` bytes at `bytes` that a write to a pipe, a FIFO or a
// terminal takes: whole lines that a pipe takes whole or not at all, so
// that a reader that stops leaves whole lines behind.
std::size_t WholeLinesForPipe(const char* bytes, std::size_t count) {
  const std::size_t most = platform::WholePipeWrite();
  if (count <= most) return count;
  for (std::size_t end = most; end > 0; --end) {
    if (bytes[end - 1] == '\n') return end;
  }
  return most;  // a line longer than that goes in parts
}

// The one end of a fatal error of the layer, whose stack trace starts at
// the frame that `caller` returns into.
[[noreturn]] void EndWithReport(int number, std::string_view message, std::uintptr_t caller) {
  if (FatalEnd() != nullptr) FatalEnd()(number, message);
  if (!platform::BeginEnd(number)) platform::YieldToEnd(number);
  // The console's lines first, so that the report follows them on screen.
  if (TextUnit* console = ConsoleForEnd().load(std::memory_order_relaxed)) console->FlushForEnd();
  WriteFatalReport("severe", number, message, caller);
  CloseQuietly();
  platform::ExitProcess(number);
}

[[noreturn]] void FatalWithPath(int number, int unit, std::string_view path,
                                std::uintptr_t caller) {
  std::string message(FatalMessageText(number));
  message += ", unit ";
  message += std::to_string(unit);
  message += ", file ";
  message += path;
  EndWithReport(number, message, caller);
}

TextUnit* FindUnit(int unit) {
  if (unit < 0 || unit >= kUnitLimit) return nullptr;
  return Units()[static_cast<std::size_t>(unit)].load(std::memory_order_relaxed);
}

[[gnu::noinline]] TextUnit& FileUnit(int unit) {
  TextUnit* found = FindUnit(unit);
  if (found == nullptr) {
    FatalWithPath(io_error::kOpenFailure, unit, "(unit not open)", MORVENDA_RETURN_ADDRESS());
  }
  return *found;
}

}  // namespace

TextUnit::TextUnit(int number, platform::OpenedFile opened, std::string fullPath)
    : number_(number),
      handle_(opened.handle),
      access_(opened.access),
      regular_(opened.regular),
      ownsHandle_(number != kConsoleUnit),
      fullPath_(std::move(fullPath)) {}

TextUnit::~TextUnit() { Close(); }

bool TextUnit::Close() {
  if (!ownsHandle_ || closed_) return true;
  closed_ = true;
  return platform::CloseFile(handle_);
}

void TextUnit::PrepareForWriting() {
  if (written_) return;
  if (access_ == platform::Access::kReadOnly) FatalOnUnit(io_error::kReadOnlyFile, *this);
  if (ownsHandle_) {
    // The first line written becomes the last line of the file: what was
    // read of it stays, the rest goes (a FIFO or a device keeps no lines).
    FinishLine();
    if (regular_ && !platform::CutFileAt(handle_, consumed_)) {
      FatalOnUnit(io_error::kWriteError, *this);
    }
  }
  written_ = true;
}

void TextUnit::MakeRoom(std::size_t count) {
  Flush();
  const std::size_t partial = end_;  // the line being formatted, now at the front
  if (capacity_ - partial >= count + 2) return;
  // A first line, or one longer than the buffer: a larger one. Nothing in
  // it waits for a flush now, so a handler finds nothing to write in either.
  const std::size_t size =
      std::max(capacity_ == 0 ? kBufferSize : 2 * capacity_, partial + count + 2);
  std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(size);
  if (partial > 0) std::memcpy(larger.get(), storage_.get(), partial);
  data_.store(larger.get(), std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  storage_ = std::move(larger);
  capacity_ = size;
}

bool TextUnit::WriteOut(bool forEnd) {
  char* data = data_.load(std::memory_order_relaxed);
  const std::size_t published = published_.load(std::memory_order_relaxed);
  std::size_t flushed = flushed_.load(std::memory_order_relaxed);
  if (failed_) return false;
  while (flushed < published) {
    const std::size_t count =
        regular_ ? published - flushed : WholeLinesForPipe(data + flushed, published - flushed);
    const long put = platform::WriteBytes(handle_, data + flushed, count, !regular_);
    if (put == platform::kWriteGivenUp) {
      // The end of the run stopped waiting for a file that takes no more.
      failed_ = true;
      return false;
    }
    if (put < 0) {
      // The file keeps its whole lines only: the bytes of the last line
      // that went out in part are taken back.
      std::size_t lineStart = flushed;
      while (lineStart > 0 && data[lineStart - 1] != '\n') --lineStart;
      platform::CutBack(handle_, flushed - lineStart);
      failed_ = true;
      if (!forEnd) {
        published_.store(0, std::memory_order_relaxed);
        flushed_.store(0, std::memory_order_relaxed);
        end_ = 0;
      }
      return false;
    }
    flushed += static_cast<std::size_t>(put);
    flushed_.store(flushed, std::memory_order_relaxed);
  }
  return true;
}

void TextUnit::Flush() {
  // No signal between a write and its count: an end that comes then would
  // write the same bytes again.
  platform::OutputSection section;
  if (!WriteOut(false)) FatalOnUnit(io_error::kWriteError, *this);
  const std::size_t published = published_.load(std::memory_order_relaxed);
  if (published == 0) return;
  // The line being formatted moves to the front. Until published and
  // flushed are both 0 again they stay equal or flushed is the larger: a
  // handler in between finds nothing to write.
  char* data = data_.load(std::memory_order_relaxed);
  const std::size_t partial = end_ - published;
  if (partial > 0) std::memmove(data, data + published, partial);
  published_.store(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  flushed_.store(0, std::memory_order_relaxed);
  end_ = partial;
}

void TextUnit::FlushForEnd() { WriteOut(true); }

void TextUnit::FinishLine() {
  while (inLine_) {
    const std::size_t left = Available(1);
    if (left == 0) {
      inLine_ = false;
      return;
    }
    const void* lf = std::memchr(window(), '\n', left);
    if (lf == nullptr) {
      Take(left);
      continue;
    }
    Take(static_cast<std::size_t>(static_cast<const char*>(lf) - window()) + 1);
    inLine_ = false;
  }
}

bool TextUnit::BeginLine() {
  FinishLine();
  if (Available(1) == 0) return false;
  inLine_ = true;
  return true;
}

std::size_t TextUnit::Refill(std::size_t count) {
  while (windowEnd_ - windowPos_ < count && !atEnd_) {
    if (!window_) window_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
    // What is left of the window moves to its front, the read goes after it.
    const std::size_t kept = windowEnd_ - windowPos_;
    std::memmove(window_.get(), window_.get() + windowPos_, kept);
    windowPos_ = 0;
    windowEnd_ = kept;
    const platform::ReadResult read =
        platform::ReadBytes(handle_, window_.get() + kept, kReadChunk - kept);
    if (read.error != 0) FatalOnUnit(read.error, *this);
    if (read.count == 0) atEnd_ = true;
    windowEnd_ += read.count;
  }
  return windowEnd_ - windowPos_;
}

TextUnit& OutputUnit(int unit) {
  if (unit == kConsoleUnit) {
    TextUnit& console = ConsoleOutput();
    console.PrepareForWriting();
    return console;
  }
  TextUnit& file = FileUnit(unit);
  file.PrepareForWriting();
  // A file is written out when the run goes on to the next one: a failure
  // to write it ends the run before the next file is touched, as the run
  // meets it.
  int& last = LastFileWritten();
  if (last != unit) {
    if (TextUnit* previous = FindUnit(last)) previous->Flush();
    last = unit;
  }
  return file;
}

TextUnit& InputUnit(int unit) {
  if (unit == kConsoleUnit) {
    // Every console line is on the console, and every file line in its
    // file, before the program waits for an answer.
    FlushOutput();
    return ConsoleInput();
  }
  return FileUnit(unit);
}

[[gnu::noinline]] void OpenFile(int unit, std::string_view nameField, FileUse use) {
  std::string_view name = nameField;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string fullPath = platform::FullPath(name);
  if (unit < 0 || unit >= kUnitLimit || unit == kConsoleUnit) {
    FatalWithPath(io_error::kOpenFailure, unit, fullPath, MORVENDA_RETURN_ADDRESS());
  }
  std::atomic<TextUnit*>& slot = Units()[static_cast<std::size_t>(unit)];
  if (TextUnit* earlier = slot.load(std::memory_order_relaxed)) {
    earlier->Flush();
    Discard(slot);
  }
  const platform::OpenedFile opened =
      platform::OpenRunFile(std::string(name), use == FileUse::kRead);
  if (opened.error != 0) FatalWithPath(opened.error, unit, fullPath, MORVENDA_RETURN_ADDRESS());
  TextUnit* const made = new TextUnit(unit, opened, fullPath);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.store(made, std::memory_order_relaxed);
}

void FlushOutput() {
  ForEachOutput([](TextUnit& unit) { unit.Flush(); });
}

void CloseAllFiles() {
  FlushOutput();
  for (std::atomic<TextUnit*>& slot : Units()) {
    TextUnit* unit = slot.load(std::memory_order_relaxed);
    // A file system may report a failed write only when the file is closed.
    if (unit != nullptr && !unit->Close()) {
      slot.store(nullptr, std::memory_order_relaxed);
      FatalOnUnit(io_error::kWriteError, *unit);
    }
    Discard(slot);
  }
}

void SetFatalEndHandler(FatalEndHandler handler) { FatalEnd() = handler; }

[[gnu::noinline]] void FatalOnUnit(int number, const TextUnit& unit) {
  FatalWithPath(number, unit.number(), unit.fullPath(), MORVENDA_RETURN_ADDRESS());
}

[[gnu::noinline]] void FatalWithMessage(int number, std::string_view message) {
  EndWithReport(number, message, MORVENDA_RETURN_ADDRESS());
}

void FlushOutputForEnd() {
  ForEachOutput([](TextUnit& unit) { unit.FlushForEnd(); });
}

[[gnu::noinline]] void FatalIoError(int number, int unit, std::string_view name) {
  FatalWithPath(number, unit, platform::FullPath(name), MORVENDA_RETURN_ADDRESS());
}

}  // namespace morvenda
