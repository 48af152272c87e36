// The local axes and the initial magnetic form factors of a phase with one
// atom of each orbital and multipole model: the listing matches the golden
// file line for line (its 100 values per atom are checked against direct
// transforms of the densities by data/check_orbital_setup.py), the
// matrices are kept in the model records, and the occupancy factor of the
// phase is passed on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "refinement/setup/phase_profile.h"
#include "refinement/setup/phase_scattering.h"
#include "refinement/setup/tests/phase_support.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/tables/orbital_model_records.h"

namespace {

using namespace phase_test;

class OrbitalSetup : public Phase_Fixture {};

void set_record(int k, std::array<int, 6> ints, float angle, std::array<float, 3> axis, const char* atoms_line = nullptr) {
  auto& a = tables::Atom_Tables(k);
  a.Spc = k;
  a.N_t = 4;
  auto& r = tables::Orbital_Model_Records(k);
  r = tables::Orbital_Model_Record{};
  r.Radial_Ints = ints;
  r.Frame_Angle = angle;
  r.Frame_Axis = axis;
  if (atoms_line) {
    r.Frame_By_Atoms = true;
    r.Frame_Atoms_Line = atoms_line;
  }
}

void set_slots(int k, const std::vector<float>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) tables::Atom_Tables(k).Value[19 + i] = v[i];
}

TEST_F(OrbitalSetup, FramesAndInitialFormFactorsMatchTheGoldenListing) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 100, 90},
                          {{"Co1", "DIPO", 0.1f, 0.2f, 0.3f, 0.3f, 1},
                           {"Ni1", "QUAD", 0.5f, 0.1f, 0.2f, 0.3f, 1},
                           {"Ce1", "HXAP", 0.3f, 0.6f, 0.1f, 0.3f, 1},
                           {"Cu1", "DISP", 0.7f, 0.4f, 0.6f, 0.3f, 1},
                           {"V1", "MULT", 0.2f, 0.8f, 0.5f, 0.3f, 1},
                           {"Fe1", "MPOL", 0.9f, 0.9f, 0.9f, 0.3f, 1},
                           {"O1", "O", 0.4f, 0.3f, 0.9f, 0.5f, 1}});
  set_record(1, {0, 3, 0, 0, 0, 0}, 30.0f, {0, 0, 1});
  set_slots(1, {0.9f, 0.6f, 0.5f, 40.0f, 0.3f, 100.0f, 4.0f});
  set_record(2, {0, 3, 0, 0, 0, 0}, 0.0f, {0, 0, 1}, "1 3 Ni1 O1 Ni1 Co1");
  set_slots(2, {1.0f, 0.6f, 0.3f, 40.0f, 0.2f, 110.0f, -0.4f, 250.0f, 0.5f, 15.0f, 5.5f});
  set_record(3, {0, -3, 0, 0, 0, 0}, -45.0f, {1, 1, 0});
  set_slots(3, {1.0f, 0.5f, 0.4f, 30.0f, 0.3f, 60.0f, 0.2f, 90.0f, 0.3f, 120.0f, 0.1f, 150.0f, 0.6f, 200.0f, 6.0f});
  set_record(4, {3, 3, 0, 0, 0, 0}, 60.0f, {0, 1, 0});
  set_slots(4, {0.7f, 0.5f, 0.3f, 30.0f, 0.6f, 60.0f, 0.4f, 20.0f, 4.0f, 3.5f});
  set_record(5, {2, 2, 2, 2, 3, 4}, 10.0f, {1, 0, 0});
  std::vector<float> m(32, 0.1f);
  for (int z : {20, 22, 26, 32, 40, 50}) m[static_cast<std::size_t>(z - 19)] = 3.0f + 0.1f * static_cast<float>(z - 19);
  m[0] = 1.0f;
  set_slots(5, m);
  auto& fe = tables::Atom_Tables(6);
  fe.N_t = 4;
  set_slots(6, {1.0f, 0.3f, -0.1f, 0.05f});
  auto& e = tables::Scattering_Tables(7, 1);
  e = tables::Scattering_Entry{};
  const float c[21] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f, 1.3602f, 11.998f, 1.5188f, 5.003f,
                       0.4705f, 1.991f, 0.0038f, -0.0277f, 12.286f, 0.1294f, 4.3165f, -0.1192f, 1.0157f, 0.0031f};
  for (int i = 0; i < 21; ++i) e.Coeff[static_cast<std::size_t>(i + 1)] = c[i];
  tables::Scattering_Tables.Atom_Mag_Species(6, 1) = -7;
  setup::Phase_Setup[static_cast<std::size_t>(p)].First_Site_Factor = 2.0f;

  setup::Set_Orbital_Frames(p, tables::Phase_Cell[static_cast<std::size_t>(p)]);
  setup::List_Initial_Form_Factors(p, 1);
  const std::string got = unit_text(7);
  {
    std::ofstream out(std::string(QV_TEST_OUTPUT_DIR) + "/orbital_setup_listing.out");
    out << got;
  }
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/orbital_setup_listing.out");
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str());

  // The matrices are rotations, kept by columns; the occupancy factor is
  // the first-site factor.
  for (int k = 1; k <= 5; ++k) {
    const auto& M = tables::Orbital_Model_Records(k).Local_Frame_Matrix;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float d = 0;
        for (int l = 0; l < 3; ++l) d += M[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)] * M[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
        EXPECT_NEAR(d, i == j ? 1.0f : 0.0f, 1.0e-5f) << k;
      }
  }
  EXPECT_EQ(magnetic_factors::Occupancy_Factor[static_cast<std::size_t>(p)], 2.0f);
  magnetic_factors::Occupancy_Factor[static_cast<std::size_t>(p)] = 1.0f;
}

// An orbital atom whose radial selector takes the tabulated <j0> .. <j2l>
// of a magnetic form-factor slot that holds none is refused at set-up,
// naming the atom, its selector and the tables; Slater-type and
// hydrogen-like selectors, and a slot with its tables, pass.
TEST_F(OrbitalSetup, ATabulatedRadialModelWithoutItsTableIsRefused) {
  tables::Pattern_Tables(1).Job = 1;
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {{"Co1", "DIPO", 0.1f, 0.2f, 0.3f, 0.3f, 1}, {"Ni1", "QUAD", 0.5f, 0.1f, 0.2f, 0.3f, 1}});
  set_record(1, {0, 3, 0, 0, 0, 0}, 0.0f, {0, 0, 1});
  set_record(2, {0, -2, 0, 0, 0, 0}, 0.0f, {0, 0, 1});
  tables::Scattering_Tables.Atom_Mag_Species(1, 1) = 0;
  tables::Scattering_Tables.Atom_Mag_Species(2, 1) = 0;
  EXPECT_EQ(stop_text([] { setup::Check_Orbital_Radial_Tables(1, 1); }), "");

  const struct {
    int atom, selector;
    std::string says;
  } cases[] = {
      {1, 1, " => Atom Co1 (DIPO): its radial selector 1 takes the tabulated <j0>, <j2> of its magnetic form factor, "
             "and pattern 1 holds no such table for it"},
      {2, 0, " => Atom Ni1 (QUAD): its radial selector 0 takes the tabulated <j0>, <j2>, <j4> of its magnetic form "
             "factor, and pattern 1 holds no such table for it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    set_record(1, {0, 3, 0, 0, 0, 0}, 0.0f, {0, 0, 1});
    set_record(2, {0, -2, 0, 0, 0, 0}, 0.0f, {0, 0, 1});
    tables::Orbital_Model_Records(c.atom).Radial_Ints[1] = c.selector;
    messages.clear();
    const std::string box = stop_text([] { setup::Check_Orbital_Radial_Tables(1, 1); });
    EXPECT_NE(box.find(c.says), std::string::npos) << box;
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find(c.says), std::string::npos) << messages.front();
    EXPECT_TRUE(obs_test::split_lines(unit_text(7)).size() >= 2u);

    // The slot with its tables (<j0>, <j2>, <j4> each of some coefficient).
    auto& e = tables::Scattering_Tables(3, 1);
    e = tables::Scattering_Entry{};
    for (int order = 0; order <= 2; ++order) e.Coeff[static_cast<std::size_t>(7 * order + 1)] = 0.5f;
    tables::Scattering_Tables.Atom_Mag_Species(c.atom, 1) = -3;
    EXPECT_EQ(stop_text([] { setup::Check_Orbital_Radial_Tables(1, 1); }), "");
    tables::Scattering_Tables.Atom_Mag_Species(c.atom, 1) = 0;
  }
  // X-rays do not see the magnetic form factor.
  tables::Orbital_Model_Records(1).Radial_Ints[1] = 1;
  tables::Pattern_Tables(1).Job = 0;
  EXPECT_EQ(stop_text([] { setup::Check_Orbital_Radial_Tables(1, 1); }), "");
}

}  // namespace
