// The tests' processes and system on POSIX: fork and exec, wait status,
// signals.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/test_hooks.h"
#include "tests/support/process.h"

namespace morvenda::testing {
namespace {

// The tests' process makes no set-up of the program's: the signals that the
// platform holds back from the start are let in again, for the tests and
// for the runs they start.
[[maybe_unused]] const bool SignalsLetIn = [] {
  // The call sits in a namespace-scope initializer, so it runs before main and before any test
  // forks, and every child inherits whatever it sets.
  platform::ReleaseSignalsAtStart();
  return true;
}();

// Maps a waitpid status the way a shell does: a normal exit keeps its code, and a death by signal
// gives 128 plus the signal, so SIGKILL (9) gives 137; any other status leaves the defaults of
// ChildEnd.
ChildEnd EndOf(int raw) {
  ChildEnd end;
  if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) {
    end.signal = WTERMSIG(raw);
    end.status = 128 + end.signal;
  }
  return end;
}

}  // namespace

void ChildProcess::TryStart(const std::filesystem::path& dir, const std::string& binary,
                            const ChildStreams& streams) {
  // Everything the child needs is made before the fork: between fork and
  // exec only async-signal-safe calls.
  const std::string dirPath = dir.string();
  const std::string inPath = (dir / streams.input).string();
  const std::string outPath = (dir / streams.output).string();
  const std::string errPath = (dir / streams.error).string();
  int inputEnds[2] = {-1, -1};
  int outputEnds[2] = {-1, -1};
  const auto refused = [this](const char* what) {
    whyNotStarted_ = std::string(what) + " failed: " + std::strerror(errno);
  };
  // O_CLOEXEC keeps the parent's pipe ends out of the exec'd program; dup2 clears that flag on the
  // copies at 0 and 1.
  if (streams.inputStaysOpen && pipe2(inputEnds, O_CLOEXEC) != 0) return refused("pipe2");
  if (streams.outputUnread && pipe2(outputEnds, O_CLOEXEC) != 0) {
    if (streams.inputStaysOpen) {
      close(inputEnds[0]);
      close(inputEnds[1]);
    }
    return refused("pipe2");
  }
  // With no read end left anywhere, the child's writes to standard output fail on a broken pipe
  // and raise SIGPIPE.
  if (streams.outputUnread) close(outputEnds[0]);  // nobody reads the console
  // For example, 8192 KiB gives 8388608 bytes, set as both soft and hard limit; zero means the
  // limit is left alone.
  const rlim_t stackBytes = static_cast<rlim_t>(streams.stackKiB) * 1024;
  const rlimit stack{stackBytes, stackBytes};
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as a shell would leave it
    // Exit 127, as a shell uses for a command it cannot run, marks every failure before exec; the
    // parent cannot tell it from the binary's own 127.
    if (streams.stackKiB > 0 && setrlimit(RLIMIT_STACK, &stack) != 0) _exit(127);
    const int in = streams.inputStaysOpen ? inputEnds[0] : open(inPath.c_str(), O_RDONLY);
    const int out = streams.outputUnread
                        ? outputEnds[1]
                        : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dirPath.c_str()) != 0) {
      _exit(127);
    }
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) refused("fork");  // before the closes below touch errno
  // Only the child may hold these ends: closing inputPipe_ later then gives the child end of file.
  if (streams.inputStaysOpen) close(inputEnds[0]);
  if (streams.outputUnread) close(outputEnds[1]);
  if (pid < 0) {
    if (streams.inputStaysOpen) close(inputEnds[1]);
    return;
  }
  // From here the destructor kills and reaps the child if it still runs.
  started_ = true;
  whyNotStarted_.clear();
  id_ = pid;
  // The kept write end for typing into the child's standard input; -1 when the input comes from a
  // file.
  inputPipe_ = streams.inputStaysOpen ? inputEnds[1] : -1;
}

ChildProcess::~ChildProcess() {
  if (started_ && !ended_) {
    Kill();
    // Reaping here leaves no zombie behind the object.
    Wait(60);
  }
  Release();
}

void ChildProcess::Release() {
  if (inputPipe_ >= 0) close(static_cast<int>(inputPipe_));
  inputPipe_ = -1;
}

std::optional<ChildEnd> ChildProcess::Ended() {
  if (!started_) return std::nullopt;
  if (!ended_) {
    int raw = 0;
    // WNOHANG gives 0 while the child runs; -1 is treated the same way, as not yet ended.
    if (waitpid(static_cast<pid_t>(id_), &raw, WNOHANG) != static_cast<pid_t>(id_)) {
      return std::nullopt;
    }
    ended_ = true;
    end_ = EndOf(raw);
    Release();
  }
  return end_;
}

ChildEnd ChildProcess::Wait(double timeoutSeconds) {
  if (!started_) return ChildEnd{};
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
  for (;;) {
    if (const std::optional<ChildEnd> end = Ended()) return *end;
    // Past the deadline the child is killed, then reaped with a blocking wait, which returns once
    // SIGKILL has taken effect.
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      int raw = 0;
      waitpid(static_cast<pid_t>(id_), &raw, 0);
      ended_ = true;
      end_ = EndOf(raw);
      end_.timedOut = true;
      Release();
      return end_;
    }
    // Polls each millisecond, so the measured end is at most about a millisecond late.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ChildProcess::Kill() {
  if (started_ && !ended_) kill(static_cast<pid_t>(id_), SIGKILL);
}

bool ChildProcess::SendControlBreak(std::string&) {
  // SIGQUIT stands in here for control-BREAK; the out-parameter is never set.
  return started_ && !ended_ && kill(static_cast<pid_t>(id_), SIGQUIT) == 0;
}

std::filesystem::path MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvenda-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a
  // zero.
  return mkdtemp(buffer.data());
}

void SetEnvironment(const std::string& name, const std::string& value) {
  // An empty value removes the variable, as _putenv does on Windows.
  if (value.empty()) {
    unsetenv(name.c_str());
  } else {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

bool PermissionsBindThisProcess(std::string& why) {
  // The superuser is not held back by permission bits, so read-only tests cannot rely on them
  // then.
  if (geteuid() != 0) return true;
  why = "permissions do not bind the superuser";
  return false;
}

bool LinkTrapsAvailable() { return true; }

// A death by SIGTERM, as GoogleTest's death tests check it.
std::function<bool(int)> EndedAsTerminated() { return ::testing::KilledBySignal(SIGTERM); }

}  // namespace morvenda::testing
