// The tests' processes, the part that is the same on every system.

#include "tests/support/process.h"

#include <chrono>
#include <thread>

namespace morvenda::testing {

ChildProcess::ChildProcess(const std::filesystem::path& dir, const std::string& binary,
                           const ChildStreams& streams) {
  // A system under load may refuse a start for a moment (a fork's EAGAIN,
  // Wine's server): tried a few times, with the reason of the last refusal
  // kept.
  for (int attempt = 1; attempt <= 5 && !started_; ++attempt) {
    if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    TryStart(dir, binary, streams);
  }
}

}  // namespace morvenda::testing
