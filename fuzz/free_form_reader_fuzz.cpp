// Fuzz target of the input side of the text-record layer: free-form reads
// and the title read, on a file whose bytes come from the fuzzer.
//
// Input: byte 0 picks the mode (bits 0-2: number of reads - 1; bit 3: the
// title read (/,A70,/) first; bit 4: the whole input-file reader instead of
// single reads), then one byte per read picks its targets, the rest is the
// file. A fatal end must be end-of-file (24), a syntax error (59) or a
// conversion error (64) with its message; every text target gets exactly its
// width, every real stays finite, no read raises a trapped floating-point
// flag, and the file read with CR LF line ends gives what it gives with LF.

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "entry/input_file.h"
#include "entry/run_files.h"
#include "fuzz/fuzz_support.h"
#include "model/records.h"
#include "text/text_records.h"

namespace morvenda::fuzz {
namespace {

std::string& FilePath() {
  static std::string path;
  return path;
}

std::string RealText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// One read as a list of targets, from its op byte.
struct ReadOp {
  std::vector<char> kinds;  // 'r' real, 'i' integer, 't' text
  std::vector<int> widths;  // text widths
};

ReadOp DecodeOp(std::uint8_t op) {
  const int width = 1 + (op >> 3) % 72;
  switch (op % 8) {
    case 0:
      return {};
    case 1:
      return {{'r'}, {0}};
    case 2:
      return {{'i'}, {0}};
    case 3:
      return {{'t'}, {width}};
    case 4:
      return {{'r', 'r', 'r'}, {0, 0, 0}};
    case 5:
      return {{'i', 'r', 't'}, {0, 0, 2}};
    case 6:
      return {{'t', 't'}, {2, width}};
    default:
      return {{'r', 'r', 'r', 'r', 'i'}, {0, 0, 0, 0, 0}};
  }
}

void CheckFlags(const char* where) {
  if (std::fetestexcept(kTrappedFlags) != 0) {
    Finding(std::string("trapped floating-point flag raised by ") + where);
  }
}

// One free-form read; its values go into the transcript.
void RunRead(const ReadOp& op, std::string& transcript) {
  std::vector<double> reals(op.kinds.size(), 1.5);
  std::vector<std::int32_t> integers(op.kinds.size(), 7);
  // A target that gets a null value keeps its start value: start at the width.
  std::vector<std::string> texts;
  for (int width : op.widths) texts.emplace_back(static_cast<std::size_t>(width), '?');
  std::vector<ReadTarget> targets;
  for (std::size_t k = 0; k < op.kinds.size(); ++k) {
    if (op.kinds[k] == 'r') targets.push_back(ReadTarget::Real(reals[k]));
    if (op.kinds[k] == 'i') targets.push_back(ReadTarget::Integer(integers[k]));
    if (op.kinds[k] == 't') targets.push_back(ReadTarget::Text(texts[k], op.widths[k]));
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  // ReadFreeForm takes an initializer list: pass the targets by count.
  switch (targets.size()) {
    case 0:
      ReadFreeForm(kInputUnit, {});
      break;
    case 1:
      ReadFreeForm(kInputUnit, {targets[0]});
      break;
    case 2:
      ReadFreeForm(kInputUnit, {targets[0], targets[1]});
      break;
    case 3:
      ReadFreeForm(kInputUnit, {targets[0], targets[1], targets[2]});
      break;
    default:
      ReadFreeForm(kInputUnit, {targets[0], targets[1], targets[2], targets[3], targets[4]});
      break;
  }
  CheckFlags("a free-form read");
  transcript += "read:";
  for (std::size_t k = 0; k < op.kinds.size(); ++k) {
    if (op.kinds[k] == 'r') {
      if (!std::isfinite(reals[k])) Finding("a real read as " + RealText(reals[k]));
      transcript += " " + RealText(reals[k]);
    } else if (op.kinds[k] == 'i') {
      transcript += " " + std::to_string(integers[k]);
    } else {
      if (texts[k].size() != static_cast<std::size_t>(op.widths[k])) {
        Finding("a text of width " + std::to_string(op.widths[k]) + " read as \"" + texts[k] +
                "\"");
      }
      transcript += " [" + texts[k] + "]";
    }
  }
  transcript += "\n";
}

// The reads of one input over one file content; the transcript of what they
// gave, ending with the fatal error if one ended them.
std::string RunReads(std::uint8_t mode, const std::vector<std::uint8_t>& ops,
                     std::string_view content) {
  PutFile(FilePath(), content);
  std::string transcript;
  try {
    OpenFile(kInputUnit, FilePath(), FileUse::kRead);
    if ((mode & 0x10) != 0) {
      // The conversions may divide by a zero ratio: the run traps there, a
      // documented end; the reads themselves are checked in the other mode.
      const CaseFile read = ReadInputFile();
      const std::string& title = read.runTitle;
      const std::int32_t selector = read.exportSelector;
      if (title.size() != 70) Finding("a title of " + std::to_string(title.size()) + " characters");
      transcript += "input file: [" + title + "] " + std::to_string(selector) + "\n";
    } else {
      if ((mode & 0x08) != 0) {
        std::string title(70, '?');
        std::feclearexcept(FE_ALL_EXCEPT);
        ReadFixed(kInputUnit, "(/,A70,/)", {&title});
        CheckFlags("the title read");
        if (title.size() != 70) {
          Finding("a title of " + std::to_string(title.size()) + " characters");
        }
        transcript += "title: [" + title + "]\n";
      }
      for (std::uint8_t op : ops) RunRead(DecodeOp(op), transcript);
    }
  } catch (const FatalEnd& end) {
    ExpectDocumentedFatal(end, {24, 59, 64}, kInputUnit, FilePath());
    transcript += "fatal " + std::to_string(end.number) + "\n";
  }
  CloseAllFiles();
  return transcript;
}

}  // namespace
}  // namespace morvenda::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace morvenda::fuzz;
  FilePath() = SetUpTarget() + "/MVfzIN.TXT";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvenda::fuzz;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::size_t count = 1 + (mode & 0x07);
  if (size < 1 + count) return 0;
  const std::vector<std::uint8_t> ops(data + 1, data + 1 + count);
  const std::string content(reinterpret_cast<const char*>(data + 1 + count), size - 1 - count);

  const std::string plain = RunReads(mode, ops, content);
  if (content.find('\r') == std::string::npos && content.find('\n') != std::string::npos) {
    std::string crlf;
    for (char c : content) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    const std::string withCr = RunReads(mode, ops, crlf);
    if (withCr != plain) {
      Finding("CR LF line ends read differently:\n--- LF\n" + plain + "--- CR LF\n" + withCr);
    }
  }
  return 0;
}
