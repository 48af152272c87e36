// The names of every family from a table of slots and phase descriptions,
// the driver's visiting order and its first-met rule, and the cut of search
// runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/names/names.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// Expected texts are padded to the full entry, so a comparison also checks the trailing blanks. A
// text longer than `room` would be cut by resize.
std::string pad(std::string s, int room = 20) {
  s.resize(static_cast<std::size_t>(room), ' ');
  return s;
}

// Resets the global tables before each test and labels atoms 1 and 2. The helpers hand each
// routine a text full of '#', so any character it fails to blank or write shows up in the
// comparison.
class Names : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Phase_Pattern_Tables = tables::Phase_Pattern_Tables_Type{};
    tables::Pattern_Tables = tables::Pattern_Tables_Type{};
    tables::Phase_Line_Tables = tables::Phase_Line_Tables_Type{};
    tables::Atom_Tables = tables::Atom_Tables_Type{};
    tables::Job_Controls = tables::Job_Controls_Type{};
    tables::Atom_Tables(1).Label = "Fe1";
    tables::Atom_Tables(2).Label = "O1";
  }
  static std::string atom(int a, int slot, int phase) {
    std::string s(20, '#');
    names::Atom_Param_Name(a, slot, phase, runtime::Text_Ref(s));
    return s;
  }
  static std::string profile(int phase, int slot, int pattern, int room = 20) {
    std::string s(static_cast<std::size_t>(room), '#');
    names::Profile_Param_Name(phase, slot, pattern, runtime::Text_Ref(s));
    return s;
  }
  static std::string global(int slot, int pattern) {
    std::string s(20, '#');
    names::Global_Param_Name(slot, pattern, runtime::Text_Ref(s));
    return s;
  }
};

// slot12 goes into the atom's Value[12], which the Jbt -6 rows use to choose between two sets of
// names: 2 gives Rmom and RThet for slots 6 and 8, 1 gives Rx and Rz.
struct Atom_Case {
  int jbt, isy, hel;
  float slot12;
  int slot, phase;
  const char* name;
};

TEST_F(Names, AtomNamesByPhaseDescription) {
  // The form-factor names count from slot 19, so slot 64 is FF46 (64 - 18). With Isy -2 the
  // coefficients skip slot 12: slots 6 to 11 are C1 to C6 and slot 13 goes on with C7.
  const Atom_Case cases[] = {
      {0, 0, 0, 0, 1, 1, "X_Fe1_ph1"},        {0, 0, 0, 0, 4, 2, "Biso_Fe1_ph2"},
      {0, 0, 0, 0, 13, 1, "bet11_Fe1_ph1"},   {0, 0, 0, 0, 18, 10, "bet23_Fe1_ph10"},
      {0, 0, 0, 0, 1, 10, "X_Fe1_ph10"},      {0, 0, 0, 0, 19, 2, "FF1_Fe1_ph2"},
      {0, 0, 0, 0, 64, 2, "FF46_Fe1_ph2"},    {0, 0, 0, 0, 0, 1, ""},
      // Isy -2: basis-function coefficients; slot 12 still by Jbt.
      {1, -2, 0, 0, 6, 1, "C1_Fe1_ph1"},      {1, -2, 0, 0, 11, 1, "C6_Fe1_ph1"},
      {1, -2, 0, 0, 12, 1, "Mphas_Fe1_ph1"},  {2, -2, 0, 0, 12, 1, "X_RGB_Fe1_ph1"}, {-1, 0, 0, 0, 12, 1, "Mphas_Fe1_ph1"},
      {1, -2, 0, 0, 13, 1, "C7_Fe1_ph1"},     {1, -2, 0, 0, 15, 1, "C9_Fe1_ph1"},
      // Hel 2 with Jbt 1: helical names for 6 to 10, then the Jbt column.
      {1, 0, 2, 0, 6, 1, "Mr_Fe1_ph1"},       {1, 0, 2, 0, 10, 1, "HThet_Fe1_ph1"},
      {1, 0, 2, 0, 11, 1, "Iz_Fe1_ph1"},      {1, 0, 2, 0, 12, 1, "Mphas_Fe1_ph1"},
      {10, 0, 0, 0, 7, 1, "Ry_Fe1_ph1"},      {-10, 0, 0, 0, 9, 1, "Imon_Fe1_ph1"},
      {5, 0, 0, 0, 8, 1, "Mphas_Fe1_ph1"},    {5, 0, 0, 0, 10, 1, "ThCon_Fe1_ph1"},
      {5, 0, 0, 0, 12, 1, "X_RGB_Fe1_ph1"},
      // Jbt -6 by the atom's slot-12 value.
      {-6, 0, 0, 2.0f, 6, 1, "Rmom_Fe1_ph1"}, {-6, 0, 0, 2.0f, 8, 1, "RThet_Fe1_ph1"},
      {-6, 0, 0, 1.0f, 6, 1, "Rx_Fe1_ph1"},   {-6, 0, 0, 1.0f, 8, 1, "Rz_Fe1_ph1"},
      {-6, 0, 0, 1.0f, 9, 1, "Dm_In_Fe1_ph1"}, {-6, 0, 0, 1.0f, 11, 1, "PhiIn_Fe1_ph1"},
      // Jbt -4: rigid-body names.
      {-4, 0, 0, 0, 6, 1, "Rmom_Fe1_ph1"},    {-4, 0, 0, 0, 7, 1, "ThRGB_Fe1_ph1"},
      {-4, 0, 0, 0, 8, 1, "PhRGB_Fe1_ph1"},   {-4, 0, 0, 0, 12, 1, "X_RGB_Fe1_ph1"},
      {-4, 0, 0, 0, 13, 1, "Y_RGB_Fe1_ph1"},  {-4, 0, 0, 0, 15, 1, "ChRGB_Fe1_ph1"},
      {-4, 0, 0, 0, 16, 1, "bet12_Fe1_ph1"},  {2, 0, 0, 0, 14, 1, "bet22_Fe1_ph1"},
  };
  for (const auto& c : cases) {
    auto& ph = tables::Phase_Tables(c.phase);
    ph.Jbt = c.jbt;
    ph.Isy = c.isy;
    ph.Hel = c.hel;
    // Written for every row, zeros included, because nearly all rows share atom 1 and phase 1 and
    // would otherwise see the settings of the row before.
    tables::Atom_Tables(1).Value[12] = c.slot12;
    EXPECT_EQ(atom(1, c.slot, c.phase), pad(c.name)) << "Jbt " << c.jbt << " slot " << c.slot;
  }
}

TEST_F(Names, VectorAndDomainNamesWithTheirWidths) {
  auto pvk = [](int p, int v, int c) {
    std::string s(20, '#');
    names::Pvk_Param_Name(p, v, c, runtime::Text_Ref(s));
    return s;
  };
  auto dom = [](int p, int w, int d) {
    std::string s(20, '#');
    names::Domain_Param_Name(p, w, d, runtime::Text_Ref(s));
    return s;
  };
  EXPECT_EQ(pvk(1, 1, 3), pad("Kz_1_ph1"));
  EXPECT_EQ(pvk(12, 10, 1), pad("Kx_10_ph12"));
  // The vector number has room for two digits; 100 prints as two asterisks and the rest of the
  // name is kept.
  EXPECT_EQ(pvk(1, 100, 2), pad("Ky_**_ph1"));
  EXPECT_EQ(pvk(1, 1, 4), pad("PVK_unknown"));
  EXPECT_EQ(dom(1, 1, 3), pad("Pop_MagD_3_ph1"));
  EXPECT_EQ(dom(12, 1, 10), pad("Pop_MagD_10_ph12"));
  EXPECT_EQ(dom(9, 2, 9), pad("Pop_Chir_MagD_9_ph9"));
  // 21 characters: marked and cut, never past the 20-character entry.
  EXPECT_EQ(dom(12, 2, 10), pad("Pop_Chir_MagD_10 ..?"));
  EXPECT_EQ(dom(1, 3, 1), pad("PMagD_unknown"));
  EXPECT_EQ(dom(1, 1, 100), pad("Pop_MagD_**_ph1"));
}

// uni, irf and npr describe the pattern or the phase in that pattern, domains and mods the phase
// as a whole. Together they decide which name a slot number gets.
struct Profile_Case {
  int uni, irf, npr, domains, mods;
  int slot, phase, pattern;
  const char* name;
};

TEST_F(Names, PhaseParameterNamesBySlot) {
  // The same slot changes its name with these settings. With Irf 4, slot 24 is Scale11 in a phase
  // without domains but Dom_x10 in one with them, and slot 70 is Shf7 for ModS 1 but D4_Shf1 for
  // ModS 101. In the last row PAR_unknown_ph12_pat1 has 21 characters, so 16 are kept and the four
  // of the marker fill the entry.
  const Profile_Case cases[] = {
      {0, 0, 7, 0, 0, 1, 1, 1, "Scale_ph1_pat1"},       {0, 4, 7, 0, 0, 1, 1, 1, "Scale1_ph1_pat1"},
      {0, 4, 7, 1, 0, 1, 1, 1, "Scale_ph1_pat1"},       {0, 0, 7, 0, 0, 2, 1, 1, "Bover_ph1_pat1"},
      {0, 4, 7, 1, 0, 2, 1, 1, "Dom_x1_ph1_pat1"},      {0, 0, 7, 0, 0, 3, 1, 1, "U-Cagl_ph1_pat1"},
      {0, 0, 11, 0, 0, 4, 1, 1, "V-left_ph1_pat1"},     {1, 0, 7, 0, 0, 5, 1, 1, "Sig-0_ph1_pat1"},
      // Energy dispersive: the width and eta names the reader knows, no name
      // for slot 15; other units none.
      {2, 0, 7, 0, 0, 3, 1, 1, "Sig-2_ph1_pat1"},       {2, 0, 7, 0, 0, 15, 1, 1, ""},
      {2, 0, 7, 0, 0, 17, 1, 1, ""},                    {2, 0, 5, 0, 0, 17, 1, 1, "EtaPV_ph1_pat1"},
      {3, 0, 5, 0, 0, 4, 1, 1, ""},                     {4, 0, 5, 0, 0, 16, 1, 1, ""},
      {2, 4, 7, 0, 0, 3, 1, 1, "Scale3_ph1_pat1"},
      {0, 0, 7, 0, 0, 8, 3, 12, "Cell_C_ph3_pat12"},    {0, 0, 7, 0, 0, 13, 1, 2, "Or2_ph1_pat2"},
      {0, 4, 7, 0, 0, 13, 1, 2, "Ext1_ph1_pat2"},       {1, 0, 7, 0, 0, 14, 1, 1, "Alpha0_ph1_pat1"},
      {0, 0, 11, 0, 0, 16, 1, 1, "Y-left_ph1_pat1"},    {0, 0, 7, 0, 0, 15, 1, 1, "X-tan_ph1_pat1"},
      {0, 0, 7, 0, 0, 17, 1, 1, ""},                    {0, 0, 5, 0, 0, 17, 1, 1, "EtaPV_ph1_pat1"},
      {0, 0, 6, 0, 0, 17, 1, 1, "MPears_ph1_pat1"},     {0, 4, 7, 1, 0, 23, 1, 1, "Dom_x9_ph1_pat1"},
      {0, 4, 7, 1, 0, 24, 1, 1, "Dom_x10_ph1_pat1"},    {0, 4, 7, 0, 0, 24, 1, 1, "Scale11_ph1_pat1"},
      {0, 0, 7, 0, 0, 32, 1, 1, "Strain15_ph1_pat1"},   {1, 4, 7, 0, 0, 35, 1, 1, "Beta0_ph1_pat1"},
      {0, 4, 7, 0, 0, 35, 1, 1, "x-Lamb1_2_ph1_pat1"},  {0, 4, 7, 0, 0, 39, 1, 1, ""},
      {0, 0, 7, 0, 0, 39, 1, 1, "Shift2_ph1_pat1"},     {0, 0, 7, 0, 0, 1800, 2, 3, "Chir_frac_ph2_pat3"},
      {0, 4, 7, 0, 0, 1800, 1, 1, "Chir_frac_ph1_pat1"},
      {0, 4, 7, 0, 0, 40, 1, 1, ""},                    {0, 0, 12, 0, 0, 41, 1, 1, "SL_asym_ph1_pat1"},
      {1, 0, 7, 0, 0, 51, 1, 1, "Z0_ph1_pat1"},         {0, 0, 7, 0, 0, 59, 1, 1, "Size9_ph1_pat1"},
      {0, 0, 7, 0, 101, 70, 1, 1, "D4_Shf1_ph1_pat1"},  {0, 0, 7, 0, 101, 69, 1, 1, "D2_Shf6_ph1_pat1"},
      {0, 0, 7, 0, 1, 70, 1, 1, "Shf7_ph1_pat1"},       {0, 0, 7, 0, 0, 85, 1, 1, "PO_MDol_1_ph1_pat1"},
      {0, 0, 7, 0, 0, 94, 1, 1, "PO_Frac_5_ph1_pat1"},  {0, 0, 7, 0, 0, 95, 1, 1, "phZero_ph1_pat1"},
      // Joined, cut at 20 without a marker.
      {0, 0, 7, 0, 0, 96, 12, 12, "phSyCos_ph12_pat12"}, {0, 0, 7, 0, 0, 97, 12, 12, "phSySin_ph12_pat12"},
      {0, 0, 7, 0, 0, 0, 1, 1, "PAR_unknown_ph1_pat1"}, {0, 0, 7, 0, 0, 0, 12, 1, "PAR_unknown_ph12 ..?"},
  };
  for (const auto& c : cases) {
    // All five settings are written before each call, since most rows reuse phase 1 and pattern 1
    // and must not inherit anything.
    tables::Pattern_Tables(c.pattern).Uni = c.uni;
    auto& pp = tables::Phase_Pattern_Tables(c.phase, c.pattern);
    pp.Irf = c.irf;
    pp.Npr = c.npr;
    tables::Phase_Tables(c.phase).N_Domains = c.domains;
    tables::Phase_Line_Tables(c.phase).ModS = c.mods;
    EXPECT_EQ(profile(c.phase, c.slot, c.pattern), pad(c.name)) << "slot " << c.slot;
  }
}

TEST_F(Names, FurtherAndSpecialReflectionSlots) {
  auto& ph = tables::Phase_Tables(1);
  ph.Furth = 2;
  // The base is the last slot before the special reflections. Two further names take slots 98 and
  // 99, and item k (1 to 5) of reflection r sits at 99 + 5 * (r - 1) + k.
  ph.Special_Reflection_Base = 99;
  auto& tls = tables::Phase_Line_Tables(1).TLS_Names;
  tls.resize(3);
  tls[1] = "T11";
  tls[2] = "LongFurtherNm1";
  tables::Phase_Pattern_Tables(1, 1).Nsp_Ref = 1;
  EXPECT_EQ(profile(1, 98, 1), pad("T11_ph1_pat1"));
  // The whole name would be 14 + 4 + 5 = 23 characters, of which the first 20 remain.
  EXPECT_EQ(profile(1, 99, 1), pad("LongFurtherNm1_ph1_p"));  // joined: cut, no marker
  const char* refl[] = {"DHG2_ref1", "DHLo_ref1", "Shft_ref1", "DUS1_ref1", "DYG2_ref1"};
  // Five items per reflection fill slots 100 to 104, so slot 105 begins the second reflection with
  // DHG2 again.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(profile(1, 100 + k, 1), pad(std::string(refl[k]) + "_ph1_pat1"));
  EXPECT_EQ(profile(1, 105, 1), pad("DHG2_ref2_ph1_pat1"));
  // A two-digit reflection with two-digit phase and pattern needs 21: marked.
  tables::Phase_Tables(12).Special_Reflection_Base = 97;
  tables::Phase_Pattern_Tables(12, 12).Nsp_Ref = 20;
  // Slot 143 is the first item of reflection 10. Its name, DHG2_ref10_ph12_pat12, has 21
  // characters: the 20-character entry keeps 16 and the marker, while the 30 characters used by
  // the list of all names hold it whole.
  EXPECT_EQ(profile(12, 97 + 5 * 9 + 1, 12), pad("DHG2_ref10_ph12_ ..?"));
  EXPECT_EQ(profile(12, 97 + 5 * 9 + 1, 12, 30), pad("DHG2_ref10_ph12_pat12", 30));
  // With no special reflections in the pattern the slot is blank, even though the phase's base
  // still points just below it.
  tables::Phase_Pattern_Tables(1, 1).Nsp_Ref = 0;
  EXPECT_EQ(profile(1, 100, 1), pad(""));
  // The amplitudes of a symmetry-mode phase take their A_MODES names.
  tables::Reset_Mode_Tables();
  ph.Jbt = 6;
  // TLS_Names[1] still holds T11 here, so the result shows that Jbt 6 makes slot 98 take its name
  // from the mode table instead.
  tables::Mode_Tables(1).Mode_Amplitude_Names[1] = "GM4_1";
  EXPECT_EQ(profile(1, 98, 1), pad("GM4_1_ph1_pat1"));
  ph.Jbt = 0;
}

TEST_F(Names, GlobalNamesAndPairFormats) {
  // Pattern 12 starts with Uni 1 and is switched to 0 further down, which turns slot 2 from Dtt1
  // into SyCos. Pattern 3 keeps the default tables.
  tables::Pattern_Tables(12).Uni = 1;
  tables::Pattern_Tables(2).Uni = 0;
  tables::Pattern_Tables(1).Uni = 10;
  EXPECT_EQ(global(14, 3), pad("Bck_0_pat3"));
  EXPECT_EQ(global(113, 3), pad("Bck_99_pat3"));
  EXPECT_EQ(global(114, 3), pad("Bck_100_pat3"));
  // The background index is the slot less 14, so the last slot, 300, gives 286, and three digits
  // with a two-digit pattern still fit.
  EXPECT_EQ(global(300, 12), pad("Bck_286_pat12"));
  EXPECT_EQ(global(2, 12), pad("Dtt1_pat12"));
  EXPECT_EQ(global(9, 12), pad("TOF_2Theta_pat12"));
  tables::Pattern_Tables(12).Uni = 0;
  EXPECT_EQ(global(2, 12), pad("SyCos_pat12"));
  EXPECT_EQ(global(13, 2), pad("Lambda_rat_pat2"));
  EXPECT_EQ(global(1, 2), pad("Zero_pat2"));
  // For Uni 10 the Laue_Abs names start at slot 12 and the Laue_flux names at slot 40, each
  // counting from 0.
  EXPECT_EQ(global(12, 1), pad("Laue_Abs_0_pat1"));
  EXPECT_EQ(global(40, 1), pad("Laue_flux_0_pat1"));
  EXPECT_EQ(global(11, 1), pad("Laue_DEff_11_pat1"));
  EXPECT_EQ(global(0, 1), pad(""));
  EXPECT_EQ(global(0, 12), pad("GLB_unknown_pat12"));
  // The pairs sit on both sides of each change in width: 9 and 10 for the second number, 99 and
  // 100 for the first.
  const std::pair<std::pair<int, int>, const char*> formats[] = {
      {{0, 9}, "(a,i1,a,i1)"},   {{5, 10}, "(a,i1,a,i2)"},  {{10, 1}, "(a,i2,a,i1)"},
      {{99, 80}, "(a,i2,a,i2)"}, {{100, 3}, "(a,i3,a,i1)"}, {{286, 12}, "(a,i3,a,i2)"}};
  for (const auto& [args, text] : formats) {
    runtime::Fixed_Text<12> f;
    names::Pair_Index_Format(args.first, args.second, f);
    EXPECT_EQ(f.trimmed(), text);
  }
  // The text is filled beforehand because a negative first number must leave it as it was, not
  // blank it.
  runtime::Fixed_Text<12> f("kept");
  names::Pair_Index_Format(-1, 1, f);
  EXPECT_EQ(f.trimmed(), "kept");
}

// Adds allocated run arrays and a job of two patterns and two phases with one atom each, so atom 1
// belongs to phase 1 and atom 2 to phase 2. The base SetUp has to run first: it resets the job
// controls and phase tables that are filled in afterwards.
class Driver : public Names {
 protected:
  void SetUp() override {
    Names::SetUp();
    tables::Run_Dimensions = tables::Run_Dimensions_Type{};
    tables::Run_Dimensions.MaxPARAM = 20;
    tables::Run_Dimensions.MaxPOINT = 10;
    tables::Run_Dimensions.MaxREFLX = 10;
    tables::Run_Dimensions.MaxOVERL = 10;
    tables::Run_Dimensions.NPATT = 2;
    tables::Global_Parameters = tables::Global_Parameters_Type{};
    tables::Phase_Parameters = tables::Phase_Parameters_Type{};
    // Frees whatever is still allocated before allocating again, after the dimensions above have
    // been set.
    dimensions::Free_Refinement_Arrays();
    dimensions::Allocate_Refinement_Arrays();
    // The marker text tells an entry that was never written from one that was blanked or named.
    for (int i = 1; i <= 20; ++i) dimensions::Refinement_Arrays.NAMPAR(i) = "old";
    tables::Job_Controls.Nph = 2;
    tables::Job_Controls.Codes_Split = true;
    tables::Phase_Tables(1).Nat = 1;
    tables::Phase_Tables(2).Nat = 1;
  }
  void TearDown() override { dimensions::Free_Refinement_Arrays(); }
  static std::string nam(int i) { return std::string(dimensions::Refinement_Arrays.NAMPAR(i).view()); }
};

TEST_F(Driver, FirstItemMetNamesASharedNumber) {
  auto& gp = tables::Global_Parameters;
  auto& pp = tables::Phase_Parameters;
  // Two atoms constrained together: the lower phase's atom names it.
  tables::Atom_Tables(2).Number[1] = 1;
  tables::Atom_Tables(1).Number[1] = 1;
  // A phase slot and a global slot of the same pattern: the phase slot wins.
  pp.Number(1, 1, 1) = 2;
  gp.Number(1, 1) = 2;
  // Pattern 1 wins over pattern 2.
  gp.Number(9, 2) = 3;
  gp.Number(1, 1) = 2;
  // Number 3 is also held by slot 9 of pattern 2. All slots of pattern 1 are visited before any of
  // pattern 2, so slot 14 names it despite its higher slot number.
  gp.Number(14, 1) = 3;
  // Out of range and 0: passed over.
  gp.Number(2, 1) = 99;
  // A number held only by a global slot.
  gp.Number(13, 2) = 4;
  // A vector component's own number entry.
  tables::Phase_Tables(2).Nvk = 1;
  // The vector index counts from 1 but the component index from 0, so [1][1] is the second
  // component of vector 1 and gives Ky_1.
  tables::Phase_Line_Tables(2).Vk_Number[1][1] = 5;
  // With npar 6, the 99 set above lies outside the range and must neither name anything nor write
  // past the array's 20 entries.
  names::Build_Param_Names(6);
  EXPECT_EQ(nam(1), pad("X_Fe1_ph1"));
  EXPECT_EQ(nam(2), pad("Scale_ph1_pat1"));
  EXPECT_EQ(nam(3), pad("Bck_0_pat1"));
  EXPECT_EQ(nam(4), pad("Lambda_rat_pat2"));
  EXPECT_EQ(nam(5), pad("Ky_1_ph2"));
  EXPECT_EQ(nam(6), pad("old"));  // no item holds it: kept
  EXPECT_EQ(nam(7), pad("old"));  // beyond npar: never written
}

TEST_F(Driver, NumbersFromTheCodewordsWhenNotSplit) {
  tables::Job_Controls.Codes_Split = false;
  // |-21| / 10 is 2.1, truncated to 2, so the sign plays no part in the number. In the same way 11
  // gives 1 and 31 gives 3 below.
  tables::Atom_Tables(1).Code[3] = -21.0f;  // number 2, multiplier -1
  tables::Atom_Tables(1).Number[3] = 7;     // ignored: the codes are not split
  tables::Phase_Line_Tables(1).Vk_Code[1][0] = 11.0f;
  tables::Phase_Tables(1).Nvk = 1;
  // Links phase 1 to entry 1 of the domain sets, which is filled next.
  tables::Phase_Tables(1).Domain_Set_Index = 1;
  auto& set = tables::Magnetic_Domain_Sets[1];
  set = tables::Magnetic_Domain_Set_Type{};
  set.nd = 2;
  // The domain index counts from 1 and the second index from 0, so [2][1] is the chiral population
  // of domain 2.
  set.Population_Code[2][1] = 31.0f;
  names::Build_Param_Names(3);
  EXPECT_EQ(nam(1), pad("Kx_1_ph1"));
  EXPECT_EQ(nam(2), pad("Z_Fe1_ph1"));
  EXPECT_EQ(nam(3), pad("Pop_Chir_MagD_2_ph1"));
  // The fixture does not reset the domain sets, so the test clears its entry itself to keep it
  // from reaching later tests.
  set = tables::Magnetic_Domain_Set_Type{};
}

TEST_F(Driver, SearchRunsCutAtTheLastPh1) {
  // The cut finds "_ph1" inside "_ph12" as well, so the phase 12 name is shortened too. Scale has
  // five characters and gets three leading blanks, bet11_O2 fills all eight, and Bck_0_pat1 has no
  // phase part and stays whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Scale_ph1_pat1", "   Scale"},
      {"bet11_O2_ph1", "bet11_O2"},
      {"Scale_ph12_pat1", "   Scale"},
      {"Bck_0_pat1", "Bck_0_pat1"},
      {"X_Fe1_ph1", "   X_Fe1"},
  };
  for (const auto& [in, out] : cases) {
    runtime::Fixed_Text<20> n(in);
    names::Cut_Search_Name(n);
    // Compares all 20 characters, so nothing of the old name may remain behind the eight-character
    // head.
    EXPECT_EQ(n.view(), pad(out)) << in;
  }
}

}  // namespace
