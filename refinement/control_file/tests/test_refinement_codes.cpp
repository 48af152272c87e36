// The refinement codes: the split of codewords into numbers and multipliers,
// automatic numbering with its compaction, the MaxPARAM errors, VALX, the
// per-phase switches, the rebuild of the codewords and the fixed structures.
#include "refinement/control_file/refinement_codes.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/text/findfmt.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using control_file::Assign_Refinement_Codes;
using control_file::Flag_Fixed_Structures;
using control_file::Make_Atom_Codewords;
using tables::Atom_Tables;
using tables::Global_Parameters;
using tables::Job_Controls;
using tables::Phase_Parameters;
using tables::Phase_Tables;

namespace {

// One phase of `nat` plain atoms (Jbt 0) in `npatt` used patterns, VALX
// allocated for MaxPARAM 500 and filled with garbage (the allocation's
// leftovers a run might see).
class RefinementCodes : public ::testing::Test {
 protected:
  void SetUp() override { make_job(1, 1, 500); }
  void TearDown() override {
    dimensions::Refinement_Arrays.VALX.free();
    run_services::Set_Message_Sink({});
    text::FindFMT_Error_Code = 0;
  }
  void make_job(int npatt, int nat, int max_param) {
    tables::Reset_Job_Data();
    tables::Run_Dimensions.NPATT = npatt;
    tables::Run_Dimensions.MaxPARAM = max_param;
    auto& head = tables::Control_File_Head;
    head.Pattern_Use_Flags.fill(1);
    Job_Controls.Nph = 1;
    Phase_Tables(1).Nat = nat;
    for (int n = 1; n <= npatt; ++n) tables::Phase_Pattern_Tables(1, n).Contribution = 1;
    for (int j = 1; j <= nat; ++j) Atom_Tables(j).Label = "A" + std::to_string(j);
    auto& valx = dimensions::Refinement_Arrays.VALX;
    valx.allocate({max_param + 1}, 0);
    for (int k = 0; k <= max_param; ++k) valx(k) = 7.0f;
    text::FindFMT_Error_Code = 0;
    text::FindFMT_Message_Lines.count = 0;
  }
  static float valx(int n) { return dimensions::Refinement_Arrays.VALX(n); }
  static void set_aut(bool on) {
    Job_Controls.Aut_Switch = on;
    Job_Controls.Aut = on ? 1 : 0;
  }
  static std::string message(int i) { return std::string(text::FindFMT_Message_Lines.line(i).trimmed()); }
};

TEST_F(RefinementCodes, ScanWithoutAutKeepsUnnumberedCodewordsAndSetsValx) {
  make_job(1, 2, 500);
  auto& a = Atom_Tables(1);
  auto& b = Atom_Tables(2);
  a.Code[1] = 0.0f;
  a.Code[2] = 5.0f;
  a.Code[3] = -3.5f;
  a.Code[4] = -31.0f;  // first in scan order, but negative
  a.Value[4] = 0.4f;
  b.Code[4] = 31.0f;
  b.Value[4] = 0.6f;
  Global_Parameters.Code(1, 1) = 11.0f;
  Global_Parameters.Value(1, 1) = -0.02f;
  Assign_Refinement_Codes();
  EXPECT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_TRUE(Job_Controls.Codes_Split);
  EXPECT_EQ(a.Number[2], 0);
  EXPECT_EQ(a.Code[2], 5.0f);
  EXPECT_EQ(a.Number[3], 0);
  EXPECT_EQ(a.Code[3], -3.5f);
  EXPECT_EQ(a.Number[4], 3);
  EXPECT_EQ(a.Code[4], -1.0f);
  EXPECT_EQ(b.Number[4], 3);
  EXPECT_EQ(b.Code[4], 1.0f);
  EXPECT_EQ(valx(3), 0.6f);   // the first positive multiplier
  EXPECT_EQ(valx(1), -0.02f);
  EXPECT_EQ(valx(2), 0.0f);   // cleared, not the allocation's garbage
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 3);
  EXPECT_EQ(Job_Controls.Number_Of_Refined_Parameters, 0);
  EXPECT_FALSE(Job_Controls.Aut_Switch);
}

TEST_F(RefinementCodes, AutNumbersUnnumberedSlotsInOrder) {
  make_job(1, 1, 500);
  set_aut(true);
  Job_Controls.Number_Of_Refined_Parameters = 9;
  auto& a = Atom_Tables(1);
  a.Code[1] = 5.0f;
  a.Value[1] = 0.125f;
  a.Code[2] = -3.5f;
  a.Code[3] = 0.0f;
  a.Code[4] = 1.0f;     // stays multiplier 1
  a.Code[5] = 1.0005f;  // below the 1.001 step
  Phase_Parameters.Code(1, 1, 1) = 0.5f;
  Global_Parameters.Code(2, 1) = 11.0f;
  Global_Parameters.Code(3, 1) = 2.0f;  // global slots come first
  Assign_Refinement_Codes();
  EXPECT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_EQ(Global_Parameters.Number(2, 1), 1);
  EXPECT_EQ(Global_Parameters.Number(3, 1), 2);
  EXPECT_EQ(Global_Parameters.Code(3, 1), 1.0f);
  EXPECT_EQ(Phase_Parameters.Number(1, 1, 1), 3);
  EXPECT_EQ(Phase_Parameters.Code(1, 1, 1), 0.5f);
  EXPECT_EQ(a.Number[1], 4);
  EXPECT_EQ(a.Code[1], 4.0f);
  EXPECT_EQ(a.Number[2], 5);
  EXPECT_EQ(a.Code[2], -2.5f);
  EXPECT_EQ(a.Number[3], 0);
  EXPECT_EQ(a.Number[4], 6);
  EXPECT_EQ(a.Code[4], 1.0f);
  EXPECT_EQ(a.Number[5], 7);
  EXPECT_EQ(a.Code[5], 1.0005f);
  EXPECT_EQ(valx(4), 0.125f);
  EXPECT_EQ(Job_Controls.Number_Of_Refined_Parameters, 7);
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 1);  // the scan's highest, before numbering
  EXPECT_TRUE(Job_Controls.Aut_Switch);
}

TEST_F(RefinementCodes, CompactionClosesTheGaps) {
  make_job(1, 1, 500);
  set_aut(true);
  Job_Controls.Number_Of_Refined_Parameters = 7;
  auto& a = Atom_Tables(1);
  const float codes[] = {11.0f, 21.0f, 51.0f, 71.0f, -70.5f, 0.0f};
  const float values[] = {0.1f, 0.2f, 0.5f, 0.7f, 0.75f, 0.0f};
  for (int k = 0; k < 6; ++k) {
    a.Code[static_cast<std::size_t>(k + 1)] = codes[k];
    a.Value[static_cast<std::size_t>(k + 1)] = values[k];
  }
  Assign_Refinement_Codes();
  EXPECT_EQ(a.Number[1], 1);
  EXPECT_EQ(a.Number[2], 2);
  EXPECT_EQ(a.Number[3], 4);
  EXPECT_EQ(a.Number[4], 3);
  EXPECT_EQ(a.Number[5], 3);
  EXPECT_EQ(a.Code[5], -0.5f);
  EXPECT_EQ(valx(3), 0.7f);
  EXPECT_EQ(valx(4), 0.5f);
  EXPECT_EQ(Job_Controls.Number_Of_Refined_Parameters, 4);
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 7);
  // A free number taken by a new parameter is not handed out again.
  make_job(1, 1, 500);
  set_aut(true);
  Job_Controls.Number_Of_Refined_Parameters = 5;
  Atom_Tables(1).Code[1] = 11.0f;
  Atom_Tables(1).Code[2] = 51.0f;
  Atom_Tables(1).Code[3] = 1.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(Atom_Tables(1).Number[3], 2);
  EXPECT_EQ(Atom_Tables(1).Number[2], 3);
  EXPECT_EQ(Job_Controls.Number_Of_Refined_Parameters, 3);
}

TEST_F(RefinementCodes, NumbersAboveMaxParamAreErrors) {
  // 10 MaxPARAM + 9.99 is accepted.
  Atom_Tables(1).Code[1] = 5009.99f;
  Assign_Refinement_Codes();
  EXPECT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_EQ(Atom_Tables(1).Number[1], 500);
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 500);

  const std::string l1 = "                        Error in a code:      5010.00";
  const std::string l2 = "    The maximum number of parameters is:  500";
  // In an atom slot: the rest of the phase's atoms is skipped, the scan goes
  // on with the propagation vectors; in any later group it stops at once.
  make_job(1, 2, 500);
  Job_Controls.Maximum_Lcode = -1;
  Phase_Tables(1).Nvk = 1;
  auto& pl = tables::Phase_Line_Tables(1);
  Atom_Tables(1).Code[1] = 5010.0f;
  Atom_Tables(2).Code[1] = 21.0f;
  pl.Vk_Code[1] = {31.0f, 0.0f, 0.0f};
  Global_Parameters.Code(1, 1) = 41.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(text::FindFMT_Error_Code, 100);
  ASSERT_EQ(text::FindFMT_Message_Lines.count, 2);
  EXPECT_EQ(message(1), l1);
  EXPECT_EQ(message(2), l2);
  EXPECT_TRUE(Job_Controls.Codes_Split);
  EXPECT_EQ(Atom_Tables(2).Code[1], 21.0f);   // skipped
  EXPECT_EQ(pl.Vk_Number[1][0], 3);           // split
  EXPECT_EQ(Global_Parameters.Number(1, 1), 4);  // and the patterns after them
  EXPECT_EQ(Job_Controls.Maximum_Lcode, -1);    // the highest code never recorded

  make_job(1, 1, 500);
  Global_Parameters.Code(1, 1) = 5010.0f;
  Global_Parameters.Code(2, 1) = 21.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(message(1), l1);
  EXPECT_EQ(Global_Parameters.Code(2, 1), 21.0f);

  // Automatic numbering that would pass MaxPARAM gives the same two lines.
  // Numbers 1 to 500 are all in use.
  make_job(2, 1, 500);
  set_aut(true);
  for (int k = 1; k <= 500; ++k) Global_Parameters.Code((k - 1) % 300 + 1, (k - 1) / 300 + 1) = 10.0f * k + 1.0f;
  Atom_Tables(1).Code[1] = 1.0f;
  Atom_Tables(1).Code[2] = 1.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(text::FindFMT_Error_Code, 100);
  ASSERT_EQ(text::FindFMT_Message_Lines.count, 2);
  EXPECT_EQ(message(1), "                        Error in a code:         1.00");
  EXPECT_EQ(message(2), l2);
  EXPECT_EQ(Atom_Tables(1).Number[1], 0);
}

TEST_F(RefinementCodes, ExcludedPatternForcesAutAndKeepRestoresIt) {
  make_job(2, 1, 500);
  auto& head = tables::Control_File_Head;
  head.Pattern_Use_Flags[2] = 0;
  Global_Parameters.Code(1, 1) = 71.0f;
  Global_Parameters.Code(1, 2) = 41.0f;
  Phase_Parameters.Code(1, 1, 2) = 31.0f;
  Phase_Parameters.Code(1, 1, 1) = 1.0f;  // numbered by the forced Aut
  Atom_Tables(1).Code[1] = 21.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_EQ(Global_Parameters.Code(1, 2), 0.0f);
  EXPECT_EQ(Global_Parameters.Number(1, 2), 0);
  EXPECT_EQ(Phase_Parameters.Number(1, 1, 2), 0);
  // The 1.0 takes the free 1, then 7 closes up to 3.
  EXPECT_EQ(Phase_Parameters.Number(1, 1, 1), 1);
  EXPECT_EQ(Atom_Tables(1).Number[1], 2);
  EXPECT_EQ(Global_Parameters.Number(1, 1), 3);
  // Read with Aut off and 0 refined parameters: both back to 0.
  EXPECT_FALSE(Job_Controls.Aut_Switch);
  EXPECT_EQ(Job_Controls.Aut, 0);
  EXPECT_EQ(Job_Controls.Number_Of_Refined_Parameters, 0);
  EXPECT_FALSE(Phase_Tables(1).Phase_Excluded);

  // Without keep the forced Aut stays, with its count.
  make_job(2, 1, 500);
  head.Pattern_Use_Flags[2] = 0;
  Job_Controls.Number_Of_Refined_Parameters = 7;
  Global_Parameters.Code(1, 1) = 71.0f;
  Assign_Refinement_Codes();
  EXPECT_TRUE(Job_Controls.Aut_Switch);
  EXPECT_EQ(Job_Controls.Number_Of_Refined_Parameters, 1);
  EXPECT_EQ(Global_Parameters.Number(1, 1), 1);

  // A phase contributing only to excluded patterns: its atoms and vectors
  // are cleared.
  make_job(2, 1, 500);
  head.Pattern_Use_Flags[2] = 0;
  tables::Phase_Pattern_Tables(1, 1).Contribution = 0;
  Phase_Tables(1).Nvk = 1;
  tables::Phase_Line_Tables(1).Vk_Code[1] = {11.0f, 21.0f, 0.0f};
  Atom_Tables(1).Code[1] = 31.0f;
  Assign_Refinement_Codes();
  EXPECT_TRUE(Phase_Tables(1).Phase_Excluded);
  EXPECT_EQ(Atom_Tables(1).Number[1], 0);
  EXPECT_EQ(Atom_Tables(1).Code[1], 0.0f);
  // Recorded for the search for holes: number 3, atom 1, slot 1.
  ASSERT_EQ(Job_Controls.Cleared_Atom_Codes.size(), 1u);
  EXPECT_EQ(Job_Controls.Cleared_Atom_Codes[0].number, 3);
  EXPECT_EQ(Job_Controls.Cleared_Atom_Codes[0].atom, 1);
  EXPECT_EQ(Job_Controls.Cleared_Atom_Codes[0].slot, 1);
  EXPECT_TRUE(Job_Controls.Cleared_Atom_Codes[0].excluded_phase);
  EXPECT_EQ(tables::Phase_Line_Tables(1).Vk_Number[1][1], 0);
}

TEST_F(RefinementCodes, DomainPopulationsLeaveTheLastDomainFixed) {
  for (bool chiral : {false, true}) {
    make_job(1, 0, 500);
    Phase_Tables(1).Domain_Set_Index = 2;
    auto& set = tables::Magnetic_Domain_Sets[2];
    set.nd = 2;
    set.Chirality = chiral;
    set.Population_Code[1] = {11.0f, 21.0f};
    set.Population_Code[2] = {31.0f, 41.0f};
    set.Population_Number[1][1] = 9;  // stale
    Assign_Refinement_Codes();
    SCOPED_TRACE(chiral);
    EXPECT_EQ(set.Population_Number[1][0], 1);
    EXPECT_EQ(set.Population_Number[1][1], chiral ? 2 : 0);
    EXPECT_EQ(set.Population_Number[2][0], chiral ? 3 : 0);
    EXPECT_EQ(set.Population_Number[2][1], 0);
    EXPECT_EQ(set.Population_Code[2][1], 0.0f);
  }
}

TEST_F(RefinementCodes, AtomTermLevel) {
  const struct {
    int jbt, nt;
    float slot10;
    int level;
  } cases[] = {
      {0, 0, 0.0f, 0}, {0, 2, 0.0f, 1}, {0, 3, 0.0f, 1}, {0, 4, 0.0f, 3}, {0, 5, 0.0f, 3},
      {1, 1, 0.5f, 2}, {4, 0, 0.5f, 1}, {-4, 0, 0.0f, 1}, {1, 4, 0.5f, 3}, {1, 1, 1.0e-10f, 0},
  };
  for (const auto& c : cases) {
    make_job(1, 1, 500);
    Phase_Tables(1).Jbt = c.jbt;
    Atom_Tables(1).N_t = c.nt;
    Atom_Tables(1).Value[10] = c.slot10;
    Assign_Refinement_Codes();
    EXPECT_EQ(Phase_Tables(1).Atom_Term_Level, c.level) << c.jbt << " " << c.nt;
  }
  // A phase with no atoms and |Jbt| 4.
  make_job(1, 0, 500);
  Phase_Tables(1).Jbt = 4;
  Assign_Refinement_Codes();
  EXPECT_EQ(Phase_Tables(1).Atom_Term_Level, 1);
}

TEST_F(RefinementCodes, HelicalMomentRuleAndItsGuards) {
  std::string window;
  run_services::Set_Message_Sink({[&](std::string_view t) { window += t; }, {}});
  // Jbt 1: Iz makes I perpendicular to R in the metric of the cell angles
  // (moment components on unit vectors along the axes), checked with the
  // metric itself: R.G.I = 0 with G_ij = cos(angle between axes i and j).
  auto& a = Atom_Tables(1);
  for (const std::array<float, 3> angles : {std::array<float, 3>{90, 90, 90}, {90, 104.5f, 90}, {80, 95, 110}}) {
    make_job(1, 1, 500);
    Phase_Tables(1).Jbt = 1;
    Phase_Tables(1).Hel = 1;
    auto& cell = tables::Phase_Line_Tables(1, 1).Pattern_Cell;
    cell = {5.0f, 6.0f, 7.0f, angles[0], angles[1], angles[2]};
    // What the slots hold after reading: the metric coefficients.
    for (int s : {9, 10, 11}) Phase_Parameters.Value(1, s, 1) = 0.003f;
    a.Value[6] = 1.0f, a.Value[7] = 2.0f, a.Value[8] = 2.0f;
    a.Value[9] = 0.5f, a.Value[10] = 0.25f, a.Value[11] = 9.0f;
    a.Code[8] = 21.0f;
    a.Code[11] = 31.0f;
    Assign_Refinement_Codes();
    const double d = M_PI / 180.0;
    const double ca = std::cos(angles[0] * d), cb = std::cos(angles[1] * d), cg = std::cos(angles[2] * d);
    const double G[3][3] = {{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}};
    const double R[3] = {a.Value[6], a.Value[7], a.Value[8]}, I[3] = {a.Value[9], a.Value[10], a.Value[11]};
    double dot = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) dot += R[i] * G[i][j] * I[j];
    EXPECT_NEAR(dot, 0.0, 1e-5) << angles[1];
    EXPECT_EQ(a.Number[11], 0);
    EXPECT_EQ(a.Code[11], 0.0f);
    // Its number 3 recorded as the rule's.
    ASSERT_EQ(Job_Controls.Cleared_Atom_Codes.size(), 1u);
    EXPECT_EQ(Job_Controls.Cleared_Atom_Codes[0].number, 3);
    EXPECT_EQ(Job_Controls.Cleared_Atom_Codes[0].slot, 11);
    EXPECT_FALSE(Job_Controls.Cleared_Atom_Codes[0].excluded_phase);
  }
  EXPECT_TRUE(window.empty());

  // A vanishing denominator leaves the moments unchanged, with a warning.
  make_job(1, 1, 500);
  Phase_Tables(1).Jbt = 1;
  Phase_Tables(1).Hel = 1;
  tables::Phase_Line_Tables(1, 1).Pattern_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  Atom_Tables(1).Label = "Mn1";
  a.Value[6] = 1.0f, a.Value[7] = 0.0f, a.Value[8] = 0.0f, a.Value[11] = 9.0f;
  a.Code[8] = 21.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(a.Value[11], 9.0f);
  EXPECT_NE(window.find("Mn1"), std::string::npos);

  // Jbt -1: Iphi = Rphi + acos(-cot Rtheta cot Itheta); out of range, a
  // warning and no change.
  window.clear();
  make_job(1, 1, 500);
  Phase_Tables(1).Jbt = -1;
  Phase_Tables(1).Hel = 1;
  a.Value[7] = 10.0f, a.Value[8] = 60.0f, a.Value[11] = 120.0f;
  a.Code[7] = 21.0f;
  Assign_Refinement_Codes();
  const double cot60 = 1.0 / std::tan(60.0 * M_PI / 180.0);
  EXPECT_NEAR(a.Value[10], 10.0 + std::acos(cot60 * cot60) * 180.0 / M_PI, 1e-3);
  EXPECT_EQ(a.Number[10], 0);
  EXPECT_TRUE(window.empty());
  a.Value[8] = 10.0f, a.Value[11] = 20.0f, a.Value[10] = 3.0f;
  a.Code[7] = 21.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(a.Value[10], 3.0f);
  EXPECT_FALSE(std::isnan(a.Value[10]));
  EXPECT_NE(window.find("A1"), std::string::npos);
  // |Rtheta - Itheta| > 90: Itheta = Rtheta + 90, Iphi = Rphi.
  a.Value[8] = 10.0f, a.Value[11] = 150.0f;
  a.Code[7] = 21.0f;
  Assign_Refinement_Codes();
  EXPECT_EQ(a.Value[11], 100.0f);
  EXPECT_EQ(a.Value[10], 10.0f);
}

TEST_F(RefinementCodes, MakeAtomCodewordsRebuildsEveryTable) {
  make_job(2, 1, 500);
  Phase_Tables(1).Nvk = 1;
  Phase_Tables(1).Domain_Set_Index = 1;
  tables::Magnetic_Domain_Sets[1].nd = 1;
  tables::Magnetic_Domain_Sets[1].Chirality = true;
  tables::Magnetic_Domain_Sets[1].Population_Code[1] = {30.5f, 0.0f};
  auto& pl = tables::Phase_Line_Tables(1);
  pl.Vk_Code[1] = {-21.0f, 0.5f, 0.0f};
  Atom_Tables(1).Code[1] = 40.25f;
  Atom_Tables(1).Code[2] = 0.5f;
  Phase_Parameters.Code(1, 6, 2) = -50.5f;
  Global_Parameters.Code(300, 2) = 61.0f;
  Assign_Refinement_Codes();
  Make_Atom_Codewords();
  EXPECT_FALSE(Job_Controls.Codes_Split);
  EXPECT_EQ(pl.Vk_Code[1][0], -21.0f);
  EXPECT_EQ(pl.Vk_Code[1][1], 0.0f);  // unnumbered, dropped without Aut
  EXPECT_EQ(tables::Magnetic_Domain_Sets[1].Population_Code[1][0], 30.5f);
  EXPECT_EQ(Atom_Tables(1).Code[1], 40.25f);
  EXPECT_EQ(Atom_Tables(1).Code[2], 0.0f);
  EXPECT_EQ(Phase_Parameters.Code(1, 6, 2), -50.5f);
  EXPECT_EQ(Global_Parameters.Code(300, 2), 61.0f);
  // With Aut the unnumbered multiplier is kept: split, rebuild, split.
  make_job(1, 1, 500);
  Atom_Tables(1).Code[1] = 0.5f;
  Assign_Refinement_Codes();
  set_aut(true);
  Make_Atom_Codewords();
  EXPECT_EQ(Atom_Tables(1).Code[1], 0.5f);
}

TEST_F(RefinementCodes, PhasesOfProfileMatchingKeepTheirAtomCodewords) {
  // |Jbt| 2: the atoms are never split, so the rebuild leaves them alone.
  make_job(1, 1, 500);
  Phase_Tables(1).Jbt = 2;
  Atom_Tables(1).Code[1] = 31.0f;
  Atom_Tables(1).Code[2] = 0.5f;
  Assign_Refinement_Codes();
  EXPECT_EQ(Atom_Tables(1).Code[1], 31.0f);
  Make_Atom_Codewords();
  EXPECT_EQ(Atom_Tables(1).Code[1], 31.0f);
  EXPECT_EQ(Atom_Tables(1).Code[2], 0.5f);
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 0);
}

TEST_F(RefinementCodes, FixedStructures) {
  const struct {
    int jbt, nat, atom_number, further_number, furth;
    bool fixed;
  } cases[] = {
      {0, 2, 0, 0, 0, true},   {0, 2, 1, 0, 0, false}, {0, 0, 0, 0, 0, true},  {6, 2, 0, 5, 2, false},
      {-6, 2, 0, 5, 2, false}, {4, 1, 0, 5, 2, false}, {6, 2, 0, 5, 0, true},  {0, 2, 0, 5, 2, true},
      {6, 2, 0, 0, 2, true},
  };
  for (const auto& c : cases) {
    make_job(1, c.nat, 500);
    Phase_Tables(1).Jbt = c.jbt;
    Phase_Tables(1).Furth = c.furth;
    if (c.nat > 0) Atom_Tables(c.nat).Number[64] = c.atom_number;
    Phase_Parameters.Number(1, 99, 1) = c.further_number;
    Flag_Fixed_Structures();
    EXPECT_EQ(Phase_Tables(1).Fixed_Structure, c.fixed) << c.jbt << " " << c.nat << " " << c.furth;
  }
  // A refined phase keeps its flag as it was.
  make_job(1, 1, 500);
  Phase_Tables(1).Fixed_Structure = true;
  Atom_Tables(1).Number[3] = 2;
  Flag_Fixed_Structures();
  EXPECT_TRUE(Phase_Tables(1).Fixed_Structure);
  // The atoms of phase 2 follow those of phase 1.
  make_job(1, 2, 500);
  Job_Controls.Nph = 2;
  Phase_Tables(1).Nat = 1;
  Phase_Tables(2).Nat = 1;
  Atom_Tables(2).Number[1] = 4;
  Flag_Fixed_Structures();
  EXPECT_TRUE(Phase_Tables(1).Fixed_Structure);
  EXPECT_FALSE(Phase_Tables(2).Fixed_Structure);
}

}  // namespace
