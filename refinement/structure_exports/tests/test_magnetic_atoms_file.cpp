// The magnetic-atoms file on small phases: the header, the distinct images
// of non-magnetic atoms (hand-derived sets modulo whole cells), the whole
// cell of Jdi 2, the turned moments and phases of magnetic atoms in the
// block and ATOM / MK_P forms, the conical and spherical layouts, the
// coordinates next to a whole cell, the run tables left as they were, a
// file that cannot be opened, and an atom with more images than the list holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_exports/magnetic_atoms_file.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

const std::string Dir = std::string(QV_TEST_OUTPUT_DIR) + "/atm_output/";

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Atom {
  const char* label;
  std::array<float, 3> x;
  std::array<float, 6> moment{};  // values 6 to 11
  int mag = 0, vek = 0, nt = 0;
  float magph = 0.0f;
};

void phase(const std::string& name, const char* symbol, int jbt, int jdi, std::vector<Atom> atoms,
           float a = 4.0f) {
  std::filesystem::create_directories(Dir);
  tables::Reset_Job_Data();
  tables::Job_Controls.Nph = 1;
  tables::Run_File_Names.File_Code() = Dir + name;
  auto& ph = tables::Phase_Tables(1);
  ph.Spg_Symbol = symbol;
  ph.Space_Group = {};
  symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
  ph.Jbt = jbt;
  ph.Jdi = jdi;
  ph.Nvk = 0;
  ph.Nat = static_cast<int>(atoms.size());
  auto& S = tables::Phase_Symmetry_Tables(1);
  S = {};
  S.Nsym = ph.Space_Group.Num_Reduced_Ops;
  S.Cen = std::max(1, ph.Space_Group.Centrosymmetry);
  for (int j = 1; j <= 2 * S.Nsym; ++j) S.Mag_Index[static_cast<std::size_t>(j)][1] = 1;
  cell::Set_Cell_Params({a, a, a}, {90, 90, 90}, tables::Phase_Cell[1], "A");
  tables::Phase_Pattern_Tables(1, 1).Irf = 0;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    auto& e = tables::Atom_Tables(static_cast<int>(k) + 1);
    e = {};
    e.Label = atoms[k].label;
    e.Typ = "FE";
    for (std::size_t d = 0; d < 3; ++d) e.Value[1 + d] = atoms[k].x[d];
    e.Value[4] = 0.5f;
    e.Value[5] = 1.0f;
    for (std::size_t d = 0; d < 6; ++d) e.Value[6 + d] = atoms[k].moment[d];
    e.Value[12] = atoms[k].magph;
    e.Mag = atoms[k].mag;
    e.Vek = atoms[k].vek;
    e.N_t = atoms[k].nt;
  }
}

std::vector<std::string> write(const std::string& name) {
  structure_exports::Write_Magnetic_Atoms_File(1, 0);
  return lines_of(Dir + name + "1.atm");
}

// The positions of the lines of `label`, each reduced into [0, 1).
std::vector<std::array<float, 3>> positions(const std::vector<std::string>& lines, const std::string& label) {
  std::vector<std::array<float, 3>> v;
  for (const auto& l : lines) {
    if (l.rfind(label + "_", 0) != 0) continue;
    std::array<float, 3> p{};
    for (std::size_t d = 0; d < 3; ++d) {
      p[d] = std::stof(l.substr(9 + 8 * d, 8));
      p[d] -= std::floor(p[d] + 1.0e-4f);
    }
    v.push_back(p);
  }
  return v;
}
bool same_sets(std::vector<std::array<float, 3>> a, std::vector<std::array<float, 3>> b) {
  if (a.size() != b.size()) return false;
  for (auto& p : b)
    for (auto& c : p) c -= std::floor(c + 1.0e-4f);
  for (const auto& p : a) {
    auto it = std::find_if(b.begin(), b.end(), [&](const std::array<float, 3>& q) {
      return std::abs(p[0] - q[0]) < 2e-4f && std::abs(p[1] - q[1]) < 2e-4f && std::abs(p[2] - q[2]) < 2e-4f;
    });
    if (it == b.end()) return false;
    b.erase(it);
  }
  return true;
}

TEST(MagneticAtomsFile, NonMagneticImagesAreTheDistinctSites) {
  phase("p4mmm", "P 4/m m m", 0, 1, {{"G", {0.1f, 0.2f, 0.3f}}, {"S", {0.5f, 0.0f, 0.0f}}});
  const auto l = write("p4mmm");
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "TITLE  Atom coordinates of phase no:  1");
  EXPECT_EQ(l[1], "CELL    4.000000   4.000000   4.000000  90.000000  90.000000  90.000000");
  EXPECT_EQ(l[2], "SPGR P 4/m m m           ");
  const float x = 0.1f, y = 0.2f, z = 0.3f;
  // The reduced operators of the group are those of 4mm (the inversion
  // not applied with Jdi 1).
  EXPECT_TRUE(same_sets(positions(l, "G"), {{x, y, z}, {-x, -y, z}, {-y, x, z}, {y, -x, z}, {-x, y, z},
                                             {x, -y, z}, {y, x, z}, {-y, -x, z}}));
  EXPECT_TRUE(same_sets(positions(l, "S"), {{0.5f, 0, 0}, {0, 0.5f, 0}}));
  // The image before its reduction, labelled by its entry.
  EXPECT_EQ(l[5], "G_3      -0.10000-0.20000 0.30000");
  EXPECT_EQ(l.size(), 3u + 8u + 2u);
}

TEST(MagneticAtomsFile, JdiTwoAddsTheInversionAndTheCentringsOnce) {
  phase("c2m", "C 1 2/m 1", 0, 2, {{"G", {0.1f, 0.2f, 0.3f}}, {"O", {0.0f, 0.0f, 0.0f}}, {"L12345", {0.1f, 0.2f, 0.3f}}});
  const auto l = write("c2m");
  const float x = 0.1f, y = 0.2f, z = 0.3f;
  std::vector<std::array<float, 3>> all;
  for (const auto& p : std::vector<std::array<float, 3>>{{x, y, z}, {-x, y, -z}, {-x, -y, -z}, {x, -y, z}}) {
    all.push_back(p);
    all.push_back({p[0] + 0.5f, p[1] + 0.5f, p[2]});
  }
  EXPECT_TRUE(same_sets(positions(l, "G"), all));
  // A centred lattice keeps the two equal images of the reduced operators;
  // the added ones come once.
  EXPECT_EQ(positions(l, "O").size(), 3u);
  // A six-character label with entries past 9: cut to eight characters.
  EXPECT_NE(std::find(l.begin(), l.end(), "L12345_8  0.60000 0.30000 0.30000"), l.end()) << l.back();
}

// The whole cell of three groups, left for tests/data/check_magnetic_atoms.py
// (cctbx's distinct images of each atom); here the distinct images of each
// atom number its site multiplicity. A centred lattice repeats the equal
// images of the reduced operators, which the file keeps.
TEST(MagneticAtomsFile, WholeCellsForTheCctbxCheck) {
  const struct {
    const char* name;
    const char* symbol;
    std::vector<int> mult;
  } groups[] = {{"full_p1bar", "P -1", {2, 1, 2}}, {"full_c2m", "C 1 2/m 1", {8, 2, 4}},
                {"full_fm3m", "F m -3 m", {192, 4, 24}}};
  for (const auto& g : groups) {
    phase(g.name, g.symbol, 0, 2,
          {{"G", {0.11f, 0.23f, 0.37f}}, {"Z", {0.5f, 0.5f, 0.5f}}, {"H", {0.25f, 0.0f, 0.0f}}});
    const auto l = write(g.name);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string label(std::string(1, "GZH"[k]));
      std::vector<std::array<float, 3>> distinct;
      for (const auto& q : positions(l, label))
        if (std::none_of(distinct.begin(), distinct.end(), [&](const auto& d) { return same_sets({d}, {q}); }))
          distinct.push_back(q);
      EXPECT_EQ(static_cast<int>(distinct.size()), g.mult[k]) << g.name << " " << label;
    }
  }
}

TEST(MagneticAtomsFile, CoordinatesNextToAWholeCellEndTheirReduction) {
  phase("edge", "P 1", 1, -1, {{"E", {-5.0e-6f, 0.999995f, 0.5f}, {1, 0, 0, 0, 0, 0}, 1, 1}});
  const auto l = write("edge");
  ASSERT_EQ(l.size(), 3u + 2u + 2u);
  EXPECT_EQ(l[5], "ATOM E        0.00000  0.00000  0.50000  0.50000  1.00000     FE  ");
}

TEST(MagneticAtomsFile, TurnedMomentsAndPhasesOfTwoVectors) {
  // P -1, Cen 2: the inversion is added to the operators and carries the
  // magnetic code of the identity; k1 = (0.3, 0, 0.1), k2 = (0, 0.5, 0).
  phase("pm1", "P -1", 1, -1,
        {{"A", {0.1f, -0.2f, -1.3f}, {1, 2, 3, 0, 0, 0}, 1, 1, 0, 0.05f},
         {"B", {0.1f, -0.2f, -1.3f}, {0, 0, 1, 0, 0, 0}, 1, 2}});
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 2;
  auto& L = tables::Phase_Line_Tables(1);
  L.Vk[1] = {0.3f, 0.0f, 0.1f};
  L.Vk[2] = {0.0f, 0.5f, 0.0f};
  ph.Vector_In_Use[1] = 1;
  ph.Fourier_Vector_In_Use[2] = 1;
  const auto group_before = ph.Space_Group;
  const auto codes_before = tables::Phase_Symmetry_Tables(1).Mag_Index;
  const auto l = write("pm1");
  const std::vector<std::string> want{
      "TITLE  Atom coordinates of phase no:  1",
      "CELL    4.000000   4.000000   4.000000  90.000000  90.000000  90.000000",
      "SPGR P -1                ",
      "JBTV   1",
      "VECK   2",
      "Vk_1   0.30000  0.00000  0.10000     MAG           ",
      "Vk_2   0.00000  0.50000  0.00000     DEP           ",
      // Identity: y' = (0.1, 0.8, 0.7), S = (0, 1, 2): phase k1.S + MagPh.
      "ATOM A        0.10000  0.80000  0.70000  0.50000  1.00000     FE  ",
      "MK_P   1     1.000    2.000    3.000    0.000    0.000    0.000  0.25000",
      // Inversion: y = (-0.1, 0.2, 1.3), S = (1, 0, -1): kx - kz + MagPh.
      "ATOM A        0.90000  0.20000  0.30000  0.50000  1.00000     FE  ",
      "MK_P   1     1.000    2.000    3.000    0.000    0.000    0.000  0.25000",
      // The Vek 2 twin: its MK_P lines only, with k2.S.
      "MK_P   2     0.000    0.000    1.000    0.000    0.000    0.000  0.50000",
      "MK_P   2     0.000    0.000    1.000    0.000    0.000    0.000  0.00000",
  };
  EXPECT_EQ(l, want);
  // The run tables are as they were.
  EXPECT_EQ(ph.Space_Group.Multiplicity, group_before.Multiplicity);
  EXPECT_EQ(ph.Space_Group.Num_Reduced_Ops, group_before.Num_Reduced_Ops);
  EXPECT_EQ(ph.Space_Group.Ops, group_before.Ops);
  EXPECT_EQ(tables::Phase_Symmetry_Tables(1).Mag_Index, codes_before);
}

TEST(MagneticAtomsFile, BlockFormTurnsByTheSignedRotation) {
  // P 1 2 1: operator 2 carries code -2 (rotation 2 is -x,-y,z): the moment
  // (1, 2, 3) becomes -(-1, -2, 3) = (1, 2, -3), with the operator phase.
  phase("p2", "P 1 2 1", 1, 1, {{"M", {0.1f, 0.2f, 0.3f}, {1, 2, 3, 0.5f, 0, 0}, 1, 1}});
  auto& S = tables::Phase_Symmetry_Tables(1);
  S.Mag_Index[2][1] = -2;
  S.Mag_Phase[2][1] = 0.25f;
  const auto l = write("p2");
  ASSERT_EQ(l.size(), 5u + 8u);
  EXPECT_EQ(l[5], "M      FE    1  1  0.10000 0.20000 0.30000 0.50000 1.00000   1.000   2.000   3.000");
  EXPECT_EQ(l[9], "M      FE    1  1  0.90000 0.20000 0.70000 0.50000 1.00000   1.000   2.000  -3.000");
  EXPECT_EQ(l[11], "   0.500   0.000   0.000   0.000   0.000   0.000 0.25000");
  // The code of an operator as the file has it: 0 turns the moment to zero.
  S.Mag_Index[2][1] = 0;
  EXPECT_EQ(write("p2")[9], "M      FE    1  1  0.90000 0.20000 0.70000 0.50000 1.00000   0.000   0.000   0.000");
}

TEST(MagneticAtomsFile, ConicalAndSphericalLayouts) {
  // Cone axis along c (Phi 0, Theta 0); Mom 2 at Phic 30 degrees.
  phase("cone", "P 1", 5, -1, {{"C", {0.25f, 0.0f, 0.0f}, {2, 30, 0.1f, 0, 0, 0}, 1, 1}});
  tables::Phase_Tables(1).Nvk = 1;
  tables::Phase_Line_Tables(1).Vk[1] = {0.2f, 0.0f, 0.0f};
  auto l = write("cone");
  ASSERT_EQ(l.size(), 7u + 3u);
  EXPECT_EQ(l[4], "VECK   2");
  EXPECT_EQ(l[5], "Vk_1   0.00000  0.00000  0.00000");
  EXPECT_EQ(l[6], "Vk_2   0.20000  0.00000  0.00000");
  EXPECT_EQ(l[8], "MK_P   1    -0.000   -0.000    1.732    0.000    0.000    0.000  0.00000");
  // Phase - k1.y' = 0.1 - 0.05.
  EXPECT_EQ(l[9], "MK_P   2     1.000    0.000    0.000   -0.000    1.000    0.000  0.05000");
  // Rm 5 along a (phi 0, theta 90) in a cubic cell: 5 along a.
  phase("sph", "P 1", -1, -1, {{"R", {0, 0, 0}, {5, 0, 90, 0, 0, 0}, 1, 1}}, 6.0f);
  l = write("sph");
  EXPECT_EQ(l.back(), "MK_P   1     5.000   -0.000    0.000    0.000    0.000    0.000  0.00000");
}

TEST(MagneticAtomsFile, JbtTenWithJdiOneListsTheMagneticAtomsOnly) {
  phase("j10", "P 1", 10, 1, {{"N", {0.1f, 0.1f, 0.1f}, {}, 0, 0, 2}, {"M", {0.2f, 0.2f, 0.2f}, {}, 0, 0, 1}});
  const auto l = write("j10");
  ASSERT_EQ(l.size(), 5u + 4u);  // VECK 0 and no vector lines
  EXPECT_EQ(l[5].substr(0, 6), "M     ");
}

TEST(MagneticAtomsFile, AFileThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
  phase("x", "P 1", 0, 1, {{"G", {0.1f, 0.2f, 0.3f}}});
  tables::Run_File_Names.File_Code() = Dir + "no_such_dir/job";
  const auto got = run_services_test::Outcome_Of([] { structure_exports::Write_Magnetic_Atoms_File(1, 0); });
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(got.window.find("no_such_dir/job1.atm"), std::string::npos) << got.window;
}

// Run tables beyond any real group: 100 translations along a in an F lattice
// with the inversion, Jdi 2. Each generic atom has 800 distinct images; the
// first 384 are written, the rest refused with one message naming the atom,
// and the next atom is written all the same.
TEST(MagneticAtomsFile, ImagesBeyondTheListAreRefusedNamingTheAtom) {
  phase("many", "F m -3 m", 0, 2, {{"G", {0.013f, 0.21f, 0.37f}}, {"H", {0.029f, 0.33f, 0.41f}}});
  auto& G = tables::Phase_Tables(1).Space_Group;
  G.Ops.clear();
  for (int k = 0; k < 100; ++k) {
    symmetry::Symmetry_Operator_Type op{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = i == j ? 1 : 0;
    op.Translation = {static_cast<float>(k) / 100.0f, 0.0f, 0.0f};
    G.Ops.push_back(op);
  }
  G.Num_Reduced_Ops = 100;
  ASSERT_EQ(tables::Phase_Symmetry_Tables(1).Cen, 2);
  const auto got = run_services_test::Outcome_Of([] { structure_exports::Write_Magnetic_Atoms_File(1, 0); });
  EXPECT_EQ(got.status, 0);
  const auto l = lines_of(Dir + "many1.atm");
  ASSERT_EQ(l.size(), 3u + 2u * 384u);
  for (const char* at : {"G", "H"}) {
    const auto p = positions(l, at);
    ASSERT_EQ(p.size(), 384u) << at;
    // 384 distinct sites, the last labelled by its entry.
    for (std::size_t i = 0; i < p.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        ASSERT_FALSE(std::abs(p[i][0] - p[j][0]) < 2e-4f && std::abs(p[i][1] - p[j][1]) < 2e-4f &&
                     std::abs(p[i][2] - p[j][2]) < 2e-4f)
            << at << " " << i << " " << j;
    const std::string msg = std::string(" => More than 384 images of atom ") + at + " in ";
    const auto first = got.window.find(msg);
    ASSERT_NE(first, std::string::npos) << got.window;
    EXPECT_EQ(got.window.find(msg, first + 1), std::string::npos) << got.window;
    EXPECT_NE(got.window.find("many1.atm: the others are not written", first), std::string::npos) << got.window;
  }
  EXPECT_EQ(l[3 + 383].substr(0, 8), "G_384   ");
  EXPECT_EQ(l[3 + 384].substr(0, 8), "H_1     ");
}

}  // namespace
