// The end of the run's state, written once for every platform.

#include "platform/end_of_run.h"

#include <atomic>

namespace morvenda::platform::end_of_run {
namespace {

// Read and written by signal handlers and console-event threads.
static_assert(std::atomic<Stage>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
// The stage only moves forward, kNone to kUnderWay to kGivingUp; atomics let handlers and event
// threads see one value.
std::atomic<Stage> CurrentStage{Stage::kNone};
std::atomic<std::int64_t> EndDeadline{0};
FatalEvents KeptEvents{};

}  // namespace

bool Begin() {
  Stage none = Stage::kNone;
  // Only the first caller wins the exchange; any later one, such as a second signal, forces
  // kGivingUp so the first end stops waiting.
  if (!CurrentStage.compare_exchange_strong(none, Stage::kUnderWay)) {
    CurrentStage.store(Stage::kGivingUp);
    return false;
  }
  // The deadline is set only by the winner; until then Deadline reads 0.
  EndDeadline.store(MonotonicNs() + kWaitNs);
  return true;
}

void GiveUp() {
  Stage underWay = Stage::kUnderWay;
  // Acts only from kUnderWay; before Begin it leaves kNone, so a later end still starts.
  CurrentStage.compare_exchange_strong(underWay, Stage::kGivingUp);
}

Stage Current() { return CurrentStage.load(); }

std::int64_t Deadline() { return EndDeadline.load(); }

std::int64_t NsLeft() {
  if (CurrentStage.load() == Stage::kGivingUp) return 0;
  const std::int64_t left = EndDeadline.load() - MonotonicNs();
  // A deadline passed 5 ns ago gives 0, not -5.
  return left > 0 ? left : 0;
}

void WriteWhole(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const long put = WriteBytes(file, bytes.data(), bytes.size(), true);
    // Partial writes move on by put bytes; zero or less ends the loop.
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void KeepEvents(const FatalEvents& events) { KeptEvents = events; }

const FatalEvents& Events() { return KeptEvents; }

}  // namespace morvenda::platform::end_of_run

namespace morvenda::platform {

void FlushForEnd() {
  // Calls flushOutput only once set-up installed one.
  if (end_of_run::Events().flushOutput != nullptr) end_of_run::Events().flushOutput();
}

}  // namespace morvenda::platform
