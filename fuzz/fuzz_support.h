#pragma once

// Shared pieces of the fuzz targets of the text-record layer: the fatal end
// of the layer turned into an exception, a scratch folder on a memory file
// system, and the one way a target reports a finding (message, then abort).

#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/documented_messages.h"
#include "text/test_hooks.h"
#include "text/text_records.h"

namespace morvenda::fuzz {

// A fatal error of the layer: an expected outcome for bad input.
struct FatalEnd {
  int number;
  std::string message;
};

inline void ThrowFatalEnd(int number, std::string_view message) {
  throw FatalEnd{number, std::string(message)};
}

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "\nFINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Checks that a fatal end is one of `allowed` with its documented message for
// the file open on `unit` at `path`.
inline void ExpectDocumentedFatal(const FatalEnd& end, std::initializer_list<int> allowed, int unit,
                                  const std::string& path) {
  bool listed = false;
  for (int number : allowed) listed = listed || number == end.number;
  const char* text = testing::DocumentedIoMessage(end.number);
  if (!listed || text == nullptr) {
    Finding("undocumented fatal error " + std::to_string(end.number) + ": " + end.message);
  }
  const std::string expected =
      std::string(text) + ", unit " + std::to_string(unit) + ", file " + path;
  if (end.message != expected) {
    Finding("fatal message \"" + end.message + "\", expected \"" + expected + "\"");
  }
}

// Once per process: the layer's fatal end throws; returns the full path of a
// fresh scratch folder (on /dev/shm where there is one) for the files.
inline std::string SetUpTarget() {
  SetFatalEndHandler(ThrowFatalEnd);
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  static std::string folder = std::string(base) + "/morvenda-fuzz-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) Finding("no scratch folder");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return folder;
}

inline void PutFile(const std::string& name, std::string_view bytes) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Finding("cannot write " + name);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) Finding("cannot write " + name);
    done += static_cast<std::size_t>(put);
  }
  close(fd);
}

inline std::string GetFile(const std::string& name) {
  std::string bytes;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Finding("cannot read " + name);
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// In the run the traps are on: an invalid operation, a division by zero or
// an overflow inside the layer would end the run with a floating-point error.
constexpr int kTrappedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

}  // namespace morvenda::fuzz
