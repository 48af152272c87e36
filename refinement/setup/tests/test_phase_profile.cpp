// The profile-parameter block of a phase in its patterns: headings, the
// corrections made before the cycles, the shift, size and strain models,
// the codeword listing and the cell metrics of the first pattern.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/reflections/intensity_corrections.h"
#include "refinement/setup/model_listings.h"
#include "refinement/setup/phase_profile.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/profile_codewords.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"

using namespace qv;

namespace {

// Fills the parameter values and codewords of a phase, runs the profile listing or one of its
// parts, and checks both the text on unit 7 and the values the call has changed.
// List_Phase_Profile handles one phase in one pattern and may correct values and codes before the
// cycles, while the codeword and model writers are also called on their own. Parameters, codes,
// mode limits and absorption coefficients are global, so tests with several cases reset them or
// reconnect unit 7 in between.
class PhaseProfile : public phase_test::Phase_Fixture {
 protected:
  // Returns a reference into the global table, so an assignment through it sets the value the
  // listing will read. Pattern 1 is the default.
  float& v(int p, int s, int n = 1) { return tables::Phase_Parameters.Value(p, s, n); }
  float& c(int p, int s, int n = 1) { return tables::Phase_Parameters.Code(p, s, n); }
  static int count(const std::string& text, const std::string& what) {
    int k = 0;
    // The search goes on one character after the last hit, so overlapping matches would be counted
    // too.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++k;
    return k;
  }
};

TEST_F(PhaseProfile, APhaseInThreePatterns) {
  set_dimensions(4000, 3);
  const int p = add_phase("P 21/c", {5.1f, 6.2f, 7.3f, 90, 101.5f, 90}, {});
  for (int n = 1; n <= 3; ++n) {
    tables::Phase_Pattern_Tables(p, n).Npr = 5;
    // A different scale for each pattern, 0.25, 0.5 and 0.75, shows that the block of pattern 2
    // reads its own value, 0.500000E+00.
    v(p, 1, n) = 0.25f * static_cast<float>(n);
  }
  for (int n = 1; n <= 3; ++n) setup::List_Phase_Profile(p, n);
  const auto out = unit_text(7);
  EXPECT_EQ(count(out, " =>-------> PROFILE PARAMETERS FOR PATTERN:"), 3);
  EXPECT_EQ(count(out, " => Cell constraints according to Laue symmetry: 2/m  "), 3);
  // The metric block is written with the first pattern alone, while the cell constraints are
  // repeated for all three.
  EXPECT_EQ(count(out, "Metric information:"), 1);
  EXPECT_NE(out.find("\n =>-------> PROFILE PARAMETERS FOR PATTERN:  2\n\n => Overall scale factor:   0.500000E+00\n"),
            std::string::npos) << out;
  // For a monoclinic cell the volume is a b c sin(beta): 5.1 x 6.2 x 7.3 x sin(101.5) = 226.192.
  EXPECT_NEAR(setup::Phase_Setup[1].Volume[2], 226.192100f, 2e-3f);  // cctbx
  EXPECT_EQ(setup::Phase_Setup[1].Orth_Cr, tables::Phase_Cell[1].Orth_Cr_cel);
}

TEST_F(PhaseProfile, CorrectionsBeforeTheCycles) {
  // Npr 7 at constant wavelength with X = -0.01 and Y = 0.02; a refined
  // March-Dollase parameter of 1; a profile-matching phase's refined scale.
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 2);
  auto& pat = tables::Pattern_Tables(1);
  pat.Nor = 1;
  tables::Phase_Pattern_Tables(p, 1).Npr = 7;
  // A negative X is replaced by the small positive value 0.001, while Y = 0.02 is already positive
  // and stays as given.
  v(p, 15) = -0.01f;
  v(p, 16) = 0.02f;
  v(p, 12) = 1.000004f;
  // The nonzero code marks the parameter as refined. Only then is a value this close to 1 moved to
  // 0.999; without a code, as in the second half of the test, 1.000004 is kept.
  c(p, 12) = 21.0f;
  // For this profile-matching phase the listing clears the code of the scale factor, which fixes
  // the scale, and says so in a message.
  c(p, 1) = 11.0f;
  setup::List_Phase_Profile(p, 1);
  EXPECT_FLOAT_EQ(v(p, 15), 0.001f);
  EXPECT_FLOAT_EQ(v(p, 16), 0.02f);
  EXPECT_FLOAT_EQ(v(p, 12), 0.999f);
  EXPECT_FLOAT_EQ(c(p, 1), 0.0f);
  ASSERT_GE(messages.size(), 3u);
  // Searches all messages, so the order in which the corrections are reported does not matter.
  EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                         [](const std::string& m) { return m.find("Scale factor fixed for phase:       1") != std::string::npos; }),
            messages.end());
  const auto out = unit_text(7);
  EXPECT_NE(out.find(" => Further shape parameters (S_L and D_L):   0.00000   0.00000\n"
                     "    S_L is source width/detector distance\n    D_L is detector width/detector distance\n"),
            std::string::npos) << out;
  // Not refined: the March-Dollase parameter stays.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  v(1, 12) = 1.000004f;
  setup::List_Phase_Profile(1, 1);
  EXPECT_FLOAT_EQ(v(1, 12), 1.000004f);
}

TEST_F(PhaseProfile, TimeOfFlightBlockSetsTheAbsorptionCoefficients) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  auto& pat = tables::Pattern_Tables(1);
  pat.Uni = 1;
  pat.Iabscor = 2;
  // Half of this value, 0.95, is sin(theta), the argument given to Set_Abscor_Coeffs for the
  // comparison below.
  tables::Global_Parameters.Value(9, 1) = 1.9f;  // 2 sin(theta) of the bank
  tables::Phase_Pattern_Tables(p, 1).Npr = 10;
  // Slots 60 to 63 receive 0.1, 0.2, 0.3 and 0.4, which the thermal line must show in this order.
  for (int s = 60; s <= 63; ++s) v(p, s) = 0.1f * static_cast<float>(s - 59);
  // Cleared so that coefficients left by an earlier call cannot pass for the result of this one.
  reflections::Abscor_Coeffs = {};
  setup::List_Phase_Profile(p, 1);
  // Holds what the listing has set. The copy must be taken before the direct call below, which
  // overwrites the same global coefficients.
  const auto expected = reflections::Abscor_Coeffs;
  reflections::Set_Abscor_Coeffs(0.95f);
  EXPECT_EQ(expected, reflections::Abscor_Coeffs);
  const auto out = unit_text(7);
  EXPECT_NE(out.find(" => T.O.F. Thermal alpha0t,beta0t,alpha1t,beta1t (Hodges formulation):     0.1000    0.2000    0.3000    0.4000\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find(" => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0:"), std::string::npos);
}

TEST_F(PhaseProfile, ShiftModels) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  auto& pl = tables::Phase_Line_Tables(p);
  // The value -3 announces three shift conditions, each given as h, k, l, the multiplier of n and
  // the offset.
  pl.ModS = -3;
  pl.Shift_Conditions[1] = {0, 0, 0, 1, 0};
  pl.Shift_Conditions[2] = {1, 1, 0, 2, 1};
  pl.Shift_Conditions[3] = {0, 0, 0, 2, 0};
  // Slot 65 belongs to the second condition, so 0.125 and its code 31 appear in the second row and
  // the first row shows zeros.
  v(p, 65) = 0.125f;
  c(p, 65) = 31.0f;
  setup::List_Phase_Profile(p, 1);
  // Conditions 1 and 3 have h, k and l all zero, which gives the count of 2.
  EXPECT_EQ(setup::Phase_Setup[1].Shift_Zero_Conditions, 2);
  auto out = unit_text(7);
  EXPECT_NE(out.find("\n => The -3th model for hkl-dependent Shift is used\n\n"
                     " =>  Shifts of Bragg reflections according to the expressions: \n"),
            std::string::npos) << out;
  EXPECT_NE(out.find(" => Shift conditions and shift parameters\n"
                     "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.00000  Code:      0.000\n"
                     "     1H +   1K +   0L =   2n +/-   1 ;    Shift-param:     0.12500  Code:     31.000\n"),
            std::string::npos) << out;
  // Code 3 has no description: the listing says so and still goes on to the shift parameters. Code
  // -1 lists its axis instead.
  for (int mods : {3, -1}) {
    reset_phases();
    add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
    tables::Phase_Line_Tables(1).ModS = mods;
    tables::Phase_Line_Tables(1).Shift_Axis = {0, 0, 1};
    setup::List_Phase_Profile(1, 1);
    out = unit_text(7);
    if (mods == 3) {
      EXPECT_NE(out.find(" ==> Sorry, no shift model available!   3\n\n => Shift parameters:    0.00000   0.00000   0.00000\n"
                         "              Codes :    0.00000   0.00000   0.00000\n\n"),
                std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("     Where Phi is the angle: between [hkl] and [S1,S2,S3]\n\n"), std::string::npos) << out;
      EXPECT_NE(out.find(" => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000\n\n"), std::string::npos);
    }
  }
}

TEST_F(PhaseProfile, SizeAndStrainModels) {
  // Every text in present must occur in the listing for this case, and no text in absent may.
  struct Case {
    int str, size, strain;
    std::vector<std::string> present, absent;
  };
  // Str decides what is listed: 2 leaves out both models, 1 leaves out the strain model, and 0
  // lists both. The model number is written two characters wide, so -1 fits and -12 comes out as
  // two asterisks.
  const std::vector<Case> cases = {
      {2, -3, 7, {}, {"th model for size is used", "th model for strain is used"}},
      {1, 0, 3, {}, {"th model for strain is used"}},
      {0, -1, 0, {" => The -1th model for size is used\n\n => Needle-like size effect: Lorentzian FWHM\n",
                  " => Platelet(1) or Needle(-1) axis:   1.0000  0.0000  0.0000\n\n"}, {}},
      {0, -3, 7, {" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): \n"
                  "     1.00 H +   0.00 K +   0.00 L =   2.00 n +/-   1.00 ;    Size-param:     0.00000  Code:      0.000  Additional condition:  0  0  0\n",
                  " => The  7th model for strain is used\n\n => Uniaxial strain along a direction [S1,S2,S3] \n",
                  "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)\n\n => Microstrain axis:   0.0000  0.0000  1.0000\n\n"}, {}},
      {0, -12, 0, {" => The **th model for size is used\n\n"}, {"Size-Broadening", "Coefficients of"}},
      {0, -17, 0, {" => Coefficients of Cubic Harmonics for anisotropic size \n    broadening for a cubic lattice\n"
                   "    K00        K41         K61        K62         K81 \n   0.000000   0.000000   0.000000   0.000000   0.000000\n"
                   "     0.0000     0.0000     0.0000     0.0000     0.0000\n"}, {}},
      {0, 15, 0, {"    Y42+       Y42-        Y40\n   0.000000   0.000000   0.000000\n     0.0000     0.0000     0.0000\n"}, {}},
      {0, 16, 0, {"    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+\n"}, {}},
  };
  for (const auto& k : cases) {
    reset_phases();
    add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
    tables::Phase_Tables(1).Str = k.str;
    auto& pl = tables::Phase_Line_Tables(1);
    pl.Size_Model = k.size;
    pl.Strain_Model = k.strain;
    pl.Platelet_Vector = {1, 0, 0};
    pl.Axial_Strain_Vector = {0, 0, 1};
    // Reads as 1H + 0K + 0L = 2n +/- 1, which selects odd h.
    pl.Size_Conditions[1].r = {1, 0, 0, 2, 1};
    setup::List_Size_Strain_Models(1, 1);
    const auto out = unit_text(7);
    for (const auto& s : k.present) EXPECT_NE(out.find(s), std::string::npos) << k.size << "\n" << out;
    for (const auto& s : k.absent) EXPECT_EQ(out.find(s), std::string::npos) << k.size << "\n" << out;
  }
}

TEST_F(PhaseProfile, CodewordsOfATriclinicStrainPhaseAndTheModeClamp) {
  const int p = add_phase("P -1", {5, 6, 7, 80, 95, 100}, {});
  tables::Phase_Tables(p).Str = 1;
  tables::Phase_Line_Tables(p).Strain_Model = 1;
  for (int i = 1; i <= 15; ++i) {
    // Slots 18 to 32 get values 0.001 to 0.015 and codes 11 to 151. All differ, so two
    // coefficients listed in the wrong order would show. For example, i = 11 puts 0.011 and 111
    // under S_301.
    v(p, 17 + i) = 0.001f * static_cast<float>(i);
    c(p, 17 + i) = 10.0f * static_cast<float>(i) + 1.0f;
  }
  setup::Write_Profile_Codewords(p, 1);
  const auto out = unit_text(7);
  // The fifteen coefficients of a triclinic cell come in three groups of five, each group with a
  // line of names, one of values and one of codes.
  EXPECT_NE(out.find("\n\n => Generalized S_HKL Strain parameters and codes for Laue Class  -1  \n"
                     "    S_400         S_040         S_004         S_220         S_202\n"
                     "      0.001000      0.002000      0.003000      0.004000      0.005000\n"
                     "     11.000000     21.000000     31.000000     41.000000     51.000000\n"
                     "    S_022         S_211         S_121         S_112         S_310\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("    S_301         S_130         S_103         S_013         S_031\n"
                     "      0.011000      0.012000      0.013000      0.014000      0.015000\n"
                     "    111.000000    121.000000    131.000000    141.000000    151.000000\n"),
            std::string::npos) << out;
  // Strain codewords of a constant-wavelength pattern show 0 with Str not 0.
  EXPECT_NE(out.find(" => Strain parameters        :    0.000   0.000   0.000\n"), std::string::npos) << out;

  // A mode amplitude of 1.7 with the bound 1.0 on; none with the switch off.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 6);
  tables::Phase_Tables(1).Furth = 2;
  // One amplitude lies above and one below the interval from -1 to 1, so both ends of the limit
  // are tried.
  v(1, tables::Further_Slot_Base + 1) = 1.7f;
  v(1, tables::Further_Slot_Base + 2) = -1.7f;
  // The bound 1.0 is given but both switches are off, so the first call reports the amplitudes as
  // unconstrained and leaves 1.7 as it is.
  setup::Mode_Limits[1] = {2, 0, false, false, 1.0f, 0.0f};
  setup::Write_Profile_Codewords(1, 1);
  EXPECT_FLOAT_EQ(v(1, tables::Further_Slot_Base + 1), 1.7f);
  EXPECT_NE(unit_text(7).find(" => Amplitudes of symmetry modes not constrained \n"), std::string::npos);
  // With the switch on, the next call changes the stored parameters themselves: 1.7 becomes 1.0
  // and -1.7 becomes -1.0.
  setup::Mode_Limits[1].Limit_Nuclear = true;
  setup::Write_Profile_Codewords(1, 1);
  EXPECT_FLOAT_EQ(v(1, tables::Further_Slot_Base + 1), 1.0f);
  EXPECT_FLOAT_EQ(v(1, tables::Further_Slot_Base + 2), -1.0f);
  EXPECT_NE(unit_text(7).find(" => Amplitudes of symmetry modes limited to interval: ( -1.0000  1.0000 )\n"), std::string::npos);
  // The limits are global and would otherwise stay in force for later phases.
  setup::Mode_Limits[1] = {};
  // A phase that does not contribute: nothing written, nothing clamped.
  runtime::Connect_Unit_To_Memory(7, "");
  tables::Phase_Pattern_Tables(1, 1).Contribution = 0;
  setup::Write_Profile_Codewords(1, 1);
  EXPECT_EQ(unit_text(7), "");
}

TEST_F(PhaseProfile, IntegratedIntensityScaleAndDomainLines) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  tables::Phase_Pattern_Tables(p, 1).Irf = -4;
  // The listing shows one fraction fewer than there are domains. Seven domains give six, which
  // fill the first line, and the heading of the second line is still written with no values after
  // it.
  tables::Phase_Tables(p).N_Domains = 7;
  setup::List_Phase_Profile(p, 1);
  const auto out = unit_text(7);
  EXPECT_NE(out.find(" =>-------> PROFILE PARAMETERS FOR PATTERN:  1\n"), std::string::npos);  // -4: the ordinary heading
  EXPECT_NE(out.find("\n => Domain Fractions ( 1: 6):    0.000   0.000   0.000   0.000   0.000   0.000\n"
                     "                     ( 7:12): \n"),
            std::string::npos) << out;
  EXPECT_NE(out.find(" => Extinction  parameters: "), std::string::npos);
  // A phase with integrated intensities as observations gets extinction parameters but no
  // halfwidth lines.
  EXPECT_EQ(out.find(" => Halfwidth U,V,W:"), std::string::npos);
}

}  // namespace

namespace {

// Every model description against its second transcription.
TEST_F(PhaseProfile, ModelDescriptionsMatchTheirTranscription) {
  // Each block in the text file is a line with kind and code, then the expected lines between
  // bars, then "end". Blank lines and lines starting with # are skipped.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/model_listing_texts.txt");
  std::string line, kind;
  int code = 0, blocks = 0;
  std::vector<std::string> want;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "end") {
      // Unit 7 is emptied for each block, so the lines collected below belong to one description.
      runtime::Connect_Unit_To_Memory(7, "");
      if (kind == "size") setup::Write_Size_Model_Listing(code);
      if (kind == "strain") setup::Write_Strain_Model_Listing(code);
      if (kind == "shift") setup::Write_Shift_Model_Listing(code);
      const auto got = unit_lines(7);
      // Fatal, because the loop indexes both lists with the same counter and needs them equally
      // long.
      ASSERT_EQ(got.size(), want.size()) << kind << " " << code;
      for (std::size_t i = 0; i < want.size(); ++i) {
        // Stands for a line whose wording is not compared; it only has to contain something.
        if (want[i] == "*REF*") {
          EXPECT_FALSE(got[i].empty()) << kind << " " << code;
        } else {
          EXPECT_EQ(got[i], want[i]) << kind << " " << code << " line " << i + 1;
        }
      }
      ++blocks;
      want.clear();
    } else if (line[0] == '|') {
      // Strips the bar at each end, so "|ab|" gives "ab" and "||" gives an empty line. The closing
      // bar keeps trailing blanks visible.
      want.push_back(line.substr(1, line.size() - 2));
    } else {
      std::stringstream s(line);
      // Kind and code keep these values until the "end" line uses them.
      s >> kind >> code;
    }
  }
  // A missing or shortened text file would leave the loop with little or nothing to compare, and
  // this count catches that.
  EXPECT_EQ(blocks, 40);
  // Codes without a description.
  for (int c : {0, -11, -15, 23}) {
    runtime::Connect_Unit_To_Memory(7, "");
    setup::Write_Size_Model_Listing(c);
    // Strain is tried with 12 in the place of 0, so the loop makes no statement about strain code
    // 0.
    setup::Write_Strain_Model_Listing(c == 0 ? 12 : c);
    EXPECT_EQ(unit_text(7), "") << c;
  }
}

}  // namespace

namespace {

TEST_F(PhaseProfile, DomainCountsMultipleCellAndTimeOfFlightStrainCodewords) {
  // Four domains: one line with fractions 1 to 3.
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  // Irf 4 has a heading of its own, whereas -4 keeps the ordinary one.
  tables::Phase_Pattern_Tables(p, 1).Irf = 4;
  tables::Phase_Tables(p).N_Domains = 4;
  setup::List_Phase_Profile(p, 1);
  auto out = unit_text(7);
  EXPECT_NE(out.find(" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1\n"), std::string::npos);
  EXPECT_NE(out.find("\n => Domain Fractions ( 1: 5):    0.000   0.000   0.000\n"), std::string::npos) << out;
  // Jdi -2: the transposed convention among the atom listings.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {{"O1", "O", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}});
  // The matrix is left at identity, which is its own transpose, so the heading is what shows the
  // convention. The origin forms the fourth column, with 0.5 in the third row.
  tables::Phase_Tables(1).Jdi = -2;
  tables::Phase_Tables(1).Cell_Transform_Origin = {0, 0, 0.5f};
  // The transformation is written while the phase data are set, not by the profile listing.
  setup::Set_Phase_Data(1);
  out = unit_text(7);
  EXPECT_NE(out.find(" => Transformation Matrix for Multiple Cell coordinate calculations: \n"
                     "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  \n"
                     "   1.0   0.0   0.0 0.00000\n   0.0   1.0   0.0 0.00000\n   0.0   0.0   1.0 0.50000\n"),
            std::string::npos) << out;
  // Time of flight lists the strain codewords as stored, whatever Str.
  reset_phases();
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {});
  tables::Phase_Tables(1).Str = 1;
  tables::Pattern_Tables(1).Uni = 1;
  // Slot 18 is listed here as s2. In the triclinic test above the same slot holds S_400, and its
  // code is shown as 0 on the constant-wavelength strain line.
  c(1, 18) = 21.0f;
  setup::Write_Profile_Codewords(1, 1);
  EXPECT_NE(unit_text(7).find(" => Codewords - Strain parameters s2,s1,s0:     21.00000     0.00000     0.00000\n"),
            std::string::npos) << unit_text(7);
}

}  // namespace
