// The background, difference and simulated pattern files and the
// renormalisation from a raw data file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/results/pattern_point_files.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Pattern 1 with n points from x0 in steps of 0.05; the job's files in a
// folder of the test's own.
struct Pattern_Fixture {
  test::Job_Fixture job;
  std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/points_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string code = dir + "/job";
  explicit Pattern_Fixture(int n) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tables::Run_File_Names.File_Code() = code.c_str();
    tables::Run_File_Names.Data_File_Name[1] = (dir + "/data1").c_str();
    auto& P = tables::Pattern_Tables(1);
    P.Npts = n;
    P.Thmin = 10.0f;
    P.Step = 0.05f;
    P.Thmax = 10.0f + 0.05f * static_cast<float>(n - 1);
    P.Step_Const = true;
    P.Nba = 0;
    auto& R = dimensions::Refinement_Arrays;
    for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.VAR, &R.BK}) a->allocate({n, 1});
    for (int p = 1; p <= n; ++p) R.TXV(p, 1) = 10.0f + 0.05f * static_cast<float>(p - 1);
  }
};

}  // namespace

// Ppl 2 in both layouts; NINT rounds halves away from zero.
TEST(PatternPointFiles, BackgroundInBothLayouts) {
  Pattern_Fixture f(12);
  auto& R = dimensions::Refinement_Arrays;
  const float bk[12] = {20.5f, -2.5f, 2.5f, 1.49f, 0.0f, 100.0f, -0.5f, 7.0f, 8.0f, 9.0f, 10.0f, 11.5f};
  for (int p = 1; p <= 12; ++p) R.BK(p, 1) = bk[p - 1];
  results::Write_Point_Pattern_File(1, 2, 0.5f);
  const auto got = lines_of(f.code + ".bac");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "        9.500000        0.050000       10.050000  Background of: " + f.dir + "/data1");
  EXPECT_EQ(got[1], "      21      -3       3       1       0     100      -1       7       8       9");
  EXPECT_EQ(got[2], "      10      12");

  tables::Pattern_Tables(1).Step_Const = false;
  results::Write_Point_Pattern_File(1, 2, 0.5f);
  const auto var = lines_of(f.code + ".bac");
  ASSERT_EQ(var.size(), 13u);
  EXPECT_EQ(var[0], "!  Background of: " + f.dir + "/data1");
  EXPECT_EQ(var[1], "        9.5000       20.5000");
  EXPECT_EQ(var[2], "        9.5500       -2.5000");
}

// Ppl 3 names the job's file code; Ppl 4 has its header, Y - YC and sqrt(VAR).
TEST(PatternPointFiles, DifferenceAndDifferencePlusBackground) {
  Pattern_Fixture f(3);
  auto& R = dimensions::Refinement_Arrays;
  for (int p = 1; p <= 3; ++p) {
    R.BK(p, 1) = 10.0f;
    R.Y(p, 1) = 50.0f + static_cast<float>(p);
    R.YC(p, 1) = 30.0f;
    R.VAR(p, 1) = 16.0f * static_cast<float>(p * p);
  }
  results::Write_Point_Pattern_File(1, 3, 0.0f);
  auto got = lines_of(f.code + ".bac");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "       10.000000        0.050000       10.100000  Difference of: " + f.code);
  EXPECT_EQ(got[1], "      11      12      13");
  tables::Pattern_Tables(1).Step_Const = false;
  results::Write_Point_Pattern_File(1, 3, 0.0f);
  got = lines_of(f.code + ".bac");
  EXPECT_EQ(got[0], "!  Difference pattern for : " + f.code);

  observed_data::Pattern_Data(1).Sample_Temperature = 295.5f;
  results::Write_Point_Pattern_File(1, 4, 0.25f);
  got = lines_of(f.code + ".bac");
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0], "XYDATA");
  EXPECT_EQ(got[1], "Zero-corrected difference pattern + background of:" + f.code);
  EXPECT_EQ(got[2], "INTER   1.0  1.0  0      0.050000");
  EXPECT_EQ(got[3], "TEMP      295.5000");
  EXPECT_EQ(got[4], "2Theta/TOF/E(KeV)     Intensity         Sigma");
  EXPECT_EQ(got[5], std::string(45, '-'));
  EXPECT_EQ(got[6], "           9.7500         21.00          4.00");
  EXPECT_EQ(got[8], "           9.8500         23.00         12.00");
}

// A pattern calculation: with a seed the noise is reproducible and
// (sim - Y)/sqrt(Y) has mean 0 and variance 1; a refinement (electron data
// included) writes no .sim.
TEST(PatternPointFiles, SimulatedPatternHasPoissonNoise) {
  constexpr int n = 20000;
  Pattern_Fixture f(n);
  auto& R = dimensions::Refinement_Arrays;
  std::vector<float> mean(n);
  auto fill = [&] {
    for (int p = 1; p <= n; ++p) {
      mean[static_cast<std::size_t>(p - 1)] = 40.0f + static_cast<float>(p % 700);
      R.Y(p, 1) = mean[static_cast<std::size_t>(p - 1)];
    }
  };
  auto& P = tables::Pattern_Tables(1);
  tables::Control_File_Head.Title = "COMM Simulated rutile";
  P.Job = 4;
  fill();
  results::Write_Simulated_Pattern(1);
  EXPECT_FALSE(std::filesystem::exists(f.code + ".sim"));
  EXPECT_EQ(R.Y(1, 1), mean[0]);

  P.Job = -2;
  results::Simulated_Pattern_Seed = {12345, 678};
  fill();
  results::Write_Simulated_Pattern(1);
  const auto first = lines_of(f.code + ".sim");
  ASSERT_EQ(first.size(), 1u + n / 8);
  EXPECT_EQ(first[0], "       10.000000        0.050000     1009.950012   Simulated rutile");
  double s = 0, s2 = 0;
  for (int p = 1; p <= n; ++p) {
    const double m = mean[static_cast<std::size_t>(p - 1)];
    const double z = (R.Y(p, 1) - m) / std::sqrt(m);
    s += z;
    s2 += z * z;
  }
  const double zbar = s / n, var = s2 / n - zbar * zbar;
  EXPECT_LT(std::fabs(zbar), 3.0 / std::sqrt(n));
  EXPECT_LT(std::fabs(var - 1.0), 3.0 * std::sqrt(2.0 / n));
  // The file holds the counts of Y, eight a line.
  int k1 = 0;
  ASSERT_EQ(runtime::Read_Internal(first[1].substr(0, 10), "(I10)", {k1}), runtime::Io_Ok);
  EXPECT_EQ(static_cast<float>(k1), R.Y(1, 1));
  fill();
  results::Write_Simulated_Pattern(1);
  EXPECT_EQ(lines_of(f.code + ".sim"), first);
  results::Simulated_Pattern_Seed = {};
}

// The raw file gives start, step and end after four lines, then pairs of
// normalisation and counts; a short file renormalises the points it gives.
TEST(PatternPointFiles, RenormalisationFromRawData) {
  Pattern_Fixture f(6);
  auto& R = dimensions::Refinement_Arrays;
  for (int p = 1; p <= 6; ++p) {
    R.VAR(p, 1) = 4.0f;
    R.Y(p, 1) = 1.0f;
    R.YC(p, 1) = 100.0f;
  }
  {
    std::ofstream raw(f.dir + "/data1.dat");
    raw << "h1\nh2\nh3\nh4\n 10.0 0.05 10.2\n";
    // Three pairs on one line, then the file ends: points 4 and 5 keep VAR 4.
    raw << "     2       500     4       600     6       700\n";
  }
  results::Renormalise_From_Raw_Data(1);
  // m = 5: mean of 2, 4, 6, 4, 4 = 4.
  const float want_yc[6] = {50.0f, 100.0f, 150.0f, 100.0f, 100.0f, 100.0f};
  const float want_y[6] = {500.0f, 600.0f, 700.0f, 1.0f, 1.0f, 1.0f};
  for (int p = 1; p <= 6; ++p) {
    EXPECT_FLOAT_EQ(R.YC(p, 1), want_yc[p - 1]) << p;
    EXPECT_EQ(R.Y(p, 1), want_y[p - 1]) << p;
  }

  // m from the file is bounded by the pattern's points; a mean of 0 leaves YC.
  {
    std::ofstream raw(f.dir + "/data1.dat");
    raw << "h1\nh2\nh3\nh4\n 10.0 0.05 99.0\n";
    raw << "     0       500     0       600     0       700     0       1       0       1\n";
    raw << "     0       500\n";
  }
  for (int p = 1; p <= 6; ++p) R.VAR(p, 1) = 0.0f;
  results::Renormalise_From_Raw_Data(1);
  EXPECT_EQ(R.YC(1, 1), 50.0f);
  EXPECT_EQ(R.Y(6, 1), 500.0f);
  EXPECT_NE(f.job.window.find("average to 0"), std::string::npos) << f.job.window;
}

TEST(PatternPointFilesDeathTest, MissingRawFileStopsNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Pattern_Fixture f(3);
  EXPECT_EXIT(results::Renormalise_From_Raw_Data(1), ::testing::ExitedWithCode(1), "");
}
