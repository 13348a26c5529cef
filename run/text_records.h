#pragma once

// The one text-record layer: every line the program writes or reads, on the
// console or in a file, goes through here. Lines end with CR LF.
//
// Free-form records: one leading blank, text values at full length without
// separators, at most 80 characters a line (a value that does not fit starts
// a new line), an empty list writes an empty line.
//
// Fixed-layout records: a layout such as "(A7,F8.3,A22)" with the fields
// Aw, Fw.d, Ew.d, Iw, SP, / and repeat counts; the record ends at the first
// field without a value; a number too wide for its field gives asterisks.
//
// Every failure is fatal: the process ends with the error number as status.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvenda {

// Unit numbers: they name a file in the fatal I/O messages.
inline constexpr int kConsoleUnit = 6;     // standard output; reads come from standard input
inline constexpr int kInputUnit = 1;       // MV##IN.TXT
inline constexpr int kAsecUnit = 11;       // ASEC_##.CSV
inline constexpr int kReportUnit = 12;     // MVOut_##.TXT
inline constexpr int kProSurfUnit = 13;    // ProSurf_##.NWS
inline constexpr int kSplOffUnit = 14;     // ##_sploff1.csv
inline constexpr int kDelftShipUnit = 15;  // DelftS_##.TXT
inline constexpr int kRhinoUnit = 16;      // Rhino_##.TXT
inline constexpr int kOffsetsUnit = 17;    // OFFS##.TXT

// One value of a fixed-layout record: a text, a real or an integer.
class RecordItem {
 public:
  enum class Kind { kText, kReal, kInteger };

  RecordItem(std::string_view text) : kind_(Kind::kText), text_(text) {}
  RecordItem(const char* text) : kind_(Kind::kText), text_(text) {}
  RecordItem(const std::string& text) : kind_(Kind::kText), text_(text) {}
  RecordItem(double value) : kind_(Kind::kReal), real_(value) {}
  RecordItem(std::int32_t value) : kind_(Kind::kInteger), integer_(value) {}

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  double real() const { return real_; }
  std::int32_t integer() const { return integer_; }

 private:
  Kind kind_;
  std::string_view text_{};
  double real_ = 0.0;
  std::int32_t integer_ = 0;
};

// One target of a free-form read: a real, an integer or a text of fixed width.
class ReadTarget {
 public:
  static ReadTarget Real(double& value) { return ReadTarget(&value, nullptr, nullptr, 0); }
  static ReadTarget Integer(std::int32_t& value) { return ReadTarget(nullptr, &value, nullptr, 0); }
  static ReadTarget Text(std::string& value, int width) {
    return ReadTarget(nullptr, nullptr, &value, width);
  }

  double* real() const { return real_; }
  std::int32_t* integer() const { return integer_; }
  std::string* text() const { return text_; }
  int width() const { return width_; }

 private:
  ReadTarget(double* r, std::int32_t* i, std::string* t, int w)
      : real_(r), integer_(i), text_(t), width_(w) {}
  double* real_;
  std::int32_t* integer_;
  std::string* text_;
  int width_;
};

// Formatting without output, for the writers' tests: the lines of one record,
// without their line ends.
std::vector<std::string> FormatFreeForm(std::span<const std::string_view> texts);
std::vector<std::string> FormatRecord(std::string_view layout, std::span<const RecordItem> items);

// Free-form write of text values to a unit (kConsoleUnit or an open file).
void WriteFreeForm(int unit, std::initializer_list<std::string_view> texts);
// Fixed-layout write: WriteRecord(kReportUnit, "(A7,F8.3,A22)", {"Lwl =", lwl, " ..."}).
void WriteRecord(int unit, std::string_view layout, std::initializer_list<RecordItem> items);
void WriteRecord(int unit, std::string_view layout, std::span<const RecordItem> items);

// Free-form read into the targets, starting on the next line of the unit.
// An empty list passes over exactly one line.
void ReadFreeForm(int unit, std::initializer_list<ReadTarget> targets);
// Fixed-layout read of text fields, e.g. "(/,A70,/)" for the title.
void ReadFixed(int unit, std::string_view layout, std::initializer_list<std::string*> texts);

// Opens a file of the run under its unit number; the name field's trailing
// blanks are not part of the name. A missing file is created empty.
void OpenFile(int unit, std::string_view nameField);
// Completes and closes every open file (end of run, and before a fatal exit).
void CloseAllFiles();

// The end of a fatal error of this layer. By default the report goes to
// standard error, every file is closed and the process exits with the error
// number. A harness that feeds the layer one input after another sets a
// handler that throws instead, to go on with the next input; the handler
// gets the number and the message, and the default end follows when it
// returns. nullptr restores the default.
using FatalEndHandler = void (*)(int number, std::string_view message);
void SetFatalEndHandler(FatalEndHandler handler);

// Ends the process with an I/O error: "severe (n): message, unit u, file path",
// path being the full path of the file open on the unit (for the console
// /dev/stdin, or /dev/stdout for the write errors 38 and 47). Every open file
// is closed first; the exit status is the error number.
[[noreturn]] void FatalIoError(int number, int unit);
// The same for a file not opened yet, named relative to the current folder.
[[noreturn]] void FatalIoError(int number, int unit, std::string_view name);

}  // namespace morvenda
