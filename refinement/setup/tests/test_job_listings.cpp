// The job-level listing of four fixture jobs, byte for byte against golden
// files, with the quoted texts checked a second time from their own data
// files; recorders stand in for the stages built elsewhere.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/structure/chem_tables.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/setup/tests/listing_support.h"

using namespace qv;
using listing_test::Listing_Fixture;

namespace {

class JobListing : public Listing_Fixture {
 protected:
  void common(int npatt, const char* title) {
    set_dimensions(4000, npatt);
    tables::Control_File_Head.Title = title;
    run_services::Date_Time_Line = "Date: 19/12/2026  Time: 10:20:30.000";
    auto& jc = tables::Job_Controls;
    jc.Nph = 2;
    jc.NCY = 10;
    jc.Eps = 0.1f;
    jc.R_at = 1.0f;
    jc.R_an = 0.9f;
    jc.R_pr = 0.8f;
    jc.R_gl = 0.7f;
    jc.Mat = 1;
    jc.Pcr = 1;
    jc.Number_Of_Refined_Parameters = 8;
    for (int n = 1; n <= npatt; ++n) tables::Control_File_Head.W_PAT[static_cast<std::size_t>(n)] = 1.0f;
  }
  std::string rpa_file(const std::string& name) {
    runtime::Close_Unit(2);
    return obs_test::slurp(name);
  }
  // The .out and .sum listings of job `name` against their golden files, and
  // the quoted texts of <name>.txt found in the .out listing.
  static void expect_job_listings(const std::string& name) {
    expect_golden(name + ".out", out_text());
    expect_golden(name + ".sum", sum_text());
    expect_quoted_lines(name + ".txt", out_text());
  }
};

// Two constant-wavelength X-ray patterns: a refined Kα doublet, Cor 2, SHELX
// weights of the powder and of the integrated form, six background points
// with one in an excluded region, one linear restraint of two terms, Rpa 1.
TEST_F(JobListing, ConstantWavelengthXrays) {
  common(2, "COMM Corundum, two X-ray patterns");
  tables::Run_File_Names.File_Code() = "cwx";
  auto& jc = tables::Job_Controls;
  jc.NLI = 1;
  jc.Rpa = 1;
  auto& lr = tables::Linear_Restraints[1];
  lr.Name = "Occ_sum";
  lr.Terms = 2;
  lr.Coefficient[1] = 1.0f;
  lr.Parameter[1] = 5;
  lr.Coefficient[2] = -1.0f;
  lr.Parameter[2] = 7;
  lr.Value = 0.0f;
  lr.Sigma = 0.01f;
  name_pattern(1, "cwx1", ".dat");
  name_pattern(2, "cwx2", ".int");
  tables::Control_File_Head.W_PAT[2] = 0.5f;
  write_file("cwx.cor", "corrections of pattern 1\n 2 1 3\n 1.0 0.1 2.0 0.2 3.0 0.3\n");
  for (int n = 1; n <= 2; ++n) {
    auto& p = tables::Pattern_Tables(n);
    p.Job = 0;
    p.Npr = 7;
    p.Iwg = 3;
    p.Ins = 10;
    p.Lambda1 = 1.5406f;
    p.Lambda2 = 1.5444f;
    p.Ratio = 0.5f;
    p.Cthm = 0.8f;
    p.AsyLim = 20.0f;
    p.muR = 0.5f;
    p.muR2 = 0.1f;
    p.Iabscor = 1;
    p.Bkpos = 40.0f;
    auto& w = dimensions::Refinement_Arrays.WGHT(n).field;
    w = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  }
  auto& p1 = tables::Pattern_Tables(1);
  p1.Cor = 2;
  p1.Nba = 6;
  p1.Nex = 1;
  p1.Nor = 1;
  p1.Ipr = 1;
  p1.Ls1 = 1;
  p1.Ls2 = 1;
  p1.Ls3 = 1;
  p1.Ana = 1;
  p1.LowT[1] = 30.0f;
  p1.HighT[1] = 40.0f;
  const float pos[] = {10.0f, 20.0f, 35.0f, 50.0f, 70.0f, 100.0f};
  for (int i = 1; i <= 6; ++i) {
    p1.Background_Position[static_cast<std::size_t>(i)] = pos[i - 1];
    tables::Global_Parameters.Value(13 + i, 1) = 100.0f + 10.0f * static_cast<float>(i);
    tables::Global_Parameters.Code(13 + i, 1) = 10.0f * static_cast<float>(i) + 1.0f;
  }
  tables::Global_Parameters.Value(1, 1) = -0.0125f;
  tables::Global_Parameters.Code(1, 1) = 71.0f;
  tables::Global_Parameters.Value(9, 1) = 1.5400f;
  tables::Global_Parameters.Code(9, 1) = 81.0f;
  tables::Pattern_Tables(2).Int_Pattern = true;
  run_listing_stages();
  // The refined wavelength moves both lines of the doublet.
  EXPECT_FLOAT_EQ(p1.Lambda1, 1.5400f);
  EXPECT_FLOAT_EQ(p1.Lambda2, 1.5444f * (1.5400f / 1.5406f));
  EXPECT_EQ(p1.Cor_Count, 3);
  EXPECT_FLOAT_EQ(p1.Cor_Coeff[3], 3.0f);
  EXPECT_FLOAT_EQ(p1.Cor_Sigma[2], 0.2f);
  EXPECT_EQ(tables::Global_Parameters.Code(16, 1), 0.0f);  // the point at 35 in 30..40
  EXPECT_EQ(p1.Xray_Pattern, 1);
  expect_job_listings("cw_xrays");
  expect_golden("cw_xrays.rpa", rpa_file("cwx.rpa"));
}

// Time of flight with the thermal constants (Npr 10) and Chebychev
// background (Nba -5), and an energy-dispersive pattern with
// microabsorption.
TEST_F(JobListing, TimeOfFlightAndEnergyDispersive) {
  common(2, "Time of flight and energy dispersive");
  tables::Job_Controls.Nph = 1;
  name_pattern(1, "bank1", ".gss");
  name_pattern(2, "ed", ".xy");
  auto& t = tables::Pattern_Tables(1);
  t.Job = -1;
  t.Uni = 1;
  t.Npr = 10;
  t.Nba = 5;
  t.Background_Sign = -1;
  t.Ins = 12;
  t.Iabscor = 3;
  t.Ls3 = 1;
  t.Total_Dtt1 = 7476.91f;
  t.Total_Dtt2 = -1.54f;
  t.Total_Dtt1t = 7480.5f;
  t.Total_Dtt2t = -2.5f;
  t.Bank_Two_Theta = 145.0f;
  auto& gp = tables::Global_Parameters;
  gp.Value(1, 1) = 4.2f;
  gp.Code(1, 1) = 0.0f;
  gp.Code(2, 1) = 21.0f;
  gp.Value(4, 1) = 1.5f;
  gp.Value(7, 1) = 0.25f;
  gp.Value(8, 1) = 0.02f;
  for (int s = 14; s <= 37; ++s) {
    gp.Value(s, 1) = 0.5f * static_cast<float>(s - 13);
    gp.Code(s, 1) = s <= 17 ? 10.0f * static_cast<float>(s - 10) + 1.0f : 0.0f;
  }
  auto& e = tables::Pattern_Tables(2);
  e.Job = 0;
  e.Uni = 2;
  e.Npr = 7;
  e.Ins = 10;
  e.MORE = 1;
  e.Ilo = 0;
  e.Iabscor = 2;
  e.Total_Dtt1 = 6.19921f;
  e.Bank_Two_Theta = 10.0f;
  gp.Value(10, 2) = 0.9f;
  gp.Code(10, 2) = 31.0f;
  gp.Value(11, 2) = 0.3f;
  gp.Value(12, 2) = 0.05f;
  run_listing_stages();
  EXPECT_EQ(t.Ls3, 0);  // one phase: no merged list
  expect_job_listings("tof_ed");
}

// Four Laue patterns (Uni 10): the incident spectrum constant, by Chebychev
// coefficients, a fixed histogram from a file of five lines and five
// tabulated points; the absorption and efficiency models.
TEST_F(JobListing, LauePatterns) {
  common(4, "Laue patterns");
  tables::Job_Controls.Nph = 1;
  write_file("spectrum.dat", "! wavelength and flux\nTITLE incident spectrum\n 0.80 100.0\n 1.00 250.0\n 1.60 125.0\n");
  for (int n = 1; n <= 4; ++n) {
    name_pattern(n, "laue" + std::to_string(n), ".int");
    auto& p = tables::Pattern_Tables(n);
    p.Job = n == 1 ? 0 : 1;
    p.Uni = 10;
    p.Int_Pattern = true;
    p.Laue_Sets = 2;
    p.Thmin = 0.05f;
    p.Thmax = 0.65f;
    p.Step = 0.002f;
    p.Lambda_min = 0.8f;
    p.Lambda_max = 3.2f;
    p.Lambda_norm = 1.0f;
    auto& files = tables::Laue_File_Names[static_cast<std::size_t>(n)];
    files.assign(3, runtime::Fixed_Text<80>());
    files[1] = "frame_a" + std::to_string(n) + ".hkl";
    files[2] = "frame_b" + std::to_string(n) + ".hkl";
    p.Inc_Spect = n == 1 ? 0 : n == 2 ? 1 : n == 3 ? 2 : 5;
    p.Abs_Model = n == 1 ? 1 : n == 2 ? 2 : 0;
    p.Det_Eff = n == 1 ? 1 : 0;
    for (int s = 1; s <= 100; ++s) {
      tables::Global_Parameters.Value(s, n) = 0.01f * static_cast<float>(s);
      tables::Global_Parameters.Code(s, n) = s % 7 == 0 ? 10.0f * static_cast<float>(s) + 1.0f : 0.0f;
    }
  }
  tables::Pattern_Tables(3).Histogram_File = "spectrum.dat";
  tables::Histogram_Wavelengths[4] = {0.0f, 0.8f, 1.0f, 1.5f, 2.0f, 3.0f};
  run_listing_stages();
  const auto& p3 = tables::Pattern_Tables(3);
  EXPECT_EQ(p3.Histogram_Count, 3);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.BK(2, 3), 250.0f);
  EXPECT_FLOAT_EQ(p3.Lambda_norm, 1.2f);
  const auto& p4 = tables::Pattern_Tables(4);
  EXPECT_FLOAT_EQ(p4.Lambda_min, 0.8f);
  EXPECT_FLOAT_EQ(p4.Lambda_max, 3.0f);
  EXPECT_FLOAT_EQ(p4.Lambda_norm, 1.9f);
  expect_job_listings("laue");
}

// Neutron patterns with supplied species: two of kind 0 (lengths listed, the
// X-ray coefficients cleared), and one of kind 2 (taken from the X-ray table).
TEST_F(JobListing, NeutronSuppliedScattering) {
  common(2, "Neutrons with supplied scattering lengths");
  chem_tables::Set_Xray_FF_Table();
  for (int n = 1; n <= 2; ++n) {
    name_pattern(n, "d1b" + std::to_string(n), ".dat");
    auto& p = tables::Pattern_Tables(n);
    p.Job = 1;
    p.Npr = 5;
    p.Ins = 6;
    p.Lambda1 = p.Lambda2 = 1.594f;
    p.Cthm = 0.0f;
    p.Iwg = n == 1 ? 1 : 5;
    p.Nba = n == 1 ? 2 : 0;
    p.Background_Sign = n == 1 ? -1 : 1;  // a Fourier-filtered background on pattern 1
    p.Job_Ilo_Switch = true;
    p.Fourier_Filtering_Window = 100.0f;
  }
  auto& p1 = tables::Pattern_Tables(1);
  p1.Nsc = 2;
  auto& fe = tables::Scattering_Tables(1, 1);
  fe.Name = "FE";
  fe.Real1 = 0.945f;
  fe.Real2 = 0.0f;
  fe.Coeff[1] = 11.0f;
  fe.Coeff[9] = 1.2f;
  auto& o = tables::Scattering_Tables(2, 1);
  o.Name = "O";
  o.Real1 = 0.5803f;
  o.Coeff[3] = 2.0f;
  auto& p2 = tables::Pattern_Tables(2);
  p2.Nsc = 1;
  auto& x = tables::Scattering_Tables(1, 2);
  x.Name = "FE";
  x.Type = 2;
  run_listing_stages();
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(fe.Coeff[static_cast<std::size_t>(c)], 0.0f);
    EXPECT_EQ(o.Coeff[static_cast<std::size_t>(c)], 0.0f);
  }
  EXPECT_EQ(fe.Name.trimmed(), "FE");  // a neutron pattern keeps the symbol
  EXPECT_EQ(x.Name.trimmed(), "fe");
  EXPECT_NE(x.Coeff[1], 0.0f);
  EXPECT_EQ(p1.Ppl, 2);
  EXPECT_TRUE(p1.Read_Background);
  chem_tables::Free_Xray_FF_Table();
  expect_job_listings("neutron_scattering");
}

// The .rpa header of a three-pattern job: 32 records in their order.
TEST_F(JobListing, RpaHeaderOfThreePatterns) {
  common(3, "Three patterns");
  tables::Job_Controls.Rpa = 1;
  tables::Run_File_Names.File_Code() = "three";
  for (int n = 1; n <= 3; ++n) {
    name_pattern(n, "p" + std::to_string(n), ".dat");
    tables::Pattern_Tables(n).Job = 1;
    tables::Pattern_Tables(n).Int_Pattern = true;
  }
  setup::List_Job_Options();
  const auto lines = obs_test::split_lines(rpa_file("three.rpa"));
  ASSERT_EQ(lines.size(), 32u);
  const char* keys[] = {"TITL ", "FILES", "FILES", "DATE ", "REM  ", "GLB1 ", "REM  ", "GLB1 ", "GLB1 ", "GLB1 ",
                        "REM  ", "GLB2 ", "GLB2 ", "GLB2 ", "REM  ", "OUT1 ", "OUT1 ", "OUT1 ", "REM  ", "OUT2 ",
                        "OUT2 ", "OUT2 ", "REM  ", "OUT1 ", "REM  ", "OUT2 ", "OUT2 ", "OUT2 ", "REM  ", "OUT3 ",
                        "OUT3 ", "OUT3 "};
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(lines[i].substr(0, 5), keys[i]) << "record " << i + 1;
  // The data-file names, each in its full 512-character field.
  EXPECT_EQ(lines[2].size(), 20u + 3 * 512u);
  EXPECT_EQ(lines[2].substr(20 + 512, 2), "p2");
}

}  // namespace
