#pragma once

// What the tests need of the operating system, in one place with a POSIX
// part (process_posix.cpp), a Windows part (process_windows.cpp) and what
// both share (process.cpp): child processes of the real binary with their
// console streams in files, a fresh scratch folder, the environment, and
// what a system or the one that runs the tests (Wine) cannot provide.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace morvenda::testing {

// The console streams of a child: standard input from a file of its folder,
// or from a pipe that stays open until the child ends (it waits at its
// prompts); standard output into a file, or into a pipe that nobody reads;
// standard error into a file. And its stack limit (POSIX; 0 keeps ours).
struct ChildStreams {
  std::string input = ".console-in";
  bool inputStaysOpen = false;
  std::string output = ".console-out";
  bool outputUnread = false;
  std::string error = ".console-err";
  int stackKiB = 0;
  // Standard error a pipe that is full when the child starts and that
  // nobody reads while it runs, instead of the file (Windows).
  bool errorFull = false;
};

// How a child ended.
struct ChildEnd {
  int status = -1;  // exit status, or 128 + the signal number (POSIX)
  bool timedOut = false;
  int signal = 0;  // the signal that ended it (POSIX), else 0
};

// A child process running `binary` in `dir`, without arguments, its start
// tried again a few times where the system refuses it. Ended and waited for
// when it goes, if it is still running.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& dir, const std::string& binary,
               const ChildStreams& streams = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }
  // Why it did not start (empty once it has).
  const std::string& whyNotStarted() const { return whyNotStarted_; }
  // Its end once it has ended, without waiting; nothing while it runs.
  std::optional<ChildEnd> Ended();
  // Waits for its end, ending it after `timeoutSeconds`.
  ChildEnd Wait(double timeoutSeconds);
  // Ends it at once.
  void Kill();
  // Sends it control-BREAK as the console would: SIGQUIT on POSIX; on
  // Windows the console event to its process group. False, with the reason
  // in `why`, where the system running the tests cannot deliver it.
  bool SendControlBreak(std::string& why);
  // Writes `bytes` to an input that stays open, as a user types them;
  // false where it could not (Windows).
  bool TypeInput(const std::string& bytes);

 private:
  // One attempt to start it (a part per system): started_ when it has
  // started, else the reason of the refusal in whyNotStarted_.
  void TryStart(const std::filesystem::path& dir, const std::string& binary,
                const ChildStreams& streams);
  void Release();

  bool started_ = false;
  std::string whyNotStarted_;
  bool ended_ = false;
  ChildEnd end_;
  long long id_ = -1;         // process id (POSIX) or handle (Windows)
  long long inputPipe_ = -1;  // the write end of an input that stays open
  long long errorPipe_ = -1;  // the read end of a full standard error (Windows)
};

// A fresh empty folder below the system's temporary folder.
std::filesystem::path MakeScratchFolder();

// Sets an environment variable of this process and the children it starts;
// an empty value removes it.
void SetEnvironment(const std::string& name, const std::string& value);

// Whether a file's permissions bind this process (not for the superuser of
// a POSIX system); the reason in `why` when they do not.
bool PermissionsBindThisProcess(std::string& why);

// Whether the case traps of the randomized runs that are symbolic links (to
// a full device, into a missing folder) can be set up; else every trap is a
// folder.
bool LinkTrapsAvailable();

// The exit of a process that a termination request ended with no handler
// of its own (killed by SIGTERM on POSIX; the status of the system's
// default console handler on Windows), for EXPECT_EXIT.
std::function<bool(int)> EndedAsTerminated();

}  // namespace morvenda::testing
