#pragma once

// Runs of the real binary under faults (POSIX): the console streams, the
// environment and what the child does before the exec are set by the test;
// the run may be left going while the test sends it signals, and is killed
// when it outlives its time.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

extern char** environ;

namespace morvenda::testing {

// How a run under a fault ended, with what it cost.
struct FaultRunEnd {
  int exitStatus = -1;  // exit status, or 128 + signal number
  bool timedOut = false;
  double cpuSeconds = 0.0;
  long maxResidentKiB = 0;
  std::string err;
};

// What a run starts with. Standard error goes into .console-err of the folder.
struct FaultRunSetup {
  int stdinFd = -1;   // or /dev/null
  int stdoutFd = -1;  // or .console-out of the folder
  // Runs in the child before the exec (closing a descriptor, setting a
  // limit or a signal's disposition): only async-signal-safe calls there.
  std::function<void()> inChild;
  std::vector<std::string> environment;       // NAME=value, added to the test's own
  std::string programName = MORVENDA_BINARY;  // the name it is started by, argv[0]
};

// A run of the binary in `dir`, left going.
class FaultRun {
 public:
  FaultRun(const std::filesystem::path& dir, const FaultRunSetup& setup) : dir_(dir) {
    const std::string outPath = (dir / ".console-out").string();
    const std::string errPath = (dir / ".console-err").string();
    const std::string dirPath = dir.string();
    // Everything the child needs is made before the fork.
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) env.push_back(*entry);
    for (const std::string& entry : setup.environment)
      env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int in = setup.stdinFd >= 0 ? setup.stdinFd : open("/dev/null", O_RDONLY);
      const int out = setup.stdoutFd >= 0
                          ? setup.stdoutFd
                          : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
          chdir(dirPath.c_str()) != 0) {
        _exit(126);
      }
      for (int fd = 3; fd < 64; ++fd) close(fd);
      signal(SIGPIPE, SIG_DFL);  // as a shell would leave it
      if (setup.inChild) setup.inChild();
      execle(MORVENDA_BINARY, setup.programName.c_str(), static_cast<char*>(nullptr), env.data());
      _exit(127);
    }
  }
  ~FaultRun() {
    if (pid_ > 0 && !ended_) Finish(std::chrono::milliseconds(0));
  }
  FaultRun(const FaultRun&) = delete;
  FaultRun& operator=(const FaultRun&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal) const {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
  }

  // Waits for the end, killing the run after `timeout`.
  FaultRunEnd Finish(std::chrono::milliseconds timeout) {
    FaultRunEnd end;
    if (pid_ <= 0 || ended_) return end;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int raw = 0;
    rusage usage{};
    for (;;) {
      if (wait4(pid_, &raw, WNOHANG, &usage) == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        end.timedOut = true;
        kill(pid_, SIGKILL);
        wait4(pid_, &raw, 0, &usage);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ended_ = true;
    if (WIFEXITED(raw)) end.exitStatus = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) end.exitStatus = 128 + WTERMSIG(raw);
    end.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    end.maxResidentKiB = usage.ru_maxrss;
    end.err = ReadFileBytes(dir_ / ".console-err");
    return end;
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// A whole run in `dir` with standard input from `stdinFd` (or /dev/null).
inline FaultRunEnd Spawn(const std::filesystem::path& dir, int stdinFd,
                         const std::function<void()>& inChild = {},
                         std::chrono::seconds timeout = std::chrono::seconds(60)) {
  FaultRun run(dir, {stdinFd, -1, inChild, {}});
  return run.Finish(timeout);
}

// A descriptor from which the child reads `console`, then the end of input.
inline int ConsoleFile(const std::filesystem::path& dir, const std::string& console) {
  const std::filesystem::path file = dir / ".console-in";
  WriteFileBytes(file, console);
  return open(file.c_str(), O_RDONLY | O_CLOEXEC);
}

// Whether the library of tests/shim can be preloaded into the binary.
inline bool ShimUsable(std::string& why) {
#ifdef MORVENDA_TEST_EMULATED
  why = "the preloaded library cannot reach a binary that runs under an emulator";
  return false;
#else
  (void)why;
  return true;
#endif
}

// The shim's environment for a child, with the sanitizers' runtime content
// to come after it.
inline std::vector<std::string> ShimEnvironment(const std::string& setting) {
  return {std::string("LD_PRELOAD=") + MORVENDA_TEST_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
          setting};
}

// True when every line of the bytes ends with CR LF, the last one included.
inline bool WholeLinesOnly(const std::string& bytes) {
  bool whole = true;
  LinesWithoutCrLf(bytes, &whole);
  return whole;
}

}  // namespace morvenda::testing
