#pragma once

// What the platform files share of the one end of the run: whether an end
// is under way, whether it has given up waiting, the deadline of its writes,
// and the ends the set-up installed. For the platform files only; every
// function here is safe in a signal handler and on a console-event thread.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace morvenda::platform::end_of_run {

enum class Stage : int {
  kNone,      // the run goes on
  kUnderWay,  // an end has begun and writes the lines out
  kGivingUp,  // a second signal or event, or the deadline: no output is waited for any more
};

// The writes of an end wait at most this long from its start.
inline constexpr std::int64_t kWaitNs = 1'000'000'000;

// A clock that only goes forward, in nanoseconds (one in each platform file).
std::int64_t MonotonicNs();

// Begins the one end: true for the first caller, which sets the deadline;
// false for every later one, and the end under way gives up.
bool Begin();
// Gives up an end under way (its time is up); nothing while none is.
void GiveUp();
// Where the end stands now.
Stage Current();
// The deadline, on the clock of MonotonicNs.
std::int64_t Deadline();
// How long a write of the end may still wait: 0 past the deadline, or when
// the end gives up.
std::int64_t NsLeft();

// Writes all of `bytes` through WriteBytes (waiting first), as far as the
// file takes them before a failure or the end gives up.
void WriteWhole(FileHandle file, std::string_view bytes);

// The ends of the run that the set-up installed (none before it).
void KeepEvents(const FatalEvents& events);
const FatalEvents& Events();

}  // namespace morvenda::platform::end_of_run
