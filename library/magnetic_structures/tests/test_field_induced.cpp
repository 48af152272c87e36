// Moments induced by an applied field: an isotropic tensor gives m along h;
// a site on a four-fold axis gets Chi11 = Chi22 and the off-diagonal terms
// zero, and m is the product with that tensor; a general site after it
// keeps all six components; a null direction is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/magnetic/magnetic.h"
#include "library/magnetic_structures/field_induced.h"
#include "library/magnetic_structures/tests/mcif_support.h"
#include "library/spacegroups/set_spacegroup.h"

using namespace qv;

namespace {

struct Site_Setup {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type sg;
  atoms::Magnetic_Atom_List_Type atoms;
  Site_Setup() {
    cell::Set_Cell_Params({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, cell);
    symmetry::Set_SpaceGroup("P 4/m", sg);
    atoms::Allocate_MagAtom_List(3, atoms);
    const atoms::Tensor6 chi{1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f};
    atoms.Atoms[0].X = {0.0f, 0.0f, 0.3f};  // on the four-fold axis
    atoms.Atoms[0].Chi = chi;
    atoms.Atoms[1].X = {0.11f, 0.23f, 0.37f};  // general
    atoms.Atoms[1].Chi = chi;
    atoms.Atoms[2].X = {0.31f, 0.17f, 0.09f};
    atoms.Atoms[2].Chi = {2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f};
    atoms.Atoms[2].Rk[1] = {7.0f, 7.0f, 7.0f};
  }
};

}  // namespace

TEST(FieldInducedMoments, SiteConstraintsAndMoments) {
  Site_Setup s;
  magnetic::Reset_Magnetic_Error();
  const std::string out = mcif_support::unit_text(65, [&] {
    magnetic_structures::Set_Field_Induced_Moments(s.cell, s.sg, 2.0f, {1.0f, 0.0f, 1.0f}, s.atoms, 65);
  });
  ASSERT_FALSE(magnetic::Magnetic_Error_State.flag);
  const float l = std::sqrt(16.0f + 36.0f);  // |(a, 0, c)|
  const float h1 = 2.0f / l, h3 = 2.0f / l;
  // On the axis: Chi11 = Chi22, Chi12 = Chi13 = Chi23 = 0; m = Chi h.
  const auto& a = s.atoms.Atoms[0];
  EXPECT_FLOAT_EQ(a.Chi[0], a.Chi[1]);
  EXPECT_EQ(a.Chi[3], 0.0f);
  EXPECT_EQ(a.Chi[4], 0.0f);
  EXPECT_EQ(a.Chi[5], 0.0f);
  EXPECT_FLOAT_EQ(a.Chi[2], 3.0f);
  EXPECT_NEAR(a.Rk[0][0], a.Chi[0] * h1, 1e-6f);
  EXPECT_NEAR(a.Rk[0][1], 0.0f, 1e-6f);
  EXPECT_NEAR(a.Rk[0][2], 3.0f * h3, 1e-6f);
  // The general site after it keeps its own six components.
  const auto& b = s.atoms.Atoms[1];
  EXPECT_EQ(b.Chi, (atoms::Tensor6{1.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f}));
  EXPECT_NEAR(b.Rk[0][0], 1.0f * h1 + 0.2f * h3, 1e-6f);
  EXPECT_NEAR(b.Rk[0][1], 0.1f * h1 + 0.3f * h3, 1e-6f);
  EXPECT_NEAR(b.Rk[0][2], 0.2f * h1 + 3.0f * h3, 1e-6f);
  // Isotropic: m along h; the other coefficients untouched.
  const auto& c = s.atoms.Atoms[2];
  EXPECT_NEAR(c.Rk[0][0], 2.0f * h1, 1e-6f);
  EXPECT_NEAR(c.Rk[0][1], 0.0f, 1e-6f);
  EXPECT_NEAR(c.Rk[0][2], 2.0f * h3, 1e-6f);
  EXPECT_EQ(c.Rk[1], (math3d::Vector3<float>{7.0f, 7.0f, 7.0f}));
  EXPECT_EQ(out.substr(0, out.find('\n')), " => Applied Magnetic Field:   0.2774  0.0000  0.2774");
  EXPECT_NE(out.find("            Chi constraints:    1   1   3   0   0   0  1.00  1.00  1.00"), std::string::npos) << out;
  EXPECT_NE(out.find(" Atom #   2 Chi      values:   1.0000  2.0000  3.0000  0.1000  0.2000  0.3000\n"
                     "            Chi constraints:    1   2   3   4   5   6  1.00  1.00  1.00  1.00  1.00  1.00"),
            std::string::npos)
      << out;
}

TEST(FieldInducedMoments, NullDirection) {
  Site_Setup s;
  magnetic::Reset_Magnetic_Error();
  magnetic_structures::Set_Field_Induced_Moments(s.cell, s.sg, 2.0f, {0.0f, 0.0f, 0.0f}, s.atoms);
  EXPECT_TRUE(magnetic::Magnetic_Error_State.flag);
  EXPECT_EQ(magnetic::Magnetic_Error_State.message.trimmed(), " => The direction of the applied field is null");
  EXPECT_EQ(s.atoms.Atoms[0].Rk[0], (math3d::Vector3<float>{0, 0, 0}));
  EXPECT_EQ(s.atoms.Atoms[0].Chi[1], 2.0f);
}
