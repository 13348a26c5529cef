#pragma once

// Helpers for end-to-end tests: a scratch folder per test, file access, and a
// run of the real binary with given console input.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace morvenda::testing {

// A fresh empty folder below the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvenda-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Splits at LF; a CR before the LF stays part of the line.
inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(bytes);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct RunResult {
  int exitStatus = -1;  // exit status, or 128 + signal number
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs the morvenda binary in `dir` with `console` on standard input.
inline RunResult RunMorvenda(const std::filesystem::path& dir, const std::string& console) {
  const std::filesystem::path inFile = dir / ".console-in";
  const std::filesystem::path outFile = dir / ".console-out";
  const std::filesystem::path errFile = dir / ".console-err";
  WriteFileBytes(inFile, console);
  const std::string command = "cd '" + dir.string() + "' && '" + std::string(MORVENDA_BINARY) +
                              "' < .console-in > .console-out 2> .console-err";
  const int raw = std::system(command.c_str());
  RunResult result;
  if (WIFEXITED(raw)) {
    result.exitStatus = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    result.exitStatus = 128 + WTERMSIG(raw);
  }
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  std::filesystem::remove(inFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

}  // namespace morvenda::testing
