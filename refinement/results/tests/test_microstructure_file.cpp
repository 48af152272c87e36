// The .mic file as the phase pass drives it: the header by pattern kind, the
// reflection lines of the pattern-file stage, the averages and spreads of
// their sizes and strains, the "cannot be calculated" blocks, a file that
// cannot be opened, and the size and strain files of a phase with |Jvi| 5.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "library/structure/cell.h"
#include "refinement/results/microstructure_file.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

constexpr int Y_Slot = 16, U_Slot = 3;

struct Mic_Job {
  test::Final_Job job{100, {{21.0f, 0.1f, 50, 1, 0, 0}, {32.0f, 0.1f, 50, 1, 1, 0}, {43.0f, 0.1f, 50, 1, 1, 1}}};
  test::Listing_Files files;
  std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/mic_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string code = dir + "/job";
  Mic_Job() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tables::Run_File_Names.File_Code() = code.c_str();
    tables::Pattern_Tables(1).Res = 1;
    tables::Phase_Pattern_Tables(1, 1).Npr = 7;
    auto& R = dimensions::Refinement_Arrays;
    for (auto* a : {&R.GGI, &R.CCI}) a->allocate({3, 1});
    // Lorentzian size (Y) and Gaussian strain (U) broadening above an
    // instrument of 0.05 degrees in both widths.
    tables::Phase_Parameters.Value(1, Y_Slot, 1) = 0.04f;
    tables::Phase_Parameters.Value(1, U_Slot, 1) = 0.02f;
    for (int r = 1; r <= 3; ++r) {
      const float th = 0.5f * R.REFS(r, 2, 1) / 57.29578f;
      R.GGI(r, 1) = 0.05f * 0.05f;
      R.CCI(r, 1) = 0.05f;
      R.HALFG(r, 1) = std::sqrt(0.05f * 0.05f + 0.02f * std::tan(th) * std::tan(th));
      R.HALFL(r, 1) = 0.05f + 0.04f / std::cos(th);
      R.GAM(r, 1) = 0.5f;
    }
  }
  void run() {
    results::Write_Microstructure_Header(1, 1);
    for (int j = 1; j <= 3; ++j) results::Write_Microstructure_Line(1, 1, j, 100.0f * j, 99.0f * j);
    results::Write_Microstructure_Closing(1, 1);
  }
};

double column(const std::string& line, int c) {
  std::istringstream in(line);
  double v = 0;
  for (int i = 0; i < c; ++i) in >> v;
  return v;
}

}  // namespace

// The closing lines are the mean and the spread sqrt(<v^2> - <v>^2) of the
// sizes and strains of the reflection lines.
TEST(MicrostructureFile, AveragesAndSpreadsOfTheReflectionLines) {
  Mic_Job m;
  m.run();
  const auto got = lines_of(m.code + "1.mic");
  ASSERT_EQ(got.size(), 57u);
  EXPECT_EQ(got[0], "!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)");
  EXPECT_EQ(got[2], "!  Pattern No:  1 Phase No:   1 Corundum" + std::string(22, ' '));
  // The code in all its 512 characters.
  EXPECT_EQ(got[3], "!  Code of PCR-file: " + m.code + std::string(512 - m.code.size(), ' '));
  double s = 0, s2 = 0, e = 0, e2 = 0;
  for (int j = 51; j < 54; ++j) {
    const double size = column(got[static_cast<std::size_t>(j)], 10), strain = column(got[static_cast<std::size_t>(j)], 11);
    s += size, s2 += size * size, e += strain, e2 += strain * strain;
  }
  EXPECT_EQ(got[54], "");
  const double as = s / 3, ae = e / 3;
  EXPECT_NEAR(column(got[55].substr(63), 1), as, 0.01);
  EXPECT_NEAR(std::stod(got[55].substr(75, 9)), std::sqrt(std::fabs(s2 / 3 - as * as)), 0.02);
  EXPECT_NEAR(column(got[56].substr(63), 1), ae, 1e-4);
  EXPECT_EQ(results::Current_Microstructure_Sums().size_count, 3);
  EXPECT_EQ(results::Current_Microstructure_Sums().strain_count, 3);
  // The running sum of sizes stays below 15000 here: the limit is the sum.
  EXPECT_NEAR(results::Current_Microstructure_Sums().max_size, s, 0.05 * 3);
}

TEST(MicrostructureFile, CannotBeCalculatedAndOtherKinds) {
  Mic_Job m;
  // Refined Lorentzian widths below the instrument's: resolution limited
  // lines, no size and no strain.
  auto& R = dimensions::Refinement_Arrays;
  tables::IRF_Tables(1).Gamma0_i = 0.1f;
  tables::Pattern_Tables(1).Uni = 1;
  m.run();
  const auto got = lines_of(m.code + "1.mic");
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got[0], "!   Microstructural analysis not available at present for T.O.F.");
  EXPECT_NE(got[1].find(" <- Resolution limited"), std::string::npos);
  EXPECT_EQ(got[5], "  Average apparent size cannot be calculated (no size broadening)! ");
  EXPECT_EQ(got[10], "  Average apparent strain cannot be calculated! ");
  // Energy dispersive: no header and no line of a broadened reflection.
  tables::Pattern_Tables(1).Uni = 2;
  tables::Phase_Pattern_Tables(1, 1).Npr = 5;
  for (int r = 1; r <= 3; ++r) R.HALFL(r, 1) = 0.2f;
  m.run();
  EXPECT_TRUE(lines_of(m.code + "1.mic").empty());
}

TEST(MicrostructureFile, AFileThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
  Mic_Job m;
  tables::Run_File_Names.File_Code() = (m.dir + "/missing/job").c_str();
  m.run();
  EXPECT_FALSE(std::filesystem::exists(m.dir + "/missing"));
  EXPECT_NE(m.job.window.find("job1.mic"), std::string::npos) << m.job.window;
}

TEST(MicrostructureFile, SizeAndStrainFilesOfAPhaseWithJvi5) {
  Mic_Job m;
  tables::Phase_Tables(1).Jvi = -5;
  tables::Phase_Cell[1].Lengths = {4.76f, 4.76f, 12.99f};
  tables::Phase_Cell[1].Angles = {90.0f, 90.0f, 120.0f};
  cell::Set_Cell_Params(tables::Phase_Cell[1].Lengths, tables::Phase_Cell[1].Angles, tables::Phase_Cell[1]);
  m.run();
  for (const char* f : {"_size_1.siz", "_strain_1.str", "_size_1.bin", "_size_1.vts", "_size_1.ggrid",
                        "_strain_1.bin"})
    EXPECT_TRUE(std::filesystem::exists(m.code + f)) << f;
  EXPECT_EQ(lines_of(m.code + "_size_1.siz").size(), 32851u + 26u);
}
