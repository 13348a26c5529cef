#include "entry/input_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "entry/run_files.h"
#include "model/records.h"
#include "tests/support/false_restrict.h"
#include "tests/support/test_support.h"
#include "text/fatal.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

using testing::ReadFileBytes;
using testing::ScratchDir;
using testing::SplitLines;
using testing::WriteFileBytes;

// tests/data/round_case.txt: Lwl 10, ratios 2.5 and 2.5, Bdeck/Bwl 1.1,
// CP 0.55, CM 0.8, LCB 0.52, LCF 0.5, Awl 5.5, angles 90 and 10, D 0.1,
// TOH 5, transom 999, stern 0.5, U-section 2, foreship 2, selector 3; value
// lines 4 and 6 carry comments, line 40 is never read.
class InputFileTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseAllFiles(); }

  // The round case with some lines replaced (1-based) and cut after
  // `lastLine` lines (0: keep all), opened on the input unit.
  void OpenCase(const std::map<int, std::string>& edits = {}, int lastLine = 0) {
    std::vector<std::string> lines =
        SplitLines(ReadFileBytes(std::string(MORVENDA_TEST_DATA_DIR) + "/round_case.txt"));
    for (const auto& [number, text] : edits) lines[static_cast<std::size_t>(number - 1)] = text;
    if (lastLine > 0) lines.resize(static_cast<std::size_t>(lastLine));
    std::string bytes;
    for (const std::string& line : lines) bytes += line + (line.ends_with('\r') ? "\n" : "\r\n");
    path_ = (dir_ / "MV01IN.TXT").string();
    WriteFileBytes(path_, bytes);
    OpenFile(kInputUnit, path_, FileUse::kRead);
  }

  void Read() {
    const CaseFile read = ReadInputFile();
    hull_ = read.hull;
    title_ = read.runTitle;
    selector_ = read.exportSelector;
  }

  HullParametersRecord hull_{};
  ScratchDir dir_{testing::SharedWithDeathTests{}};
  std::string path_;
  std::string title_;
  std::int32_t selector_ = -7;
};

TEST_F(InputFileTest, ReadsTitleAndConvertsEveryValue) {
  OpenCase();
  Read();
  const HullParametersRecord& h = hull_;
  EXPECT_EQ(title_, "Round hull of the input tests" + std::string(41, ' '));
  EXPECT_EQ(h.Lwl, 10.0);
  EXPECT_EQ(h.Bwl, 4.0);
  EXPECT_EQ(h.Tcb, 1.6);
  EXPECT_EQ(h.BdeckRatio, 1.1);
  EXPECT_EQ(h.Bdeck, 4.4);
  EXPECT_EQ(h.CP, 0.55);
  EXPECT_EQ(h.CM, 0.8);
  EXPECT_EQ(h.LCB, -0.20000000000000018);
  EXPECT_EQ(h.LCF, 0.0);
  EXPECT_EQ(h.AwlCoef, 5.5);
  EXPECT_EQ(h.DwlAngle, 1.5707963267948966);
  EXPECT_EQ(h.KeelAngle, 0.17453292519943295);
  EXPECT_EQ(h.D, 1.0);
  EXPECT_EQ(h.TOH, 0.05);
  EXPECT_EQ(h.TransomInput, 999.0);
  EXPECT_EQ(h.SternInput, 0.5);
  EXPECT_EQ(h.U_SEC, 2.0);
  EXPECT_EQ(h.ForeshipFactor, 1.2);
  EXPECT_EQ(h.Pi, 3.141592653589793);
  EXPECT_EQ(selector_, 3);
}

TEST_F(InputFileTest, ReadsExactlyThirtyEightLines) {
  OpenCase({}, 38);
  Read();
  EXPECT_EQ(selector_, 3);
}

TEST_F(InputFileTest, NullValuesConvertLikeZero) {
  // LCB line 16, DWL angle line 22, foreship line 36, selector line 38
  OpenCase({{16, ","}, {22, "/ no angle"}, {36, " , foreship"}, {38, ","}});
  Read();
  EXPECT_EQ(hull_.LCB, 5.0);
  EXPECT_EQ(hull_.DwlAngle, 0.0);
  EXPECT_EQ(hull_.ForeshipFactor, 1.0);
  EXPECT_EQ(selector_, 0);
  EXPECT_EQ(hull_.LCF, 0.0);  // the reads after the nulls stay in step
}

TEST_F(InputFileTest, CommentLinesMayHoldAnything) {
  OpenCase({{5, "12.5 a number on a label line"}, {7, ""}, {37, "'quoted, / text"}});
  Read();
  EXPECT_EQ(hull_.Lwl, 10.0);
  EXPECT_EQ(hull_.Bwl, 4.0);
  EXPECT_EQ(selector_, 3);
}

TEST_F(InputFileTest, EmptyValueLineShiftsTheLaterValues) {
  // Line 4 empty, the length on line 5: line 6 is passed over, and line 7
  // (a label) is read as the length/beam ratio.
  OpenCase({{4, ""}, {5, "10.0"}});
  EXPECT_EXIT(Read(), ::testing::ExitedWithCode(59),
              "list-directed I/O syntax error, unit 1, file " + testing::RegexQuote(path_));
}

TEST_F(InputFileTest, BadFilesEndTheRun) {
  struct Case {
    std::map<int, std::string> edits;
    int lastLine;
    int number;
  };
  const std::vector<Case> cases = {
      {{{4, "12m"}}, 0, 59},     // text glued to the number
      {{{30, "auto"}}, 0, 59},   // text for a real
      {{{38, "3.0"}}, 0, 59},    // the selector takes digits only
      {{{12, "1e999"}}, 0, 64},  // beyond the doubles
      {{}, 37, 24},              // the selector line is missing
      {{}, 2, 24},               // the title read needs three lines
      {{{38, ""}}, 38, 24},      // an empty last value line
  };
  for (const Case& c : cases) {
    OpenCase(c.edits, c.lastLine);
    EXPECT_EXIT(Read(), ::testing::ExitedWithCode(c.number),
                "severe \\(" + std::to_string(c.number) + "\\): .*, unit 1, file " +
                    testing::RegexQuote(path_));
  }
}

TEST_F(InputFileTest, ZeroRatioEndsTheRunWithTheFloatingPointTrap) {
  struct Case {
    std::map<int, std::string> edits;
    int number;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{{6, "0"}}, 73, "floating divide by zero"},
      {{{8, "0"}}, 73, "floating divide by zero"},
      {{{4, "0"}, {6, "0"}}, 65, "floating invalid"},
  };
  for (const Case& c : cases) {
    OpenCase(c.edits);
    EXPECT_EXIT(
        {
          SetUpFloatingPointAndEvents(FlushOutputForEnd);
          Read();
        },
        ::testing::ExitedWithCode(c.number), std::string("error \\(.*\\): ") + c.message);
  }
}

// The title's 70 bytes never end inside a character of several bytes.
TEST_F(InputFileTest, TheTitleIsNotCutInsideACharacter) {
  const std::string a67(67, 'a');
  const std::string a68(68, 'a');
  const std::string a69(69, 'a');
  const struct {
    std::string line;
    std::string title;
  } cases[] = {
      {a69 + "\xC3\xA9 end", a69 + " "},         // é over the cut
      {a68 + "\xE2\x82\xAC end", a68 + "  "},    // € over the cut
      {a69 + "\xF0\x9F\x9A\xA2", a69 + " "},     // a four-byte ship
      {a67 + "\xF0\x9F\x9A\xA2", a67 + "   "},   // its start three bytes back
      {a68 + "\xC3\xA9 end", a68 + "\xC3\xA9"},  // é ends at the cut
      {a69 + "\xE9 end", a69 + "\xE9"},          // Latin-1 é: one byte
      {a69 + "\xC3", a69 + "\xC3"},              // no character follows
      {a69 + "\xE0\x80\x80", a69 + "\xE0"},      // not well formed
      {a69 + "x\xC3\xA9", a69 + "x"},            // single bytes at the cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CloseAllFiles();
    OpenCase({{2, c.line}});
    Read();
    EXPECT_EQ(title_, c.title);
  }
}

TEST(TitleOfARun, GoesIntoTheReportAndTheAreaCurveWithoutAPartCharacter) {
  ScratchDir dir;
  const std::string example = ReadFileBytes(std::string(MORVENDA_EXAMPLES_DIR) + "/MV01IN.TXT");
  const std::string title = std::string(69, 'a') + "\xC3\xA9";
  WriteFileBytes(dir / "MV01IN.TXT", testing::ReplaceLines(example, {{2, title}}));
  ASSERT_EQ(testing::RunMorvenda(dir.path(), "01\n\n").exitStatus, 0);
  MORVENDA_FALSE_RESTRICT_OFF
  const std::string field = " " + std::string(69, 'a') + " ";
  MORVENDA_FALSE_RESTRICT_ON
  EXPECT_NE(ReadFileBytes(dir / "MVOut_01.TXT").find("\r\n" + field + "\r\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir / "ASEC_01.CSV").rfind(field + ",\r\n", 0), 0u);
}

TEST(SpacingTables, CosineSpacingAndKeelDepth) {
  SpacingTablesRecord t{};
  const double tcb = 1.6;
  InitSpacingTables(t, tcb, 3.141592653589793);
  EXPECT_EQ(t.CosineSpacing(1), 0.00012336751833941229);
  EXPECT_EQ(t.CosineSpacing(50), 0.29289321881345254);
  EXPECT_EQ(t.CosineSpacing(100), 1.0000000000000002);
  EXPECT_EQ(t.KeelDepth(4), 0.0);
  EXPECT_EQ(t.KeelDepth(10), 0.7155417527999326);
  EXPECT_NEAR(t.KeelDepth(10) / tcb, 0.4472135954999578, 1e-15);
  EXPECT_EQ(t.KeelDepth(19), 1.5891108513026513);
  EXPECT_EQ(t.KeelDepth(20), tcb);  // bit for bit, not the formula's value
  for (int i = 5; i <= 20; ++i) EXPECT_GT(t.KeelDepth(i), t.KeelDepth(i - 1)) << i;
}

}  // namespace
}  // namespace morvenda
