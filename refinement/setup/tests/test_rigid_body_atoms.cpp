// The atom table of a rigid-body phase: the rows for DEG 0 and DEG 1 atoms,
// the angles turned into radians once per job, and the angular limits of an
// annealing run converted once, each limit found by its own parameter.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"
#include "refinement/tables/cycle_results_tables.h"

using namespace qv;
using phase_test::Atom;

namespace {

class RigidBodyAtoms : public phase_test::Phase_Fixture {
 protected:
  int make_phase() {
    const int p = add_phase("P 1 21/c 1", {7.1f, 9.3f, 11.2f, 90, 104.5f, 90},
                            {{"C1", "C", 0.31f, 0.22f, 0.18f, 2.0f, 1.0f}, {"C2", "C", 0.25f, 0.12f, 0.33f, 2.0f, 1.0f},
                             {"N1", "N", 0.5f, 0.5f, 0.5f, 1.0f, 0.5f}},
                            4);
    auto& a1 = tables::Atom_Tables(1);
    a1.Vek = 1;  // DEG
    a1.Mag = 0;
    a1.Value[6] = 1.0f;
    a1.Value[7] = 30;
    a1.Value[8] = 60;
    a1.Value[9] = 1.39f;
    a1.Value[10] = 90;
    a1.Value[11] = 180;
    a1.Value[15] = 45;
    a1.Code[7] = 21.0f;
    auto& a2 = tables::Atom_Tables(2);
    a2.Vek = 1;
    a2.Mag = 2;  // cylindrical: only P10 is an angle
    a2.Value[10] = 120;
    a2.Value[11] = 0.7f;
    auto& a3 = tables::Atom_Tables(3);
    a3.Vek = 0;
    a3.Value[10] = 30;
    return p;
  }
};

TEST_F(RigidBodyAtoms, RowsAndAnglesInRadiansOnce) {
  const int p = make_phase();
  setup::Normalised_Occupation.assign(4, 0.0f);
  setup::List_Rigid_Body_Atoms(p);
  const auto lines = unit_lines(7);
  ASSERT_GE(lines.size(), 23u);
  EXPECT_EQ(lines[1], " => Initial parameters ==>");
  EXPECT_EQ(lines[8], " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ");
  // DEG 1: the angles in F10.3 (in degrees as read; radians after the listing).
  EXPECT_EQ(lines[11], " C1     C                  0.31000   0.22000   0.18000   2.00000   1.00000   1.00000    30.000    60.000    0    4");
  EXPECT_EQ(lines[12], "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00     21.00      0.00");
  EXPECT_EQ(lines[13], "                  P9-->    1.39000    90.000   180.000   0.00000   0.00000   0.00000    45.000     0.000");
  EXPECT_EQ(lines[14], "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00");
  // DEG 0: every field F10.5; an atom on the centre of symmetry has multiplicity 2.
  EXPECT_EQ(lines[19], " N1     N                  0.50000   0.50000   0.50000   1.00000   0.50000   0.00000   0.00000   0.00000    0    2");
  EXPECT_EQ(lines[21], "                  P9-->    0.00000  30.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000");
  const auto& P1 = tables::Atom_Tables(1).Value;
  EXPECT_FLOAT_EQ(P1[7], float(30 * M_PI / 180));
  EXPECT_FLOAT_EQ(P1[8], float(60 * M_PI / 180));
  EXPECT_FLOAT_EQ(P1[15], float(45 * M_PI / 180));
  EXPECT_FLOAT_EQ(P1[10], float(M_PI / 2));
  EXPECT_FLOAT_EQ(P1[11], float(M_PI));
  EXPECT_FLOAT_EQ(P1[9], 1.39f);
  const auto& P2 = tables::Atom_Tables(2).Value;
  EXPECT_FLOAT_EQ(P2[10], float(120 * M_PI / 180));
  EXPECT_FLOAT_EQ(P2[11], 0.7f);
  EXPECT_EQ(P2[7], 0);  // C2 is no group start: its orientation slots are not angles of its own
  EXPECT_FLOAT_EQ(tables::Atom_Tables(3).Value[10], 30);  // DEG 0
  EXPECT_NEAR(setup::Normalised_Occupation[3], 1.0f, 1e-6);  // 0.5 x 4 / 2
  EXPECT_EQ(tables::Atom_Multiplicity[1], 4);
  EXPECT_TRUE(tables::Phase_Tables(p).Rigid_Angles_In_Radians);
  // A second set-up of the same job in the process leaves radians alone.
  setup::List_Rigid_Body_Atoms(p);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(1).Value[7], float(30 * M_PI / 180));
  EXPECT_FLOAT_EQ(tables::Atom_Tables(2).Value[10], float(120 * M_PI / 180));
}

TEST_F(RigidBodyAtoms, AngularLimitsOfAnnealingConvertedOnceByTheirParameter) {
  const int p = make_phase();
  auto& ra = dimensions::Refinement_Arrays;
  for (auto* a : {&ra.VLIM1, &ra.VLIM2, &ra.DVX}) a->allocate({6});
  ra.ILI.allocate({6});
  ra.VL_Ch.allocate({6});
  ra.NAMPAR.allocate({6});
  // Slot 1 limits parameter 3, an angle; slot 2 limits parameter 4, a B.
  ra.ILI(1) = 3;
  ra.ILI(2) = 4;
  ra.NAMPAR(1) = "X_C1";
  ra.NAMPAR(2) = "PhiIn_C1";
  ra.NAMPAR(3) = "ThRGB_C1";
  ra.NAMPAR(4) = "Biso_C1";
  ra.VLIM1(3) = 0;
  ra.VLIM2(3) = 180;
  ra.DVX(1) = 10;
  ra.VLIM1(4) = 0.5f;
  ra.VLIM2(4) = 3;
  ra.DVX(2) = 0.2f;
  auto& jc = tables::Job_Controls;
  jc.Cry = 3;
  jc.Nre = 2;
  setup::Normalised_Occupation.assign(4, 0.0f);
  setup::List_Rigid_Body_Atoms(p);
  jc.Cry = 0;
  jc.Nre = 0;
  EXPECT_FLOAT_EQ(ra.VLIM2(3), float(M_PI));
  EXPECT_FLOAT_EQ(ra.DVX(1), float(10 * M_PI / 180));
  EXPECT_FLOAT_EQ(ra.VLIM2(4), 3.0f);
  EXPECT_FLOAT_EQ(ra.DVX(2), 0.2f);
  const std::string out = unit_text(7);
  // Two atoms with DEG 1, one warning.
  std::size_t n = 0;
  for (std::size_t at = out.find("WARNING! (Angular"); at != std::string::npos; at = out.find("WARNING! (Angular", at + 1)) ++n;
  EXPECT_EQ(n, 1u);
  EXPECT_NE(out.find("               Limits and step for Simulated Annealing: ThRGB_C1    0.0000    3.1416    0.1745"),
            std::string::npos);
}

}  // namespace
