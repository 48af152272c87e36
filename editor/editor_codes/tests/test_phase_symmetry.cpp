// The phase symmetry: -k vectors, DLIM, the phase commands, the cell codes
// by Laue class and the site constraints of the atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/editor_codes/tests/code_fixture.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"

using namespace editor_codes_test;

namespace {

void set_group(int phase, const char* symbol) {
  qv::symmetry::Set_SpaceGroup(symbol, em::Phase_Space_Group(phase));
  ASSERT_GT(em::Phase_Space_Group(phase).Multiplicity, 0) << symbol;
}

void set_atom(int j, const char* label, const char* species, float x, float y, float z, int nt = 0) {
  em::Atom_Tables.Atom_Label(j) = label;
  em::Atom_Tables.Typ(j) = species;
  atom_value(j, 1) = x;
  atom_value(j, 2) = y;
  atom_value(j, 3) = z;
  em::Atom_Tables.N_type(j) = nt;
}

void command(int phase, const std::string& line) {
  const int n = ++em::Phase_Tables.N_Commands(phase);
  em::Phase_Tables.Phase_Commands(n, phase) = line;
}

std::vector<std::string> recorded;
struct Recorder {
  Recorder() {
    recorded.clear();
    em::Set_Editor_Message_Recorder([](std::string_view s) { recorded.emplace_back(s); });
  }
  ~Recorder() { em::Set_Editor_Message_Recorder({}); }
};

TEST(CellCodes, TheLaueClassTiesTheSixCodewords) {
  struct Case {
    int laue;
    const char* symbol;
    float expected[6];
  };
  const Case cases[] = {
      {1, "P -1", {21, 31, 41, 51, 61, 71}},
      {2, "P 1 1 2/m", {21, 31, 41, 0, 0, 71}},  // unique axis c: alpha and beta fixed
      {2, "P 1 2/m 1", {21, 31, 41, 0, 61, 0}},
      {3, "P m m m", {21, 31, 41, 0, 0, 0}},
      {5, "P 4/m m m", {21, 21, 41, 0, 0, 0}},
      {7, "R -3 m:R", {21, 21, 21, 51, 51, 51}},
      {9, "P 6/m m m", {21, 21, 41, 0, 0, 21}},
      {14, "P m -3 m", {21, 21, 21, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    make_model(1, {0});
    em::Job_Controls.Aut = true;
    set_group(1, c.symbol);
    em::Phase_Tables.Laue(1) = c.laue;
    for (int k = 0; k < 6; ++k) phase_code(1, 6 + k) = 10.0f * static_cast<float>(k + 2) + 1.0f;
    ec::Editor_Set_Phase_Symmetry(0);
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(phase_code(1, 6 + k), c.expected[k]) << k;
  }
}

// The setting text of a "-c" monoclinic cell fixes alpha and beta; an
// unnumbered codeword of a (and of alpha, rhombohedral) takes a number.
TEST(CellCodes, SettingTextAndNewNumbers) {
  make_model(1, {0});
  em::Job_Controls.Aut = true;
  set_group(1, "P 1 1 2/m");
  em::Phase_Space_Group(1).Setting_Choice = "-c1";
  em::Phase_Tables.Laue(1) = 2;
  for (int k = 0; k < 6; ++k) phase_code(1, 6 + k) = 31.0f;
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_EQ(phase_code(1, 9), 0.0f);
  EXPECT_EQ(phase_code(1, 10), 0.0f);
  EXPECT_EQ(phase_code(1, 11), 31.0f);

  make_model(1, {0});
  em::Job_Controls.Aut = true;
  set_group(1, "R -3 m:R");
  em::Phase_Tables.Laue(1) = 7;
  global_code(1) = 41.0f;  // Maximum_Lcode 4 before the cell step
  phase_code(1, 6) = 1.0f;
  phase_code(1, 9) = 1.0f;
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_FLOAT_EQ(phase_code(1, 6), 51.0f);
  EXPECT_FLOAT_EQ(phase_code(1, 8), 51.0f);
  EXPECT_FLOAT_EQ(phase_code(1, 9), 61.0f);
  EXPECT_FLOAT_EQ(phase_code(1, 11), 61.0f);
  EXPECT_EQ(ec::Editor_Code_State.Maximum_Lcode, 6);
}

// Vector pairs: -k appended with the negated codewords; new numbers only
// under Aut; with Aut off nothing else is touched.
TEST(Vectors, PairsAreAppendedAndNumberedUnderAut) {
  for (bool aut : {false, true}) {
    SCOPED_TRACE(aut);
    make_model(1, {1});
    em::Job_Controls.Aut = aut;
    set_group(1, "P 1");
    em::Phase_Tables.Nvk(1) = 2;
    em::Phase_Tables.Nvk_Negative(1) = "Y";
    auto& v = em::Phase_Tables.Prop_Vector;
    auto& c = em::Phase_Tables.Prop_Vector_Code;
    v(1, 1, 1) = 0.25f;
    v(2, 3, 1) = 0.5f;
    c(1, 1, 1) = 21.0f;
    c(2, 3, 1) = -1.0f;
    phase_code(1, 6) = 1.0f;
    ec::Editor_Set_Phase_Symmetry(0);
    EXPECT_EQ(em::Phase_Tables.Nvk(1), 4);
    EXPECT_FLOAT_EQ(v(3, 1, 1), -0.25f);
    EXPECT_FLOAT_EQ(v(4, 3, 1), -0.5f);
    EXPECT_FLOAT_EQ(c(3, 1, 1), -21.0f);
    EXPECT_FLOAT_EQ(c(2, 3, 1), aut ? -31.0f : -1.0f);
    EXPECT_FLOAT_EQ(c(4, 3, 1), aut ? 31.0f : 1.0f);
    EXPECT_FLOAT_EQ(phase_code(1, 6), aut ? 41.0f : 1.0f);
  }
}

TEST(Commands, VaryXyzWithAMultiplierNumbersEveryFreeCoordinate) {
  make_model(1, {2});
  em::Job_Controls.Aut = true;
  set_group(1, "P m -3 m");
  em::Phase_Tables.Laue(1) = 14;
  set_atom(1, "Fe1", "Fe", 0.0f, 0.0f, 0.0f);
  set_atom(2, "O1", "O", 0.1f, 0.2f, 0.3f);
  command(1, "VARY xyz 0.5");
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_EQ(atom_code(1, 1), 0.0f);  // m-3m site: nothing free
  EXPECT_FLOAT_EQ(atom_code(2, 1), 40.5f);
  EXPECT_FLOAT_EQ(atom_code(2, 2), 50.5f);
  EXPECT_FLOAT_EQ(atom_code(2, 3), 60.5f);
}

TEST(Commands, ALabelledVaryRefinesThatAtomOnly) {
  make_model(1, {2});
  em::Job_Controls.Aut = true;
  set_group(1, "P 1");
  em::Phase_Tables.Laue(1) = 1;
  set_atom(1, "Fe1", "Fe", 0.1f, 0.2f, 0.3f);
  set_atom(2, "O1", "O", 0.4f, 0.2f, 0.3f);
  command(1, "VARY xyz_O1 xyz");
  ec::Editor_Set_Phase_Symmetry(0);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(atom_code(1, k), 0.0f);
    EXPECT_FLOAT_EQ(atom_code(2, k), 10.0f * static_cast<float>(k) + 1.0f);
  }
}

TEST(Commands, SameSharesBisoAndBlanksTheMinusSign) {
  make_model(1, {3});
  em::Job_Controls.Aut = true;
  set_group(1, "P 1");
  set_atom(1, "Fe1", "Fe", 0.1f, 0.2f, 0.3f);
  set_atom(2, "Fe2", "Fe", 0.4f, 0.2f, 0.3f);
  set_atom(3, "O1", "O", 0.7f, 0.2f, 0.3f);
  for (int j = 1; j <= 3; ++j) atom_value(j, 4) = 0.8f;
  // The words are read from the tenth character on.
  command(1, "SAME     Fe -0.5 O 0.3");
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_FLOAT_EQ(atom_code(1, 4), 11.0f);
  EXPECT_FLOAT_EQ(atom_code(2, 4), 11.0f);
  EXPECT_FLOAT_EQ(atom_value(1, 4), 0.5f);
  EXPECT_FLOAT_EQ(atom_code(3, 4), 21.0f);
  EXPECT_FLOAT_EQ(atom_value(3, 4), 0.8f);
  EXPECT_EQ(em::Phase_Tables.Phase_Commands(1, 1).trimmed(), "SAME     Fe  0.5 O 0.3");
}

TEST(Commands, FixSpeciesAndFixLabels) {
  make_model(1, {2});
  em::Job_Controls.Aut = true;
  set_group(1, "P 1");
  set_atom(1, "Fe1", "Fe", 0.1f, 0.2f, 0.3f);
  set_atom(2, "O1", "O", 0.4f, 0.2f, 0.3f);
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= 5; ++k) atom_code(j, k) = 10.0f * static_cast<float>(5 * j + k) + 1.0f;
  // The species are read from the eighth character on.
  command(1, "FIX_   Fe");
  command(1, "FIX b_O1 x_O1");
  ec::Editor_Set_Phase_Symmetry(0);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(atom_code(1, k), 0.0f);
  EXPECT_EQ(atom_code(2, 1), 0.0f);
  EXPECT_EQ(atom_code(2, 4), 0.0f);
  EXPECT_FLOAT_EQ(atom_code(2, 2), 121.0f);
  EXPECT_FLOAT_EQ(atom_code(2, 5), 151.0f);
}

// An atom on the site of an earlier one with the same N_t takes its
// position and B codes and no constraint of its own.
TEST(Atoms, ASharedSiteCopiesTheEarlierAtom) {
  make_model(1, {2});
  em::Job_Controls.Aut = true;
  set_group(1, "P m m m");
  set_atom(1, "Fe1", "Fe", 0.1f, 0.5f, 0.3f);
  set_atom(2, "Co1", "Co", 0.1004f, 0.5f, 0.3f);
  atom_code(1, 1) = 21.0f;
  atom_code(1, 2) = 31.0f;
  atom_code(1, 4) = 41.0f;
  atom_code(2, 4) = 61.0f;
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_EQ(atom_code(1, 2), 0.0f);  // y = 1/2 on the mirror
  EXPECT_FLOAT_EQ(atom_code(2, 1), 21.0f);
  EXPECT_EQ(atom_code(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(atom_code(2, 4), 41.0f);
  EXPECT_FLOAT_EQ(atom_value(2, 1), 0.1f);
}

// Many atoms of one phase on a few sites (P 1, so that only the search for
// an earlier atom on the same site touches the codes): each atom takes the
// position and x code of the last atom before it with the same N_t whose
// coordinates are each within 0.001 (as floats) of its own, else keeps its
// own; an atom that took a site is met later at that site. The moves of a
// coordinate straddle the tolerance.
TEST(Atoms, TheSameSiteSearchTakesTheNearestEarlierAtom) {
  const int natoms = 61;
  make_model(1, {natoms});
  em::Job_Controls.Aut = true;
  set_group(1, "P 1");
  std::mt19937 random(7);
  const float moves[] = {0.0f, 0.0004f, -0.0009f, 0.001f, 0.0011f, -0.002f, 0.25f};
  const float sites[3][3] = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0.1f, 0.7f, 0.3f}};
  struct Site {
    float x[3];
    int nt;
  };
  std::vector<Site> seen;
  std::vector<float> want_x(natoms + 1), want_code(natoms + 1);
  for (int j = 1; j <= natoms; ++j) {
    const auto& s = sites[random() % 3];
    float x[3];
    for (int c = 0; c < 3; ++c) x[c] = s[c] + (random() % 3 == 0 ? moves[random() % std::size(moves)] : 0.0f);
    const int nt = random() % 4 == 0 ? 1 : 0;
    set_atom(j, ("A" + std::to_string(j)).c_str(), "Fe", x[0], x[1], x[2], nt);
    atom_code(j, 1) = 10.0f * static_cast<float>(j) + 1.0f;
    // The expected choice, by the rule itself.
    int from = -1;
    for (int q = static_cast<int>(seen.size()) - 1; q >= 0 && from < 0; --q) {
      const Site& e = seen[static_cast<std::size_t>(q)];
      if (e.nt == nt && std::fabs(x[0] - e.x[0]) <= 0.001f && std::fabs(x[1] - e.x[1]) <= 0.001f &&
          std::fabs(x[2] - e.x[2]) <= 0.001f)
        from = q;
    }
    if (from >= 0) {
      for (int c = 0; c < 3; ++c) x[c] = seen[static_cast<std::size_t>(from)].x[c];
      want_code[static_cast<std::size_t>(j)] = want_code[static_cast<std::size_t>(from + 1)];
    } else {
      want_code[static_cast<std::size_t>(j)] = 10.0f * static_cast<float>(j) + 1.0f;
    }
    want_x[static_cast<std::size_t>(j)] = x[0];
    seen.push_back({{x[0], x[1], x[2]}, nt});
  }
  ec::Editor_Set_Phase_Symmetry(0);
  int shared = 0;
  for (int j = 1; j <= natoms; ++j) {
    EXPECT_EQ(atom_code(j, 1), want_code[static_cast<std::size_t>(j)]) << j;
    EXPECT_EQ(atom_value(j, 1), want_x[static_cast<std::size_t>(j)]) << j;
    shared += want_code[static_cast<std::size_t>(j)] != 10.0f * static_cast<float>(j) + 1.0f;
  }
  EXPECT_GT(shared, natoms / 2);  // the table shares sites, near and far back
}

// N_t -2: B turned into betas of the cubic cell, then tied by the m-3m site.
TEST(Atoms, IsotropicAtomsMadeAnisotropicAreConstrained) {
  make_model(1, {1});
  em::Job_Controls.Aut = true;
  set_group(1, "P m -3 m");
  em::Phase_Cell(1) = qv::cell::Cell_Type{};
  qv::cell::Set_Cell_Params({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, em::Phase_Cell(1), "A");
  set_atom(1, "Fe1", "Fe", 0.0f, 0.0f, 0.0f, -2);
  atom_value(1, 4) = 0.8f;
  atom_code(1, 4) = 21.0f;
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_EQ(em::Atom_Tables.N_type(1), 2);
  EXPECT_EQ(atom_value(1, 4), 0.0f);
  EXPECT_EQ(atom_code(1, 4), 0.0f);
  EXPECT_NEAR(atom_value(1, 13), 0.8f / (4.0f * 16.0f), 1e-7f);
  EXPECT_FLOAT_EQ(atom_code(1, 13), 21.0f);
  EXPECT_FLOAT_EQ(atom_code(1, 14), 21.0f);
  EXPECT_FLOAT_EQ(atom_code(1, 15), 21.0f);
  for (int k = 16; k <= 18; ++k) EXPECT_EQ(atom_code(1, k), 0.0f);
}

// On a site whose stabilizer is the identity alone the position codes are
// the site constraints' own: the run with the debug listing, which always
// asks the constraints, gives the same codewords bit for bit and the same
// highest number as the plain run, for codewords that ask for a number,
// keep one, are fixed or sit at the 0.001 edge, and for the inputs the
// constraints refuse (a codeword not finite or beyond 2e10, a coordinate
// that is not a number).
TEST(Atoms, GeneralPositionCodesAreThoseOfTheSiteConstraints) {
  const float nan = std::nanf(""), inf = INFINITY;
  const float cases[][3] = {{0.0f, -0.0f, 0.0005f},   {0.001f, -0.001f, 0.0011f}, {-0.0011f, 0.5f, -1.5f},
                            {11.0f, -21.5f, 10.0f},    {5.0f, 1.0f, -1.0f},        {9.9999f, -9.9999f, 10.0005f},
                            {1.0e9f, -7.25f, 30.001f}, {2.0e10f, 1.0f, 1.0f},      {nan, 1.0f, 2.0f},
                            {1.0f, inf, 1.0f}};
  constexpr int n = static_cast<int>(std::size(cases));
  auto run = [&](int debug) {
    make_model(1, {n + 1});
    em::Job_Controls.Aut = true;
    em::Job_Controls.File_Code = "genpos";
    set_group(1, "P 4/m m m");
    for (int j = 1; j <= n; ++j) {
      const std::string label = "A" + std::to_string(j);
      set_atom(j, label.c_str(), "Fe", 0.11f + 0.013f * j, 0.23f + 0.007f * j, 0.37f + 0.011f * j);
      for (int k = 0; k < 3; ++k) atom_code(j, k + 1) = cases[j - 1][k];
    }
    set_atom(n + 1, "B", "Fe", nan, 0.2f, 0.3f);
    for (int k = 1; k <= 3; ++k) atom_code(n + 1, k) = 1.0f;
    ec::Editor_Set_Phase_Symmetry(debug);
    std::vector<std::uint32_t> bits;
    for (int j = 1; j <= n + 1; ++j)
      for (int k = 1; k <= 3; ++k) {
        std::uint32_t b;
        std::memcpy(&b, &atom_code(j, k), sizeof b);
        bits.push_back(b);
      }
    bits.push_back(static_cast<std::uint32_t>(ec::Editor_Code_State.Maximum_Lcode));
    return bits;
  };
  const std::vector<std::uint32_t> plain = run(0), listed = run(1);
  std::remove("genpos_debug.inf");
  EXPECT_EQ(plain, listed);
  // The infinite codeword has the largest number; new numbers (for 5.0,
  // 1.0, -1.5 ...) start above the cap that keeps them from overflowing.
  EXPECT_GT(plain.back(), 100000000u);
  EXPECT_LT(plain.back(), 100000100u);
}

TEST(Atoms, AProfileMatchingPhaseGetsCommandsButNoSiteConstraints) {
  make_model(1, {1});
  em::Job_Controls.Aut = true;
  set_group(1, "P m -3 m");
  em::Phase_Tables.Jbt(1) = 2;
  em::Phase_Tables.Laue(1) = 14;
  set_atom(1, "Fe1", "Fe", 0.0f, 0.0f, 0.0f);
  atom_code(1, 1) = 21.0f;
  phase_code(1, 6) = 31.0f;
  command(1, "VARY cell");
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_FLOAT_EQ(atom_code(1, 1), 21.0f);
  EXPECT_FLOAT_EQ(phase_code(1, 7), 31.0f);
}

// A moment on the 2-fold axis of P 2 (along b): along the axis for 2, across
// it for 2'. The magnetic group holds the space group's operators in order.
TEST(Atoms, MomentsOfAMagneticGroupPhaseFollowTheSite) {
  for (int reversed : {0, 1}) {
    SCOPED_TRACE(reversed);
    make_model(1, {1});
    em::Job_Controls.Aut = true;
    set_group(1, "P 1 2 1");
    em::Phase_Tables.Jbt(1) = 10;
    em::Phase_Tables.Isy(1) = 2;
    auto& mg = em::Phase_Magnetic_Group(1);
    mg = {};
    const auto& g = em::Phase_Space_Group(1);
    for (int k = 0; k < g.Multiplicity; ++k) {
      const auto& op = g.Ops[static_cast<std::size_t>(k)];
      qv::magnetic::Magnetic_Operator_Type m;
      const int sign = k > 0 && reversed ? -1 : 1;  // det = +1 for rotations
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m.Rotation(i, j) = sign * op.Rotation(i, j);
      mg.Operators.push_back(op);
      mg.Magnetic_Operators.push_back(m);
    }
    mg.Multiplicity = g.Multiplicity;
    set_atom(1, "Fe1", "Fe", 0.0f, 0.3f, 0.0f, 1);
    for (int k = 6; k <= 8; ++k) {
      atom_code(1, k) = 10.0f * static_cast<float>(k - 4) + 1.0f;
      atom_value(1, k) = 1.0f;
    }
    ec::Editor_Set_Phase_Symmetry(0);
    EXPECT_EQ(atom_code(1, 1), 0.0f);  // x and z fixed on the axis
    EXPECT_EQ(atom_code(1, 3), 0.0f);
    if (reversed) {
      EXPECT_FLOAT_EQ(atom_code(1, 6), 21.0f);
      EXPECT_EQ(atom_code(1, 7), 0.0f);
      EXPECT_EQ(atom_value(1, 7), 0.0f);
      EXPECT_FLOAT_EQ(atom_code(1, 8), 41.0f);
    } else {
      EXPECT_EQ(atom_code(1, 6), 0.0f);
      EXPECT_FLOAT_EQ(atom_code(1, 7), 31.0f);
      EXPECT_EQ(atom_code(1, 8), 0.0f);
      EXPECT_EQ(atom_value(1, 6), 0.0f);
    }
  }
}

TEST(Dlim, PairsAreStoredOnlyForThePatternsOfTheJob) {
  Recorder r;
  make_model(2, {0});
  em::Phase_Tables.Phase_Name(1) = "Phase DLIM 2 1.25 DLIM 8 0.5 DLIM x";
  ec::Editor_Set_Phase_Symmetry(0);
  EXPECT_FLOAT_EQ(ec::Editor_Code_State.Dlim[1][2], 1.25f);
  ASSERT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[0], " Values of n_pat and dlim:   2   1.250");
  EXPECT_EQ(recorded[2], " => W A R N I N G: Dlim not applied!");
  EXPECT_EQ(recorded[4], " => W A R N I N G: Dlim not applied!");
  for (int n = 1; n <= em::Max_Patterns; ++n)
    if (n != 2) {
      EXPECT_EQ(ec::Editor_Code_State.Dlim[1][static_cast<std::size_t>(n)], 0.0f);
    }
}

// Labels add up over the COMMANDS lines: of 90 in one list 48 are taken,
// with one message naming the phase and the list; of 50 DLIM words in one
// line 48 are read.
TEST(Limits, ListsStopAtTheirCapacity) {
  Recorder r;
  make_model(1, {0});
  std::string line = "VARY";
  for (int k = 0; k < 30; ++k) line += " b_X";
  for (int c = 0; c < 3; ++c) command(1, line);
  const ec::Phase_Command_State t = ec::Editor_Interpret_Phase_Commands(1);
  EXPECT_EQ(t.Vary_Labels[ec::List_b].size(), 48u);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].find("phase  1"), std::string::npos);
  EXPECT_NE(recorded[0].find("b_"), std::string::npos);
  recorded.clear();
  std::string name;
  for (int k = 0; k < 50; ++k) name += "DLIM 1 2.0 ";
  ec::Editor_Apply_Dlim_Words(1, name);
  EXPECT_EQ(recorded.size(), 48u);  // one "Values of" line each
}

TEST(Debug, TheDebugFileListsEachPhase) {
  make_model(1, {1});
  em::Job_Controls.Aut = true;
  em::Job_Controls.File_Code = "dbgjob";
  set_group(1, "P m m m");
  set_atom(1, "Fe1", "Fe", 0.0f, 0.2f, 0.5f);
  atom_code(1, 1) = 21.0f;
  atom_code(1, 2) = 31.0f;
  ec::Editor_Set_Phase_Symmetry(1);
  std::ifstream in("dbgjob_debug.inf");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "    Debug symmetry constraints on PCR-file: dbgjob.pcr");
  EXPECT_EQ(lines[5], "    Space Group        of phase:    1    P m m m");
  EXPECT_EQ(lines[6], "    Space Group number of phase:    1 ->  47");
  std::remove("dbgjob_debug.inf");
}

}  // namespace
