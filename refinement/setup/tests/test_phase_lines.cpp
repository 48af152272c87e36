// The phase header and per-pattern lines with their checks, the scattering
// set-up's working range and anomalous slot, and the refusal of Laue data.
#include <algorithm>
#include <string>
#include <vector>

#include "refinement/integrated_intensities/laue_reflections.h"
#include "refinement/setup/phase_header.h"
#include "refinement/setup/phase_scattering.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"

using namespace qv;

namespace {

// Drives the header, the per-pattern lines, the scattering set-up and the Laue preparation one
// call at a time, and checks the text they write, the table values they change and the message
// with which they stop. Input goes into the global tables before each call. Text comes back
// through unit_text, where 7 is the full listing and 8 the summary, and stops come back through
// stop_text, which gives an empty string when the call ran through. Tests that try several phases
// call reset_phases between them, so each case begins as phase 1 with fresh listings.
class PhaseLines : public phase_test::Phase_Fixture {};

TEST_F(PhaseLines, HeaderAndOutputFileLine) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  auto& ph = tables::Phase_Tables(p);
  ph.Name = "Corundum";
  ph.More = 1;
  ph.Jvi = -11;
  setup::List_Phase_Header(p);
  const std::string rule = " " + std::string(80, '-');
  // The name is padded to a field of 70 characters, here 8 letters and 62 blanks, after six
  // leading blanks. The cluster line goes to both units, the rules and the name to unit 7 alone.
  EXPECT_EQ(unit_text(7), rule + "\n => Phase  No. 1\n      Corundum" + std::string(62, ' ') + "\n" + rule +
                              "\n => Clusters of overlapped reflections is output for phase: 1\n");
  EXPECT_EQ(unit_text(8), " => Clusters of overlapped reflections is output for phase: 1\n");
  // More 0: no output-file line whatever Jvi is.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  tables::Phase_Tables(1).Jvi = 1;
  setup::List_Phase_Header(1);
  EXPECT_EQ(unit_text(8), "");
}

TEST_F(PhaseLines, JobAndDataKindLines) {
  struct Case {
    int jtyp, job;
    std::string extra;
  };
  // Jtyp is compared with the pattern's Job. Equal values add nothing, and a different one adds
  // the heading and, for 1 and -1, the kind of data. Jtyp 2 gets the heading alone.
  for (const Case& c : {Case{0, 0, ""}, Case{1, 0, " => Different job for phase:  1\n    Neutron diffraction data\n"},
                        Case{-1, 0, " => Different job for phase:  1\n    Neutron T.O.F. diffraction data\n"},
                        Case{2, 0, " => Different job for phase:  1\n"}}) {
    reset_phases();
    add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
    tables::Pattern_Tables(1).Job = c.job;
    tables::Pattern_Tables(1).Int_Pattern = true;
    tables::Phase_Pattern_Tables(1, 1).Jtyp = c.jtyp;
    setup::List_Phase_Pattern_Lines(1, 1);
    // The whole unit is compared, so a line left over from the case before would fail here.
    EXPECT_EQ(unit_text(8), " =>-------> Pattern#  1\n" + c.extra) << c.jtyp;
  }
}

TEST_F(PhaseLines, JobKindsAndTheirRules) {
  // Irf -4: both lines, Str 0.
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  auto& ph = tables::Phase_Tables(1);
  // Str starts at 1 so that the 0 expected below can only come from the call, which changes the
  // phase table as well as listing it.
  ph.Str = 1;
  tables::Phase_Pattern_Tables(1, 1).Irf = -4;
  tables::Pattern_Tables(1).Int_Pattern = true;
  setup::List_Phase_Pattern_Lines(1, 1);
  EXPECT_EQ(ph.Str, 0);
  EXPECT_NE(unit_text(7).find(" => Integrated intensities or Flipping Ratios as observations for phase: 1\n"
                              "    Partial Structure Factors, Fp=A+iB, read from file\n"),
            std::string::npos);

  // Jbt 2 clears the shift-convergence switch for the whole run.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 2);
  // Set to 1 first, because the default might already be the 0 that is expected after the call.
  tables::Job_Controls.Convergence_Tests = 1;
  tables::Pattern_Tables(1).Int_Pattern = false;
  tables::Pattern_Tables(1).Npr = 5;
  tables::Phase_Pattern_Tables(1, 1).Npr = 5;
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
  setup::List_Phase_Pattern_Lines(1, 1);
  EXPECT_EQ(tables::Job_Controls.Convergence_Tests, 0);
  // One search string spans several lines, so it also fixes their order and that nothing is
  // written between them.
  EXPECT_NE(unit_text(7).find(" => Profile Matching (fixed scale)\n => Input data if irf=2: Integrated Intensities\n"
                              " => Preferred orientation vector:   0.0000  0.0000  0.0000\n"),
            std::string::npos) << unit_text(7);
  EXPECT_NE(unit_text(8).find(" => Profile Matching (fixed scale) for phase: 1\n"), std::string::npos);

  // Jbt -15: the modulated line, then the spherical crystal+magnetic line.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, -15);
  tables::Pattern_Tables(1).Int_Pattern = true;
  setup::List_Phase_Pattern_Lines(1, 1);
  EXPECT_NE(unit_text(7).find(" => Modulated structure description\n"
                              " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement\n"),
            std::string::npos);

  // Jbt 5 with Hel 2: the multi-helical block before the user-model block.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 5);
  tables::Phase_Tables(1).Hel = 2;
  setup::List_Phase_Pattern_Lines(1, 1);
  const auto out = unit_text(7);
  const auto helix = out.find(" => Multi Helical structure described in real space\n");
  const auto user = out.find(" => Magnetic model provided by user\n ==> Comments on Magnetic Refinement of phase:  1\n");
  // Both blocks must be found before their positions are compared, since npos is the largest value
  // and would make the order test meaningless.
  ASSERT_NE(helix, std::string::npos);
  ASSERT_NE(user, std::string::npos);
  EXPECT_LT(helix, user);
  EXPECT_NE(out.find("   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)\n   \n\n"), std::string::npos) << out;
}

TEST_F(PhaseLines, VariableScaleProfileMatchingNeedsIrf2) {
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, -3);
  // The same phase is listed twice: Irf 2 is accepted, and Irf 0 then stops the run.
  tables::Phase_Pattern_Tables(1, 1).Irf = 2;
  EXPECT_EQ(stop_text([] { setup::List_Phase_Pattern_Lines(1, 1); }), "");
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
  // Emptied so that the count below covers the refused call alone.
  messages.clear();
  EXPECT_EQ(stop_text([] { setup::List_Phase_Pattern_Lines(1, 1); }), " Illegal JBT and IRF");  // the box trims
  // Fatal, because size() - 2 would wrap round with fewer than two messages and index outside the
  // vector.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_NE(messages[messages.size() - 2].find("Illegal JBT and IRF for phase:       1"), std::string::npos)
      << messages[messages.size() - 2];
  EXPECT_NE(messages.back().find("If ABS(JBT)=3 then IRF must be = 2"), std::string::npos);
  EXPECT_NE(unit_text(7).find(" => Profile Matching (variable scale)\n => Input data if irf=2: F(H)^2\n"), std::string::npos);
}

TEST_F(PhaseLines, DomainsListingAndContributionFile) {
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 1);
  // Ties the phase to entry 1 of the shared domain sets, which is filled below.
  tables::Phase_Tables(1).Domain_Set_Index = 1;
  auto& s = tables::Magnetic_Domain_Sets[1];
  s = {};
  // Two domains with chirality give four columns in the file heading, D: 1 and D: 2 followed by
  // Ch: 1 and Ch: 2. Each domain likewise holds two populations, one for each chirality.
  s.nd = 2;
  s.Chirality = true;
  s.Rotation[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // A twofold rotation about [110] with determinant +1. Matrices are stored by rows, and the
  // listing prints one row to a line.
  s.Rotation[2] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  s.Population[1] = {0.5f, 0.25f};
  s.Population[2] = {0.5f, 0.75f};
  tables::Pattern_Tables(1).Hkl = 10;
  tables::Pattern_Tables(1).Int_Pattern = true;
  // The domain file takes its name from this code, so "job" gives job_mdom.hkl.
  tables::Run_File_Names.File_Code() = "job";
  setup::List_Phase_Pattern_Lines(1, 1);
  // The domain file is a real file on disk, unlike the captured units, so it must be closed before
  // its text can be read back in full.
  runtime::Close_Unit(setup::Domain_File_Unit);
  EXPECT_NE(unit_text(7).find(" => Magnetic Domains read for phase: 1\n    Chirality domains are included for this phase\n"
                              "      Matrix of Magnetic Domain #: 1 -> Populations:       0.5000      0.2500  Codes:      0.0000      0.0000\n"
                              "                       1   0   0\n                       0   1   0\n                       0   0   1\n"),
            std::string::npos) << unit_text(7);
  const std::string file = obs_test::slurp("job_mdom.hkl");
  EXPECT_NE(file.find("\n   \n  " + std::string(85, '=') +
                      "\n  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =\n  " +
                      std::string(85, '=') + "\n" + std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2\n"),
            std::string::npos) << file;
}

TEST_F(PhaseLines, WorkingRangeAndAnomalousSlot) {
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 3);  // |Jbt| 3 takes no scattering coefficients
  auto& pat = tables::Pattern_Tables(1);
  pat.Thmin = 5;
  pat.Thmax = 120;
  pat.Nex = 1;
  // The region from 0 to 10 holds Thmin = 5, so the working range starts at the region's upper
  // end, 10. Thmax = 120 lies in no region yet and stays.
  pat.LowT[1] = 0;
  pat.HighT[1] = 10;
  // Cleared before each call so that the limits read afterwards are those of this call and not of
  // an earlier one.
  setup::Pattern_Calculation_Range(1) = {};
  setup::Set_Phase_Scattering(1, 1);
  EXPECT_FLOAT_EQ(setup::Pattern_Calculation_Range(1).Low, 10.0f);
  EXPECT_FLOAT_EQ(setup::Pattern_Calculation_Range(1).High, 120.0f);
  // A last region holding Thmax cuts the top.
  pat.Nex = 2;
  // Region 2 runs from 110 to 130 and holds Thmax = 120, so the top of the range drops to the
  // region's lower end, 110.
  pat.LowT[2] = 110;
  pat.HighT[2] = 130;
  setup::Pattern_Calculation_Range(1) = {};
  setup::Set_Phase_Scattering(1, 1);
  EXPECT_FLOAT_EQ(setup::Pattern_Calculation_Range(1).High, 110.0f);
  // Slots rise as the wavelength falls: 2.29, 1.9, 1.5406, 0.7107 and 0.4 give 1, 2, 3, 4 and 5.
  EXPECT_EQ(setup::Anomalous_Slot(1.5406f), 3);
  EXPECT_EQ(setup::Anomalous_Slot(0.4f), 5);
  EXPECT_EQ(setup::Anomalous_Slot(2.29f), 1);
  EXPECT_EQ(setup::Anomalous_Slot(1.9f), 2);
  EXPECT_EQ(setup::Anomalous_Slot(0.7107f), 4);
}

// The Laue preparation runs; a Chebyshev spectrum whose Lambda_norm lies
// outside the pattern's range stops it naming the pattern and the values.
TEST_F(PhaseLines, LauePatternsArePreparedOrRefusedWithTheirRange) {
  // Pattern 1 must be within the pattern count for the preparation to reach it.
  tables::Run_Dimensions.NPATT = std::max(tables::Run_Dimensions.NPATT, 1);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 10;
  P.Inc_Spect = 1;
  P.Lambda_min = 0.8f;
  P.Lambda_max = 3.2f;
  // Below Lambda_min = 0.8, so the preparation stops. The later value 1.5 lies between 0.8 and 3.2
  // and passes.
  P.Lambda_norm = 0.5f;
  EXPECT_EQ(stop_text([] { integrated_intensities::Prepare_Laue_Reflections(); }),
            " => Pattern   1: Lambda_norm =   0.50000 lies outside Lambda_min =   0.80000 .. Lambda_max =   3.20000 "
            "(the Chebyshev models of the spectrum and efficiency need it inside)");
  P.Lambda_norm = 1.5f;
  EXPECT_EQ(stop_text([] { integrated_intensities::Prepare_Laue_Reflections(); }), "");
  // The pattern tables are global, so the Laue settings are taken back by hand for whatever runs
  // next.
  P.Uni = 0;
  P.Inc_Spect = 0;
}

TEST_F(PhaseLines, JobLevelScatteringPieces) {
  auto& pat = tables::Pattern_Tables(1);
  pat.Nsc = 2;
  pat.Job = -4;
  // Nonzero start values make the clearing visible. Entry 2 is the one checked, as the last of the
  // Nsc entries.
  for (int k = 1; k <= 2; ++k) tables::Scattering_Tables(k, 1).Real1 = tables::Scattering_Tables(k, 1).Real2 = 0.3f;
  setup::List_Electron_Scattering(1);
  EXPECT_FLOAT_EQ(tables::Scattering_Tables(2, 1).Real1, 0.0f);
  EXPECT_FLOAT_EQ(tables::Scattering_Tables(2, 1).Real2, 0.0f);
  // With a negative Nsc the entry is listed as an interpolation table, one row for each of its
  // N_Points pairs, counted from 1.
  pat.Nsc = -1;
  auto& e = tables::Scattering_Tables(1, 1);
  e.Name = "Ti";
  e.Real1 = -0.5f;
  e.Real2 = 0.25f;
  e.N_Points = 2;
  e.Table_X[1] = 0;
  e.Table_Y[1] = 3.4f;
  e.Table_X[2] = 100;
  e.Table_Y[2] = 2.1f;
  // Reconnecting empties unit 7, so the comparison with the whole text sees the interpolation
  // tables alone.
  runtime::Connect_Unit_To_Memory(7, "");
  setup::List_Interpolation_Tables(1);
  EXPECT_EQ(unit_text(7), "\n     *(Tables for Linear Interpolation)*\n\n => For Ti   Dfp= -0.500000 Dfpp=  0.250000\n"
                          " =>  R*=1000/d       F(R*)   \n\n       0.00000       3.40000\n     100.00000       2.10000\n \n");
  pat.Int_Pattern = false;
  pat.Sent0 = 12.5f;
  pat.Ilo = 0;
  pat.Xray_Pattern = 1;
  runtime::Connect_Unit_To_Memory(7, "");
  setup::List_Low_Angle_Scale(1);
  EXPECT_EQ(unit_text(7), " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=   12.50\n");
}

}  // namespace
