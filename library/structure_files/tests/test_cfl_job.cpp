/*
 * Feeds short keyword texts to Read_Job_Info and checks the job description it fills: title, phase
 * names, command lines and, for each pattern, the ranges derived from its PATT_ line. Each text
 * goes through job_of, which clears the shared error state before reading, so a test can look at
 * Structure_Files_Error_State straight afterwards. Ranges are compared with expect_range against
 * values worked out from the diffraction relations.
 */
#include "library/structure_files/cfl_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

structure_files::Job_Description_Type job_of(const std::string& text) {
  const std::vector<std::string> lines = sf_test::lines_of(text);
  structure_files::Job_Description_Type job;
  structure_files::Reset_Structure_Files_Error();
  structure_files::Read_Job_Info(lines, 1, static_cast<int>(lines.size()), job);
  return job;
}

// The tolerance is relative above magnitude 1 and absolute below it: a limit of 140 may be off by
// 2.8e-4, one of 0.05 by 2e-6.
void expect_range(const structure_files::Range2& r, double lo, double hi, const std::string& what) {
  EXPECT_NEAR(r[0], lo, 2e-6 * std::max(1.0, std::fabs(lo))) << what;
  EXPECT_NEAR(r[1], hi, 2e-6 * std::max(1.0, std::fabs(hi))) << what;
}

}  // namespace

TEST(CflJob, InitialStateHasNulTitleAndNoArrays) {
  const structure_files::Job_Description_Type job;
  // The comparison covers the full 120 characters, so a title filled with blanks would fail.
  EXPECT_EQ(job.Title.view(), std::string(120, '\0'));
  EXPECT_EQ(job.Pattern_Count, 0);
  EXPECT_TRUE(job.Pattern_Kind.empty());
  EXPECT_TRUE(job.Dtt2.empty());
}

TEST(CflJob, TitlePhasesAndCommands) {
  const auto job = job_of("title Silicon at 300K\nPHASE_1 Si\nphase_2 Ge in diamond\nCMDL_1 fourier si.inp\nNPATT 5\n"
                          "PATT_1 XRAY_2THE 1.5406\nPATT_2 NEUT_2THE 1.5\n");
  EXPECT_FALSE(Structure_Files_Error_State.flag);
  EXPECT_EQ(job.Title.trimmed(), "SILICON AT 300K");
  ASSERT_EQ(job.Phase_Count, 2);
  EXPECT_EQ(job.Phase_Name[0].trimmed(), " Si");
  EXPECT_EQ(job.Phase_Name[1].trimmed(), " Ge in diamond");
  EXPECT_EQ(job.Pattern_Count, 2);  // the PATT_ lines, whatever NPATT says
  ASSERT_EQ(job.Command_Count, 1);
  EXPECT_EQ(job.Command_Lines[0].trimmed(), "fourier si.inp");  // from column 8

  const auto plain = job_of("title Quartz\n");
  EXPECT_EQ(plain.Phase_Count, 1);
  // With no phase line there is still one phase, and it takes the upper-cased title as its name.
  EXPECT_EQ(plain.Phase_Name[0].trimmed(), "QUARTZ");
  EXPECT_EQ(plain.Command_Count, 0);
  EXPECT_TRUE(plain.Command_Lines.empty());
  const auto untitled = job_of("cell 1 1 1 90 90 90\n");
  EXPECT_EQ(untitled.Title.trimmed(), " General Job: Talvex");
}

TEST(CflJob, PatternRangesFollowFromEachKind) {
  // 2theta: sin(theta)/lambda = sin(2theta/2)/lambda, Q = 4 pi of it, d = 1/(2 of it).
  auto job = job_of("PATT_1 XRAY_2THE 1.5406 0 0 10 140\n");
  // The zero second wavelength takes the first one's value. The lower limit gives sin(5
  // deg)/1.5406 = 0.0565726, and d runs the other way: its lower end is 0.5/0.609952 = 0.819736.
  ASSERT_EQ(job.Pattern_Count, 1);
  EXPECT_EQ(job.Pattern_Kind[0].trimmed(), "XRAY_2THE");
  expect_range(job.Wavelengths[0], 1.5406, 1.5406, "wavelengths");
  EXPECT_FLOAT_EQ(job.Wavelength_Ratio[0], 0.0f);
  expect_range(job.Two_Theta_Range[0], 10, 140, "2theta");
  expect_range(job.Stl_Range[0], 0.0565726, 0.609952, "stl");
  expect_range(job.D_Range[0], 0.819736, 8.83820, "d");
  expect_range(job.Q_Range[0], 0.710912, 7.66489, "Q");

  job = job_of("patt_1 neut_sxta 0 1.2 0.3 20 10\n");  // upper limit 120, first wavelength 1.5405
  expect_range(job.Wavelengths[0], 1.5405, 1.2, "sxta wavelengths");
  EXPECT_FLOAT_EQ(job.Wavelength_Ratio[0], 0.3f);
  expect_range(job.Two_Theta_Range[0], 20, 120, "sxta 2theta");
  // With two wavelengths the lower end uses the first and the upper end the second: 0.112722 to
  // 0.721688.
  expect_range(job.Stl_Range[0], std::sin(10 * M_PI / 180) / 1.5405, std::sin(60 * M_PI / 180) / 1.2, "sxta stl");

  job = job_of("PATT_1 NEUT_TOF 0 0 0 1000 0\n");
  EXPECT_FLOAT_EQ(job.Dtt1[0], 1000.0f);
  expect_range(job.Tof_Range[0], 1000, 2000, "tof");
  expect_range(job.D_Range[0], 1, 2, "tof d");
  expect_range(job.Stl_Range[0], 0.25, 0.5, "tof stl");
  job = job_of("PATT_1 NEUT_TOF 1000 10 0 1000 0\n");
  // With a quadratic term d is the root of 10 d^2 + 1000 d = t, so t = 1000 gives d = 0.990195
  // rather than 1.
  for (int k = 0; k < 2; ++k) {
    const double d = job.D_Range[0][static_cast<std::size_t>(k)], t = job.Tof_Range[0][static_cast<std::size_t>(k)];
    EXPECT_NEAR(1000 * d + 10 * d * d, t, 1e-5 * t) << k;
  }

  job = job_of("PATT_1 XRAY_ENER 0 0 10 60 0\n");
  EXPECT_FLOAT_EQ(job.Dtt1[0], 12.4f);
  expect_range(job.Energy_Range[0], 10, 60, "energy");
  expect_range(job.D_Range[0], 12.4 / 60, 12.4 / 10, "energy d");
  expect_range(job.Stl_Range[0], 0.5 * 10 / 12.4, 0.5 * 60 / 12.4, "energy stl");
  job = job_of("PATT_1 XRAY_ENER 6.2 0 0 0 0\n");
  // The zero limits stay in Energy_Range; only the d range is worked out with 0.01 and 2.0, giving
  // 3.1 to 620.
  expect_range(job.Energy_Range[0], 0, 0, "energy as read");
  expect_range(job.D_Range[0], 6.2 / 2.0, 6.2 / 0.01, "energy d with the stand-ins");

  job = job_of("PATT_1 ELECTRONS 1 2 3 4 5\n");
  EXPECT_EQ(job.Pattern_Kind[0].trimmed(), "ELECTRONS");
  expect_range(job.D_Range[0], 0, 0, "unknown kind");

  // No PATT_ line: X-rays, 1.5405, 0 to 120 degrees; the upper d is 0.5/0.
  job = job_of("title none\n");
  EXPECT_EQ(job.Pattern_Kind[0].trimmed(), "XRAY_2THE");
  expect_range(job.Two_Theta_Range[0], 0, 120, "default 2theta");
  EXPECT_NEAR(job.Stl_Range[0][1], 0.562172, 1e-6);
  // Compared directly, because a tolerance scaled by an infinite limit would mean nothing.
  EXPECT_EQ(job.D_Range[0][1], std::numeric_limits<float>::infinity());
}

TEST(CflJob, RejectedPattLineIsReported) {
  const auto job = job_of("PATT_1 XRAY_2THE 1.5406 0 0 10 140\nPATT_2 NEUT_2THE 1.5x 0 0 10 140\nPHASE_1 Si\n");
  ASSERT_TRUE(Structure_Files_Error_State.flag);
  const std::string m(Structure_Files_Error_State.message.trimmed());
  EXPECT_EQ(m, "FindFMT: invalid character in a numeric field ! at line 2");
  // The rejected line still counts as a pattern, but its ranges stay zero and the phase line after
  // it leaves no name.
  ASSERT_EQ(job.Pattern_Count, 2);
  expect_range(job.Two_Theta_Range[0], 10, 140, "pattern before the bad line");
  expect_range(job.Two_Theta_Range[1], 0, 0, "pattern of the bad line");
  EXPECT_TRUE(job.Phase_Name[0].is_blank());
}
