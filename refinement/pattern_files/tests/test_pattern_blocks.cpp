// The pattern blocks of the listing and the calculated-pattern file: the
// layouts against committed copies (hand-checked, and read back by
// tests/data/check_pattern_files.py), the column order of the blocks, the
// background left as it was, and the plot range held to the points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern_fixture.h"
#include "platform/runtime/units.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/pattern_files/pattern_blocks.h"

using namespace qv;
using pattern_test::Job;
using pattern_test::Pattern_Spec;

namespace {

std::string blocks_of(Job& job, int n) {
  const std::string path = job.dir + "/blocks.out";
  runtime::Open_Unit(7, path, {runtime::File_Status::Replace, runtime::File_Action::Write});
  pattern_files::Write_Pattern_Blocks(n);
  runtime::Close_Unit(7);
  return path;
}

TEST(PatternBlocks, LayoutsOfFullAndPartialBlocks) {
  const struct {
    int npts, uni;
    float x0, step;
    const char* golden;
  } cases[] = {
      {240, 0, 10.0f, 0.05f, "blocks_240.out"},   // one block, no partial block
      {300, 1, 2000.0f, 7.5f, "blocks_300.out"},  // a partial block of one point per line
      {100, 2, 5.0f, 0.125f, "blocks_100.out"},   // no full block: header and a blank line
      {500, 0, 10.0f, 0.05f, "blocks_500.out"},   // two blocks and 20 points
  };
  for (const auto& c : cases) {
    Job job({{c.npts, c.uni, c.x0, c.step}});
    const std::vector<float> bk(&dimensions::Refinement_Arrays.BK(1, 1), &dimensions::Refinement_Arrays.BK(1, 1) + c.npts);
    const std::string path = blocks_of(job, 1);
    pattern_test::expect_golden(job, path, c.golden);
    // The background is read, never replaced.
    for (int i = 1; i <= c.npts; ++i) ASSERT_EQ(dimensions::Refinement_Arrays.BK(i, 1), bk[static_cast<std::size_t>(i - 1)]);
  }
}

TEST(PatternBlocks, PointsRunDownTheColumns) {
  Job job({{500, 0, 10.0f, 0.05f}});
  const auto lines = pattern_test::file_lines(blocks_of(job, 1));
  ASSERT_EQ(lines.size(), 2u * 62u + 62u);
  EXPECT_EQ(lines[0], "1 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC "
                      "VARIANCE 2THETA   YOBS    YCALC VARIANCE ");
  // Line j of block b holds points 240 b + j + 60 c, c = 0 to 3.
  auto x_at = [&](const std::string& l, int c) { return std::stof(l.substr(static_cast<std::size_t>(32 * c), 8)); };
  for (int b = 0; b < 2; ++b)
    for (int j = 1; j <= 60; ++j)
      for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(x_at(lines[static_cast<std::size_t>(62 * b + j)], c),
                        pattern_test::fx({500, 0, 10.0f, 0.05f}, 240 * b + j + 60 * c));
  EXPECT_EQ(lines[61], "");
  EXPECT_EQ(lines[124], "");
  EXPECT_EQ(lines[125], lines[0]);
  EXPECT_EQ(lines[126].size(), 32u);  // point 481 alone
  EXPECT_EQ(lines[146], "");          // line 21 of the partial block
}

TEST(CalcPattern, ConstantStepAndPlotRanges) {
  struct Case {
    float lo, hi, ymax, scale;
    int first, last;
    const char* golden;
  } cases[] = {
      {10.0f, 14.95f, 250000.0f, 2000.0f, 1, 100, "calc_whole.calc"},  // the whole pattern, f9.0
      {9.0f, 20.0f, 500.0f, 3.0f, 1, 100, "calc_outside.calc"},        // beyond both ends: held to the points
      {10.5f, 11.0f, 76.5f, 0.5f, 11, 21, "calc_part.calc"},           // 1.05 added before the truncation
  };
  for (const auto& c : cases) {
    Job job({{100, 0, 10.0f, 0.05f, c.scale}});
    auto& P = tables::Pattern_Tables(1);
    P.Plot_Xmin = c.lo;
    P.Plot_Xmax = c.hi;
    pattern_files::Write_Calc_Pattern(1, c.ymax);
    const std::string path = job.dir + "/data1.calc";
    pattern_test::expect_golden(job, path, c.golden);
    const auto lines = pattern_test::file_lines(path);
    ASSERT_GE(lines.size(), 3u);
    const int n = c.last - c.first + 1;
    EXPECT_EQ(lines.size(), 3u + static_cast<std::size_t>((n + 7) / 8)) << c.golden;
  }
}

TEST(CalcPattern, UnequalStepsAsXyPairs) {
  Job job({{60, 1, 1000.0f, 12.5f}});
  auto& P = tables::Pattern_Tables(1);
  P.Step_Const = false;
  P.Plot_Xmin = 1100.0f;
  P.Plot_Xmax = 5000.0f;  // beyond the last point: up to the last
  pattern_files::Write_Calc_Pattern(1, 500.0f);
  pattern_test::expect_golden(job, job.dir + "/data1.calc", "calc_xy.calc");
}

TEST(CalcPattern, AFileThatCannotBeOpenedIsReported) {
  Job job({{60, 0, 10.0f, 0.05f}});
  tables::Run_File_Names.Data_File_Name[1] = (job.dir + "/no/such/data1").c_str();
  pattern_files::Write_Calc_Pattern(1, 500.0f);
  EXPECT_NE(job.window.find("Error opening file: " + job.dir + "/no/such/data1.calc"), std::string::npos)
      << job.window;
}

}  // namespace

namespace {

// A write that the system refuses (a full device) is reported by name.
TEST(OutputFile, AWriteFailureIsReportedNamingTheFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Job job({Pattern_Spec{10}});
  pattern_files::Output_File f;
  ASSERT_TRUE(f.open("/dev/full"));
  for (int i = 0; i < 10000; ++i) f.line(std::string(100, 'x'));
  EXPECT_FALSE(f.close());
  EXPECT_NE(job.window.find("Error writing file: /dev/full"), std::string::npos) << job.window;
}

}  // namespace
