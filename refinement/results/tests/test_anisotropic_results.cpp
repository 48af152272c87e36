// Displacement modes, betas and rigid-group slots: each slot moves once by
// the shift rule and is listed in the main and summary forms.
#include "refinement/results/anisotropic_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Members build in order: the job resets the tables and allocates parameters 1 to 8, the listing
// files follow, and only then does the constructor set the switches and atom 1. Set earlier, those
// values would be lost to the reset.
struct Fixture {
  test::Job_Fixture job{8};
  test::Listing_Files files;
  Fixture() {
    auto& S = results::Cycle_Results_State;
    S.Main_Switch = S.Summary_Switch = true;
    auto& ph = tables::Phase_Tables(1);
    ph.Nat = 1;
    tables::Atom_Tables(1) = tables::Atom_Entry{};
    tables::Atom_Tables(1).Label = "C1";
  }
};

// Ties one slot of atom 1 to parameter k with multiplier 1, so the slot moves by vx itself and its
// sigma is sqrt(rjac). k must lie within the parameters the fixture allocated.
void refine(int slot, int k, float value, float vx, float rjac) {
  auto& a = tables::Atom_Tables(1);
  a.Value[static_cast<std::size_t>(slot)] = value;
  a.Code[static_cast<std::size_t>(slot)] = 1.0f;
  a.Number[static_cast<std::size_t>(slot)] = k;
  test::solution(k, vx, rjac);
}

}  // namespace

TEST(AnisotropicResults, BetasMoveAndListTimes1E4) {
  Fixture f;
  tables::Phase_Tables(1).Atom_Term_Level = 1;
  refine(13, 1, 0.00123f, 0.0001f, 1.0e-10f);  // sigma 1e-5
  // Slot 14 gets no parameter number, so it keeps its value and lists a zero shift and sigma
  // beside the refined slot 13.
  tables::Atom_Tables(1).Value[14] = 0.002f;
  results::Update_Anisotropic_Parameters(1, 0, true, true);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[13], 0.00133f);
  const auto out = f.files.lines(7), sum = f.files.lines(8);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out[1], " Atom         B11      DB11      SB11       B22      DB22      SB22       B33      DB33      SB33");
  EXPECT_EQ(out[3], " C1      0.001330  0.000100  0.000010  0.002000  0.000000  0.000000  0.000000  0.000000  0.000000");
  // Then the principal axes of the atom's ellipsoid.
  EXPECT_EQ(out[6], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  ASSERT_GE(sum.size(), 8u);
  EXPECT_EQ(sum[1], " =>   Anisotropic Betas*1E04");
  // The moved beta times 1E4: 0.00133 gives 13.3 and the fixed 0.002 gives 20.0. The line below
  // holds the sigmas on the same scale, 1e-5 as 0.1.
  EXPECT_EQ(sum[6], " C1         13.3    20.0     0.0     0.0     0.0     0.0");
  EXPECT_EQ(sum[7], "             0.1     0.0     0.0     0.0     0.0     0.0");
  // A beta of 0.00123 is 12.3 in the summary.
  tables::Atom_Tables(1).Value[13] = 0.00123f;
  tables::Atom_Tables(1).Number[13] = 0;
  results::Start_Cycle_Results();
  Fixture g;
  // Building g reset the job tables, so the level and the beta are set again. No parameter is tied
  // to slot 13 this time, and the value is listed unshifted.
  tables::Phase_Tables(1).Atom_Term_Level = 1;
  tables::Atom_Tables(1).Value[13] = 0.00123f;
  results::Update_Anisotropic_Parameters(1, 0, false, true);
  EXPECT_EQ(g.files.lines(8)[6].substr(0, 17), " C1         12.3 ");
}

// Slot 9 is a length and is listed as stored, slot 15 is an angle listed in degrees, and slot 10
// depends on Mag. The stored values stay in radians throughout; the conversion touches the text
// alone.
TEST(AnisotropicResults, RigidGroupSlotsInDegreesByKind) {
  Fixture f;
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 4;
  ph.Atom_Term_Level = 1;
  auto& a = tables::Atom_Tables(1);
  a.Vek = 1;
  a.Mag = 1;  // Cartesian: slots 10 and 11 as stored
  refine(9, 1, 1.2f, 0.01f, 1.0e-6f);
  // A zero shift leaves 0.5 in place, so the listing tells the two forms apart: 0.500 as stored,
  // against 28.648 if it were taken as radians.
  refine(10, 2, 0.5f, 0.0f, 0.0f);
  refine(15, 3, 0.5f, 0.1f, 1.0e-4f);  // chi 0.6 rad, sigma 0.01 rad
  results::Update_Anisotropic_Parameters(1, 0, true, true);
  EXPECT_FLOAT_EQ(a.Value[9], 1.21f);
  EXPECT_FLOAT_EQ(a.Value[15], 0.6f);
  const auto out = f.files.lines(7), sum = f.files.lines(8);
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(out[1], " Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11");
  EXPECT_EQ(out[5], " C1      1.210000  0.010000  0.001000     0.500     0.000     0.000     0.000     0.000     0.000");
  // Value, shift and sigma are all scaled by 180/pi: 0.6, 0.1 and 0.01 rad become 34.377, 5.730
  // and 0.573.
  EXPECT_EQ(out[7], "           34.377     5.730     0.573");  // chi in degrees
  ASSERT_GE(sum.size(), 8u);
  // The summary leaves out the shift: 1.21 is followed directly by its sigma, sqrt(1e-6) = 0.001.
  EXPECT_EQ(sum[6], " C1       1.21000   0.00100     0.500     0.000     0.000     0.000");
  EXPECT_EQ(sum[7], "          0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    34.377     0.573");
  // Mag 0: the10 in degrees.
  Fixture g;
  tables::Phase_Tables(1).Jbt = 4;
  tables::Phase_Tables(1).Atom_Term_Level = 1;
  tables::Atom_Tables(1).Vek = 1;
  tables::Atom_Tables(1).Mag = 0;
  tables::Atom_Tables(1).Value[10] = float(M_PI / 2);
  results::Update_Anisotropic_Parameters(1, 0, true, false);
  // The label takes 7 characters and the three r9 fields 10 each, so the10 starts at offset 37;
  // pi/2 reads 90.000 there.
  EXPECT_EQ(g.files.lines(7)[5].substr(37, 10), "    90.000");
}

TEST(AnisotropicResults, ModesOfAtomsWithWavesOnly) {
  Fixture f;
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 15;
  ph.Nat = 2;
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 2;
  // A nonzero Nki is what gives C1 its mode lines; O1 keeps the default of a fresh entry and is
  // passed over, although Nat counts both atoms.
  tables::Atom_Tables(1).Nki = 2;
  tables::Atom_Tables(2) = tables::Atom_Entry{};
  tables::Atom_Tables(2).Label = "O1";  // no waves
  refine(19, 1, 0.01f, 0.002f, 1.0e-6f);
  results::Update_Anisotropic_Parameters(1, 0, true, true);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[19], 0.012f);
  const auto out = f.files.lines(7);
  ASSERT_EQ(out.size(), 9u);  // two blank lines, the title, a blank, the columns, four lines of C1, none of O1
  EXPECT_EQ(out[5], " C1       0.01200 0.00200 0.00100  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000");
  EXPECT_EQ(out[7], "          0.00000 0.00000 0.00000  0.00000 0.00000 0.00000  0.00000 0.00000 0.00000");
  EXPECT_NE(out[6].find("   <-- imaginary component+phase"), std::string::npos);
  const auto sum = f.files.lines(8);
  ASSERT_EQ(sum.size(), 9u);
  // The sigma in parentheses counts units of the last decimal listed: sqrt(1e-6) = 0.001 is 100
  // units of 0.00001.
  EXPECT_EQ(sum[5], " C1       0.01200( 100)  0.00000(   0)  0.00000(   0) ");
  EXPECT_EQ(sum[8].substr(0, 15), "        0.00000");
}

// A free atom of a rigid-body phase: its refined cross-term betas move
// although the group columns list slots 9 to 15.
TEST(AnisotropicResults, FreeAtomBetasOfRigidBodyPhaseMove) {
  Fixture f;
  tables::Phase_Tables(1).Jbt = 4;
  tables::Phase_Tables(1).Atom_Term_Level = 1;
  tables::Atom_Tables(1).Label = "CU";
  refine(13, 1, 0.004f, 0.001f, 1.0e-8f);
  // Slot 17 lies outside the listed range 9 to 15, so a loop over the listed slots alone would
  // leave it at 0.0006 instead of 0.0004.
  refine(17, 2, 0.0006f, -0.0002f, 1.0e-8f);
  // With both listing flags off the shifts must still be applied: moving a slot doesn't depend on
  // printing it.
  results::Update_Anisotropic_Parameters(1, 0, false, false);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[13], 0.005f);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[17], 0.0004f);
}
