/*
 * Tests the text-record layer. It covers fixed layouts such as (A6), (F8.4), (E16.10) and (I3) and
 * free-form lines, each formatted to a vector of line strings. It then covers files opened on unit
 * numbers: CR LF line ends, truncation on the first write, free-form and fixed reads, and the
 * fatal ends with their exit numbers and messages. File tests share TextFileTest, which gives each
 * test a scratch folder, writes input through OpenWith onto unit 90, and closes every unit
 * afterwards. Failing reads run in death tests that match the exit number and the report on
 * standard error.
 */
#include "text/text_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/false_restrict.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "text/fatal.h"
#include "text/test_hooks.h"

namespace morvenda {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDir;
using testing::WriteFileBytes;

// kTestUnit + 1 serves as a second unit where a test needs two files open at once.
constexpr int kTestUnit = 90;

// ---------------------------------------------------------------------------
// Fixed-layout records

struct RecordCase {
  const char* layout;
  std::vector<RecordItem> items;
  // lines holds one string per output line; a slash in the layout starts a new one.
  std::vector<std::string> lines;
};

void ExpectRecords(const std::vector<RecordCase>& cases) {
  for (const RecordCase& c : cases) {
    // The layout is parsed on each call. A mismatch prints the layout text beside it.
    EXPECT_EQ(FormatRecord(RecordLayout::Parse(c.layout), c.items), c.lines) << c.layout;
  }
}

MORVENDA_FALSE_RESTRICT_OFF
TEST(FixedLayout, TextFieldsAlignRightAndCut) {
  // Text shorter than its field is padded on the left, and longer text keeps its first characters.
  // Trailing blanks in a value count as text, as the A70 case shows.
  ExpectRecords({
      {"(A6)", {"_Zoom"}, {" _Zoom"}},
      {"(A2)", {"! "}, {"! "}},
      {"(A5)", {"EOF"}, {"  EOF"}},
      {"(A3)", {"ABCDE"}, {"ABC"}},
      {"(A1,A70)",
       {"#", std::string(20, 'x') + std::string(50, ' ')},
       {"#" + std::string(20, 'x') + std::string(50, ' ')}},
  });
}
MORVENDA_FALSE_RESTRICT_ON

TEST(FixedLayout, FixedPointFields) {
  // Rounding here is to the field's last decimal. For example, -9.9996 at 3 decimals becomes
  // -10.000, which gains a digit before the point but still fits 8 columns.
  ExpectRecords({
      {"(F8.4)", {12.3456789}, {" 12.3457"}},
      {"(F8.4)", {-0.5}, {" -0.5000"}},
      {"(F18.10)", {0.0}, {"      0.0000000000"}},
      {"(F8.3)", {-42.0}, {" -42.000"}},
      {"(F8.4,A1,F10.6,A1)", {2.0566, ",", 0.099582, ","}, {"  2.0566,  0.099582,"}},
      // the 0 before the point only where there is room for it
      {"(F4.2)", {0.5}, {"0.50"}},
      {"(F3.2)", {0.5}, {".50"}},
      {"(F4.2)", {-0.5}, {"-.50"}},
      {"(SP,F8.3)", {1.5}, {"  +1.500"}},
      {"(F8.3,SP,F8.3)", {1.5, 1.5}, {"   1.500  +1.500"}},
      // rounding to the nearest value the field can show
      {"(F8.3)", {2.0004999}, {"   2.000"}},
      {"(F8.3)", {2.0005001}, {"   2.001"}},
      {"(F8.3)", {-9.9996}, {" -10.000"}},
  });
}

TEST(FixedLayout, ExponentFields) {
  // E16.10 takes 1 + 1 + 10 + 4 = 16 columns: a leading 0 or sign, the point, 10 digits and a
  // 4-column exponent. A minus or SP's plus therefore replaces the 0. Example: 9.99999999999
  // rounds its 10 digits up to 1.0000000000, so the exponent goes from +01 to +02.
  ExpectRecords({
      {"(E16.10)", {12.3456789012}, {"0.1234567890E+02"}},
      {"(SP,E16.10)", {12.3456789012}, {"+.1234567890E+02"}},
      {"(E16.10)", {-12.3456789012}, {"-.1234567890E+02"}},
      {"(E16.10)", {0.05}, {"0.5000000000E-01"}},
      {"(E16.10)", {0.0}, {"0.0000000000E+00"}},
      {"(E16.10)", {1.0}, {"0.1000000000E+01"}},
      {"(E16.10)", {1.23456789016e-5}, {"0.1234567890E-04"}},
      // rounding carries into the exponent
      {"(E16.10)", {9.99999999999}, {"0.1000000000E+02"}},
      {"(SP,E16.10,A1,SP,E16.10,A1,SP,E16.10)",
       {-8.983701015, ",", 0.0, ",", 6.195046581},
       {"-.8983701015E+01,+.0000000000E+00,+.6195046581E+01"}},
      // beyond two exponent digits the letter E gives way to a third digit
      {"(E16.10)", {1.0e150}, {"0.1000000000+151"}},
      {"(E16.10)", {1.0e98}, {"0.1000000000E+99"}},
      {"(E16.10)", {1.0e-100}, {"0.1000000000E-99"}},
      {"(E16.10)", {1.0e99}, {"0.1000000000+100"}},
      {"(E16.10)", {1.0e-101}, {"0.1000000000-100"}},
  });
}

TEST(FixedLayout, SignsOfZero) {
  // With SP, both zeros get a plus. Without it, a negative zero loses its sign, while a negative
  // value that rounds to zero keeps its minus.
  ExpectRecords({
      {"(SP,E16.10)", {0.0}, {"+.0000000000E+00"}},
      {"(SP,E16.10)", {-0.0}, {"+.0000000000E+00"}},
      {"(E16.10)", {-0.0}, {"0.0000000000E+00"}},
      {"(F8.4)", {-0.0}, {"  0.0000"}},
      {"(F8.4)", {-0.00001}, {" -0.0000"}},
  });
}

TEST(FixedLayout, IntegerFields) {
  // SP's plus counts toward the width, like a minus.
  ExpectRecords({
      {"(I3)", {std::int32_t{43}}, {" 43"}},
      {"(I3)", {std::int32_t{0}}, {"  0"}},
      {"(I3)", {std::int32_t{-5}}, {" -5"}},
      {"(SP,I3)", {std::int32_t{5}}, {" +5"}},
      {"(I3,A1,I2)", {std::int32_t{43}, ",", std::int32_t{1}}, {" 43, 1"}},
  });
}

TEST(FixedLayout, TooWideNumbersGiveAsterisksAndTheRecordGoesOn) {
  // A number that does not fit fills its whole field with asterisks, and later fields are still
  // written. E8.4 of 1.0 needs at least 9 columns, ".1000E+01". With SP, F3.1 fits 0.5 as "+.5" by
  // dropping the 0, but "+1.5" needs 4 columns.
  ExpectRecords({
      {"(F8.4)", {1000.0}, {"********"}},
      {"(I3)", {std::int32_t{1000}}, {"***"}},
      {"(I3,A3)", {std::int32_t{-100}, "end"}, {"***end"}},
      {"(F8.4,A3)", {1000.0, "end"}, {"********end"}},
      {"(E8.4)", {1.0}, {"********"}},
      {"(SP,F3.1)", {0.5}, {"+.5"}},
      {"(SP,F3.1)", {1.5}, {"***"}},
  });
}

TEST(FixedLayout, RecordEndsAtTheFirstFieldWithoutAValue) {
  // Formatting stops at the first field that needs an item when none is left, so the A29 after
  // 205.5106 is not written. With no items at all, (A3) still gives one empty line.
  ExpectRecords({
      {"(A32,F10.4,A29)",
       {"integration of surface panels =", 205.5106},
       {" integration of surface panels =  205.5106"}},
      {"(3F18.10)", {1.0, 2.0}, {"      1.0000000000      2.0000000000"}},
      {"(E16.10,A1,E16.10)", {0.5}, {"0.5000000000E+00"}},
      {"(A3)", {}, {""}},
  });
  // The length is 32 columns for the text field plus 10 for F10.4, and none from A29.
  EXPECT_EQ(FormatRecord("(A32,F10.4,A29)", std::vector<RecordItem>{"x", 1.0})[0].size(), 42u);
}

TEST(FixedLayout, RepeatCountsSlashesAndMoreValuesThanFields) {
  // Repeat counts expand to that many fields. In (/,A3,/), each slash adds an empty line before or
  // after "abc".
  ExpectRecords({
      {"(3F18.10)", {0.0, -1.25, 2.5}, {"      0.0000000000     -1.2500000000      2.5000000000"}},
      {"(2A2,I2)", {"a", "b", std::int32_t{7}}, {" a b 7"}},
      {"(/,A3,/)", {"abc"}, {"", "abc", ""}},
      {"(A2,/,A2)", {"ab", "cd"}, {"ab", "cd"}},
      // the layout starts again on a new line
      {"(2F6.2)", {1.0, 2.0, 3.0}, {"  1.00  2.00", "  3.00"}},
  });
}

// ---------------------------------------------------------------------------
// Free-form records

TEST(FreeForm, RecordsOfText) {
  // These cases show where a free-form line breaks. A blank plus 79 characters (80 columns) fits
  // on one line, but a text that would run past that starts a new line with its own blank: two
  // 53-character texts give two lines. An empty text list gives one empty line, and an empty text
  // adds nothing.
  const std::string title = std::string(50, 't') + std::string(20, ' ');
  const std::string bow1(53, 'a');
  const std::string bow2(53, 'b');
  const std::string fits(79, 'f');
  struct Case {
    std::vector<std::string_view> texts;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{}, {""}},
      {{"execution successful,", " see output files for results"},
       {" execution successful, see output files for results"}},
      {{title}, {" " + title}},
      {{bow1, bow2}, {" " + bow1, " " + bow2}},
      {{fits}, {" " + fits}},
      {{fits, "x"}, {" " + fits, " x"}},
      {{"", "a"}, {" a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFreeForm(c.texts), c.lines);
  // The title's 20 trailing blanks are kept, which makes 1 + 70 = 71 characters.
  EXPECT_EQ(FormatFreeForm(std::vector<std::string_view>{title})[0].size(), 71u);
}

// ---------------------------------------------------------------------------
// Files

class TextFileTest : public ::testing::Test {
 protected:
  // Closing every unit after each test means the next test's OpenWith finds no file left open from
  // before.
  void TearDown() override { CloseAllFiles(); }
  ScratchDir dir_{testing::SharedWithDeathTests{}};

  // This is the full path inside the scratch folder, as the error messages print it.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The same as a regular expression that matches it alone.
  std::string PathPattern(const std::string& name) const { return testing::RegexQuote(Path(name)); }

  // Opens a file holding `bytes` on the test unit.
  void OpenWith(const std::string& bytes, const std::string& name = "in.txt") {
    WriteFileBytes(dir_ / name, bytes);
    // Reopening kTestUnit replaces any file already open on it, as a test below checks.
    OpenFile(kTestUnit, Path(name));
  }
};

TEST_F(TextFileTest, EveryLineEndsWithCrLf) {
  OpenFile(kTestUnit, Path("out.txt"));
  WriteFreeForm(kTestUnit, {"abc"});
  WriteFreeForm(kTestUnit, {});
  WriteRecord(kTestUnit, "(A2,/,I3)", {"ab", std::int32_t{7}});
  // The lines sit in buffers until FlushOutput, so without this call the file could still be
  // empty.
  FlushOutput();
  // An empty free-form write gives a bare CR LF, and the slash in the layout splits "ab" from "
  // 7".
  EXPECT_EQ(ReadFileBytes(dir_ / "out.txt"), " abc\r\n\r\nab\r\n  7\r\n");
}

// Opening a file does not empty it; the first write does. kept.txt is opened but never written, so
// it keeps all 100 old lines.
TEST_F(TextFileTest, FirstWriteCutsTheOlderContent) {
  std::string old;
  for (int i = 0; i < 100; ++i) old += "old line " + std::to_string(i) + "\r\n";
  WriteFileBytes(dir_ / "written.txt", old);
  WriteFileBytes(dir_ / "kept.txt", old);
  OpenFile(kTestUnit, Path("written.txt"));
  OpenFile(kTestUnit + 1, Path("kept.txt"));
  for (const char* text : {"one", "two", "three"}) WriteFreeForm(kTestUnit, {text});
  CloseAllFiles();
  EXPECT_EQ(ReadFileBytes(dir_ / "written.txt"), " one\r\n two\r\n three\r\n");
  EXPECT_EQ(ReadFileBytes(dir_ / "kept.txt"), old);
}

TEST_F(TextFileTest, MissingFileIsCreatedEmptyAndNameKeepsInnerBlanks) {
  // Trailing blanks of the name are dropped and inner blanks kept, and a missing file is created,
  // empty, at open.
  OpenFile(kTestUnit, Path("MV7 IN.TXT") + "     ");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "MV7 IN.TXT"));
  EXPECT_EQ(std::filesystem::file_size(dir_ / "MV7 IN.TXT"), 0u);
}

TEST_F(TextFileTest, OpeningAnOpenUnitAgainClosesTheEarlierFile) {
  OpenWith("1.5\r\n", "first.txt");
  // Reopening unit 90 on second.txt closes first.txt, so the read sees 2.5 rather than 1.5.
  OpenWith("2.5\r\n", "second.txt");
  double value = 0.0;
  ReadFreeForm(kTestUnit, {ReadTarget::Real(value)});
  EXPECT_EQ(value, 2.5);
}

TEST_F(TextFileTest, LinesWrittenBeforeAFatalEndAreInTheFile) {
  OpenFile(kTestUnit, Path("report.txt"));
  // The child writes a line and then ends with 24 on an empty file. report.txt was opened in the
  // parent, so only the child's own end can have put the line there.
  EXPECT_EXIT(
      {
        WriteFreeForm(kTestUnit, {"before the end"});
        WriteFileBytes(dir_ / "empty.txt", "");
        double value = 0.0;
        OpenFile(kTestUnit + 1, Path("empty.txt"));
        ReadFreeForm(kTestUnit + 1, {ReadTarget::Real(value)});
      },
      ::testing::ExitedWithCode(24), "");
  EXPECT_EQ(ReadFileBytes(dir_ / "report.txt"), " before the end\r\n");
}

TEST_F(TextFileTest, FatalIoLineNamesUnitAndFullPath) {
  OpenWith("");
  double value = 0.0;
  // The report starts its line, as ^ requires, and names the unit and the full path, followed by
  // the stack trace heading.
  EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(value)}), ::testing::ExitedWithCode(24),
              "^morvenda: severe \\(24\\): end-of-file during read, unit 90, file " +
                  PathPattern("in.txt") + "\nstack trace:\n");
}

TEST_F(TextFileTest, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    std::string name;
    int number;
    std::string message;
  };
  // A missing folder gives 29, a folder in place of a file 30, and a 300-character name or an
  // empty name 43. The empty name is passed as is, not inside the scratch folder.
  const std::vector<Case> cases = {
      {Path("no such folder/out.txt"), 29, "file not found"},
      {Path("folder"), 30, "open failure"},
      {Path(std::string(300, 'n')), 43, "file name specification error"},
      {"", 43, "file name specification error"},
  };
  for (const Case& c : cases) {
    // The open itself ends the run, so no later read or write is needed to see the failure.
    EXPECT_EXIT(OpenFile(kTestUnit, c.name), ::testing::ExitedWithCode(c.number),
                "severe \\(" + std::to_string(c.number) + "\\): " + c.message + ", unit 90")
        << c.name;
  }
}

TEST_F(TextFileTest, WriteToAFileOpenForReadingOnly) {
  std::string why;
  // The test is skipped where file permissions do not stop this process from writing.
  if (!testing::PermissionsBindThisProcess(why)) GTEST_SKIP() << why;
  WriteFileBytes(dir_ / "locked.txt", "x\r\n");
  std::filesystem::permissions(dir_ / "locked.txt", std::filesystem::perms::owner_read);
  // The open succeeds on a read-only file. Only the first write ends the run, with 47.
  OpenFile(kTestUnit, Path("locked.txt"));
  EXPECT_EXIT(WriteFreeForm(kTestUnit, {"y"}), ::testing::ExitedWithCode(47),
              "write to READONLY file, unit 90");
}

// The writers and the reader run with the floating-point traps armed: neither
// formatting nor converting a value may set one off.
TEST_F(TextFileTest, FormattingAndReadingRaiseNoTrap) {
  // These inputs include a value near the top of the double range, subnormals, a minus zero, a
  // value below the smallest subnormal and a 30-digit integer. Reading them involves underflow,
  // subnormal and inexact results.
  OpenWith("1e308 1e-320 4.9e-324 -0 1e-400 123456789012345678901234567890\r\n");
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(FlushOutputForEnd);
        double values[6] = {};
        ReadFreeForm(kTestUnit, {ReadTarget::Real(values[0]), ReadTarget::Real(values[1]),
                                 ReadTarget::Real(values[2]), ReadTarget::Real(values[3]),
                                 ReadTarget::Real(values[4]), ReadTarget::Real(values[5])});
        for (double v : {1e308, -1e308, 4.9e-324, -2.5e-310, 1e-300, 0.5, 1e20, -0.0}) {
          // Every value goes through every layout, including overflow to asterisks, such as 1e308
          // in F8.4, and subnormals in E16.10.
          for (const char* layout :
               {"(F8.4)", "(E16.10)", "(SP,E16.10)", "(F18.10)", "(3F18.10)"}) {
            FormatRecord(RecordLayout::Parse(layout), std::vector<RecordItem>{v});
          }
        }
        std::_Exit(values[0] == 1e308 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A number beyond the doubles is an input error, not an overflow trap.
  OpenWith("1e999\r\n");
  // 1e999 lies beyond the doubles; the read must end with 64, input conversion error, under armed
  // traps.
  EXPECT_EXIT(
      {
        SetUpFloatingPointAndEvents(FlushOutputForEnd);
        double value = 0.0;
        ReadFreeForm(kTestUnit, {ReadTarget::Real(value)});
      },
      ::testing::ExitedWithCode(64), "input conversion error");
}

// ---------------------------------------------------------------------------
// Free-form input

constexpr double kUnset = -1.0;

struct RealReadCase {
  const char* input;
  std::vector<double> expected;  // kUnset: the target kept its value
};

// A value ends at a blank, comma, slash or line end. Text after a blank is ignored, as in 7.5 m,
// while in 7,5 the comma ends the value at 7. A bare comma leaves its target untouched; a slash
// does too and ends the read, so every later target keeps its value. r*v gives v r times, and r*
// gives r null values.
TEST_F(TextFileTest, FreeFormReadOfReals) {
  const std::vector<RealReadCase> cases = {
      {"7.5,comment", {7.5}},
      {"7.5 m", {7.5}},
      {"7,5", {7.0}},
      {"  \t7.5", {7.5}},
      {"-.5", {-0.5}},
      {"+10", {10.0}},
      {"2.5E3", {2500.0}},
      {"2.5d3", {2500.0}},
      {"1D-2", {0.01}},
      {"3.", {3.0}},
      {"\r\n  \r\n\r\n7.5", {7.5}},  // empty lines are passed over
      {"1 2 3", {1.0, 2.0, 3.0}},
      {"1\r\n2,\r\n3", {1.0, 2.0, 3.0}},
      {"1 , 2", {1.0, 2.0}},
      // null values keep the targets' values
      {",", {kUnset}},
      {"/", {kUnset}},
      {" , 2", {kUnset, 2.0}},
      {"1,,3", {1.0, kUnset, 3.0}},
      {"1, ,3", {1.0, kUnset, 3.0}},
      {"1 2 / 3", {1.0, 2.0, kUnset}},
      {"1/", {1.0, kUnset}},
      // repeat counts
      {"3*2.5", {2.5, 2.5, 2.5}},
      {"2*,4", {kUnset, kUnset, 4.0}},
      {"2* 4", {kUnset, kUnset, 4.0}},
      {"1 2*7", {1.0, 7.0, 7.0}},
  };
  for (const RealReadCase& c : cases) {
    OpenWith(std::string(c.input) + "\r\n");
    // Each target starts at kUnset, so a null value shows up as that number kept.
    std::vector<double> values(c.expected.size(), kUnset);
    std::vector<ReadTarget> targets;
    for (double& v : values) targets.push_back(ReadTarget::Real(v));
    // The targets are spelled out as a braced list; the cases have one to three of them.
    switch (targets.size()) {
      case 1:
        ReadFreeForm(kTestUnit, {targets[0]});
        break;
      case 2:
        ReadFreeForm(kTestUnit, {targets[0], targets[1]});
        break;
      default:
        ReadFreeForm(kTestUnit, {targets[0], targets[1], targets[2]});
        break;
    }
    EXPECT_EQ(values, c.expected) << "input: " << c.input;
  }
}

TEST_F(TextFileTest, FreeFormReadOfTextAndIntegers) {
  struct Case {
    const char* input;
    int width;
    std::string expected;
  };
  // A text target of width w takes w characters, padded with blanks when shorter. An unquoted
  // value stops at a blank or a comma. A quoted value keeps blanks, commas and slashes, and a
  // doubled quote inside it stands for one.
  const std::vector<Case> texts = {
      {"07", 2, "07"},         {"7", 2, "7 "},
      {"123", 2, "12"},        {"   07 and more words", 2, "07"},
      {"\r\n\r\n07", 2, "07"}, {"'0 7'", 2, "0 "},
      {"\"a,b/\"", 4, "a,b/"}, {"'it''s'", 4, "it's"},
      {"ab,cd", 4, "ab  "},    {"2*xy", 2, "xy"},
  };
  for (const Case& c : texts) {
    OpenWith(std::string(c.input) + "\r\n");
    std::string value = "??";
    ReadFreeForm(kTestUnit, {ReadTarget::Text(value, c.width)});
    EXPECT_EQ(value, c.expected) << "input: " << c.input;
  }
  struct IntegerCase {
    const char* input;
    std::int32_t expected;
  };
  for (const IntegerCase& c : std::vector<IntegerCase>{
           {"3", 3}, {"-12 label", -12}, {"+4,x", 4}, {",", 99}, {"2147483647", 2147483647}}) {
    OpenWith(std::string(c.input) + "\r\n");
    std::int32_t value = 99;
    ReadFreeForm(kTestUnit, {ReadTarget::Integer(value)});
    EXPECT_EQ(value, c.expected) << "input: " << c.input;
  }
}

// Values longer than the part of them the reader keeps: converted from
// their sign, first digits and exponent to what strtod makes of the whole.
TEST_F(TextFileTest, LongValuesConvertAsTheirWholeText) {
  const std::string zeros(6000, '0');
  std::string digits;
  // The digit at place i is (i·7 + 3) mod 10, so digits cycles 3, 0, 7, 4, 1, 8, 5, 2, 9, 6 with
  // no long runs.
  for (int i = 0; i < 6000; ++i) digits += static_cast<char>('0' + (i * 7 + 3) % 10);
  // Each text is thousands of characters long, with leading zeros, exponents padded with zeros,
  // long fractions and subnormal results.
  const std::vector<std::string> reals = {
      zeros + "1.5",
      "-" + zeros + "2.5E" + zeros + "3",
      "1." + zeros + "1",
      "0." + zeros + "123",
      "." + digits + "D-5",
      digits.substr(0, 300) + "." + digits,
      "1." + digits + "e-310",
      "4.9406564584124654" + digits + "e-324",
      "+" + zeros,
      "-0." + zeros + "e" + zeros,
  };
  for (const std::string& text : reals) {
    OpenWith(text + " comment\r\n");
    double value = kUnset;
    ReadFreeForm(kTestUnit, {ReadTarget::Real(value)});
    std::string plain = text;
    // strtod reads no D exponent, so D becomes E to get the expected value.
    std::replace(plain.begin(), plain.end(), 'D', 'E');
    const double expected = std::strtod(plain.c_str(), nullptr);
    // The sign is checked on its own because EXPECT_EQ counts 0.0 and -0.0 equal. -0. followed by
    // zeros must stay a minus zero.
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text.substr(0, 40);
    EXPECT_EQ(value, expected) << text.substr(0, 40);
  }
  OpenWith(zeros + "42\r\n");
  std::int32_t integer = 0;
  ReadFreeForm(kTestUnit, {ReadTarget::Integer(integer)});
  EXPECT_EQ(integer, 42);
  OpenWith(digits + ",\r\n");
  std::string text;
  ReadFreeForm(kTestUnit, {ReadTarget::Text(text, 2)});
  EXPECT_EQ(text, digits.substr(0, 2));

  struct Bad {
    std::string input;
    bool integer;
    int number;
  };
  // A 1 followed by 6000 zeros is 10^6000, past any double or int32, so it ends with 64. Letters
  // or an e glued to digits, two points, and a quoted real end with 59. As an integer, a point is
  // a syntax error.
  for (const Bad& c : std::vector<Bad>{{"1" + zeros, false, 64},
                                       {"-1" + zeros + "e" + zeros + "1", false, 64},
                                       {digits + "x", false, 59},
                                       {digits + "e", false, 59},
                                       {"." + zeros + ".", false, 59},
                                       {"'" + digits + "'", false, 59},
                                       {"1" + zeros, true, 64},
                                       {zeros + ".0", true, 59}}) {
    OpenWith(c.input + "\r\n");
    double real = 0.0;
    std::int32_t whole = 0;
    const std::string number = "\\(" + std::to_string(c.number) + "\\)";
    if (c.integer) {
      EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Integer(whole)}),
                  ::testing::ExitedWithCode(c.number), number)
          << c.input.substr(0, 40);
    } else {
      EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(real)}),
                  ::testing::ExitedWithCode(c.number), number)
          << c.input.substr(0, 40);
    }
  }

  // A long value after another value of the same read is judged on its own
  // characters, not on what the value before it had: ".E" has no digit of
  // its own, and a long run of digits is an integer however the value
  // before it was written.
  OpenWith("1.5 .E" + zeros + "1\r\n");
  double first = 0.0;
  double second = 0.0;
  EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(first), ReadTarget::Real(second)}),
              ::testing::ExitedWithCode(59), "\\(59\\)");
  OpenWith("2.5 1" + zeros + "\r\n");
  std::int32_t whole = 0;
  EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(first), ReadTarget::Integer(whole)}),
              ::testing::ExitedWithCode(64), "\\(64\\)");
}

// A CR is part of a line unless an LF follows it, also where the two meet
// at the edge of what one read of the file brings.
TEST_F(TextFileTest, CarriageReturnsAtTheEdgeOfAReadChunk) {
  // The pads shift the CR LF after 7, and the lone CR inside 8, CR, 9, one byte at a time, so a
  // read boundary near 65536 falls before, between or after them.
  for (std::size_t pad : {65533u, 65534u, 65535u, 65536u}) {
    OpenWith(std::string(pad, ' ') + "7\r\n8\r9\r\n");
    double a = kUnset;
    std::string b;
    ReadFreeForm(kTestUnit, {ReadTarget::Real(a)});
    ReadFreeForm(kTestUnit, {ReadTarget::Text(b, 3)});
    EXPECT_EQ(a, 7.0) << pad;
    // The lone CR has no LF after it, so it is part of the text and b holds three characters.
    EXPECT_EQ(b, "8\r9") << pad;
  }
}

TEST_F(TextFileTest, EachReadStartsOnANewLine) {
  // Every read moves to a new line, and what is left of the line before is dropped: 2 and 3 are
  // lost. The slash line ends c's read as null, and a read with no targets passes over "skipped
  // 8". A bare LF also ends a line, and the last line needs no ending.
  OpenWith("1 2 3\r\n,\r\n/ 9\r\nskipped 8\r\n4\n5");
  double a = kUnset, b = kUnset, c = kUnset, d = kUnset, e = kUnset;
  ReadFreeForm(kTestUnit, {ReadTarget::Real(a)});
  ReadFreeForm(kTestUnit, {ReadTarget::Real(b)});
  ReadFreeForm(kTestUnit, {ReadTarget::Real(c)});
  ReadFreeForm(kTestUnit, {});
  ReadFreeForm(kTestUnit, {ReadTarget::Real(d)});
  ReadFreeForm(kTestUnit, {ReadTarget::Real(e)});
  EXPECT_EQ(std::vector<double>({a, b, c, d, e}), std::vector<double>({1, kUnset, kUnset, 4, 5}));
}

TEST_F(TextFileTest, MalformedValuesEndTheRun) {
  struct Case {
    const char* input;
    bool integer;
    int number;
  };
  // 59 covers text that is not a value of the target's kind, including 0*5, a repeat count of
  // zero. 64 covers a well-formed number out of range.
  const std::vector<Case> cases = {
      {"7.5m", false, 59}, {"abc", false, 59},   {"1.5.2", false, 59},  {".", false, 59},
      {"1e", false, 59},   {"'7.5'", false, 59}, {"0*5", false, 59},    {"3.0", true, 59},
      {"3e2", true, 59},   {"1e999", false, 64}, {"-1D400", false, 64}, {"2147483648", true, 64},
  };
  for (const Case& c : cases) {
    OpenWith(std::string(c.input) + "\r\n");
    double real = 0.0;
    std::int32_t integer = 0;
    // The message is chosen from the number, because the two numbers have different wording.
    const std::string message = c.number == 59 ? "list-directed I/O syntax error, unit 90, file "
                                               : "input conversion error, unit 90, file ";
    if (c.integer) {
      EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Integer(integer)}),
                  ::testing::ExitedWithCode(c.number), message + PathPattern("in.txt"))
          << c.input;
    } else {
      EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(real)}),
                  ::testing::ExitedWithCode(c.number), message + PathPattern("in.txt"))
          << c.input;
    }
  }
}

TEST_F(TextFileTest, EndOfInputWhileAValueIsNeeded) {
  // An empty file, lines of only blanks, and fewer values than targets each end with 24.
  for (const char* input : {"", "\r\n   \r\n\t\r\n", "1"}) {
    OpenWith(input);
    double a = 0.0, b = 0.0;
    EXPECT_EXIT(ReadFreeForm(kTestUnit, {ReadTarget::Real(a), ReadTarget::Real(b)}),
                ::testing::ExitedWithCode(24), "end-of-file during read, unit 90")
        << input;
  }
  OpenWith("only line\r\n");
  // A read with no targets still uses up the one line, so the next such read hits end of file.
  ReadFreeForm(kTestUnit, {});
  EXPECT_EXIT(ReadFreeForm(kTestUnit, {}), ::testing::ExitedWithCode(24),
              "end-of-file during read, unit 90");
}

TEST_F(TextFileTest, FixedReadOfTheTitle) {
  const std::string longTitle(100, 'L');
  struct Case {
    std::string title;
    std::string expected;
  };
  // A70 reads exactly 70 characters: short titles are padded with blanks, long ones cut, and an
  // empty line gives all blanks.
  for (const Case& c : std::vector<Case>{{"short title", "short title" + std::string(59, ' ')},
                                         {longTitle, std::string(70, 'L')},
                                         {"", std::string(70, ' ')}}) {
    OpenWith("heading\r\n" + c.title + "\r\nignored 1\r\n2.5\r\n");
    std::string title;
    // The first slash passes over the heading, A70 takes the title, and the last slash moves onto
    // "ignored 1". The next free-form read then starts on a new line, at 2.5.
    ReadFixed(kTestUnit, "(/,A70,/)", {&title});
    EXPECT_EQ(title, c.expected);
    double next = 0.0;
    ReadFreeForm(kTestUnit, {ReadTarget::Real(next)});
    EXPECT_EQ(next, 2.5);
  }
}

TEST_F(TextFileTest, FixedReadNeedsAllThreeLines) {
  // Two lines or fewer end with 24, because the last slash needs a third line.
  for (const char* input : {"", "heading\r\n", "heading\r\ntitle\r\n"}) {
    OpenWith(input);
    std::string title;
    EXPECT_EXIT(ReadFixed(kTestUnit, "(/,A70,/)", {&title}), ::testing::ExitedWithCode(24),
                "end-of-file during read, unit 90")
        << input;
  }
}

}  // namespace
}  // namespace morvenda
