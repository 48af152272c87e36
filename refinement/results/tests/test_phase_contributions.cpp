// The contribution of each phase: the peaks of the phases add up to the
// calculated profile without background, the variances are untouched, and
// the .sub file in both layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/phase_contributions.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/cycle/phase_contributions.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Two phases, Gaussian peaks (profile 0), overlapping.
test::Final_Job two_phase_job() {
  test::Final_Job job(400, {{11.0f, 0.20f, 80.0f, 1, 0, 0, 1, 1},
                            {11.1f, 0.25f, 50.0f, 1, 1, 0, 1, 2},
                            {12.3f, 0.22f, 120.0f, 1, 1, 1, 1, 1},
                            {12.4f, 0.30f, 40.0f, 2, 0, 0, 1, 2}});
  tables::Job_Controls.Nph = 2;
  auto& p2 = tables::Phase_Pattern_Tables(2, 1);
  p2.Contribution = 1;
  p2.Npr = 0;
  tables::Phase_Tables(2).Name = "Second phase";
  tables::Phase_Parameters.Value(2, 1, 1) = 0.5f;
  return job;
}

}  // namespace

TEST(PhaseContributions, PhasesAddUpToThePeaksAndLeaveTheVariances) {
  auto job = two_phase_job();
  auto& R = dimensions::Refinement_Arrays;
  std::vector<float> var(static_cast<std::size_t>(job.npts));
  for (int i = 1; i <= job.npts; ++i) var[static_cast<std::size_t>(i - 1)] = R.VAR(i, 1) = 7.0f + 0.001f * i;
  const auto a = cycle::Calc_Phase_Contribution(1, 1, false);
  const auto b = cycle::Calc_Phase_Contribution(1, 2, false);
  ASSERT_EQ(a.size(), static_cast<std::size_t>(job.npts));
  double worst = 0.0;
  for (int i = 1; i <= job.npts; ++i) {
    const double peaks = R.YC(i, 1) - R.BK(i, 1);
    const double sum = a[static_cast<std::size_t>(i - 1)] + b[static_cast<std::size_t>(i - 1)];
    worst = std::max(worst, std::fabs(sum - peaks) / std::max(1.0, std::fabs(peaks)));
    EXPECT_EQ(R.VAR(i, 1), var[static_cast<std::size_t>(i - 1)]);
  }
  EXPECT_LT(worst, 1.0e-5);
  // A perturbed reference is caught.
  EXPECT_GT(std::fabs(a[100] + b[100] - 1.001 * (R.YC(101, 1) - R.BK(101, 1))), 1.0e-5 * (R.YC(101, 1) - R.BK(101, 1)));
}

TEST(PhaseContributions, SubFileLayouts) {
  auto job = two_phase_job();
  const std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/sub_layouts";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string code = dir + "/job";
  tables::Run_File_Names.File_Code() = code.c_str();
  auto& P = tables::Pattern_Tables(1);
  auto& R = dimensions::Refinement_Arrays;
  const auto a = cycle::Calc_Phase_Contribution(1, 1, false);
  // Ipr 2, constant step: the range less Zero and the counts, ten a line.
  P.Ipr = 2;
  tables::Global_Parameters.Value(1, 1) = 0.0f;
  cycle::Write_Phase_Contributions(1, 1, false);
  auto got = lines_of(code + "1.sub");
  ASSERT_EQ(got.size(), 41u);
  EXPECT_EQ(got[0], "   10.0000  0.010000   13.9900   ! Phase No:   1 Corundum" + std::string(22, ' '));
  int k = 0;
  ASSERT_EQ(runtime::Read_Internal(got[10].substr(8, 8), "(I8)", {k}), runtime::Io_Ok);
  EXPECT_EQ(k, static_cast<int>(std::lround(a[91])));
  // Ipr 3, variable step: x and the peaks plus the background.
  P.Ipr = 3;
  P.Step_Const = false;
  cycle::Write_Phase_Contributions(1, 1, false);
  got = lines_of(code + "1.sub");
  ASSERT_EQ(got.size(), 401u);
  EXPECT_EQ(got[0], "! Phase No:   1 Corundum" + std::string(22, ' '));
  float x = 0, y = 0;
  ASSERT_EQ(runtime::Read_Internal(got[101], "(F14.6,F14.4)", {x, y}), runtime::Io_Ok);
  EXPECT_NEAR(x, R.TXV(101, 1), 1e-6);
  EXPECT_NEAR(y, a[100] + R.BK(101, 1), 1e-4);
  // Energy-dispersive points without a constant step are written too.
  P.Uni = 2;
  cycle::Write_Phase_Contributions(1, 1, false);
  EXPECT_EQ(lines_of(code + "1.sub").size(), 401u);
}

// An asymmetry-corrected peak at 2θ = 90 degrees stays finite.
TEST(PhaseContributions, NinetyDegreesGivesNoInfiniteTangent) {
  test::Final_Job job(200, {{90.0f, 0.3f, 100.0f, 1, 0, 0}}, 89.0f, 0.01f);
  tables::Pattern_Tables(1).AsyLim = 100.0f;
  tables::Phase_Parameters.Value(1, 14, 1) = 0.05f;
  tables::Phase_Parameters.Value(1, 36, 1) = 0.05f;
  const auto a = cycle::Calc_Phase_Contribution(1, 1, false);
  double total = 0;
  for (float v : a) {
    ASSERT_TRUE(std::isfinite(v));
    total += v;
  }
  EXPECT_GT(total, 0.0);
}

// The time-of-flight path (no zero shift, no asymmetry) and the observed
// case of a magnetic phase, whose factors come from the magnetic
// intensities: here equal to FF, so the sums are those of the peaks.
TEST(PhaseContributions, TimeOfFlightAndMagneticIntensities) {
  auto job = two_phase_job();
  auto& R = dimensions::Refinement_Arrays;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 1;
  P.Dtt2eff = 0.0f;
  P.AsyLim = 1000.0f;
  for (int r = 1; r <= job.nref; ++r) cycle::Set_Magnetic_Intensity(r, 1, R.FF(r, 1));
  const auto a = cycle::Calc_Phase_Contribution(1, 1, true);
  const auto b = cycle::Calc_Phase_Contribution(1, 2, false);
  for (int i = 1; i <= job.npts; ++i) {
    const double peaks = R.YC(i, 1) - R.BK(i, 1);
    EXPECT_NEAR(a[static_cast<std::size_t>(i - 1)] + b[static_cast<std::size_t>(i - 1)], peaks,
                1.0e-5 * std::max(1.0, peaks))
        << i;
  }
  // Without magnetic intensities the observed case gives nothing.
  for (int r = 1; r <= job.nref; ++r) cycle::Set_Magnetic_Intensity(r, 1, 0.0f);
  double total = 0;
  for (float v : cycle::Calc_Phase_Contribution(1, 1, true)) total += v;
  EXPECT_EQ(total, 0.0);
}
