// Energy parameters and the two grid maps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/bond_valence/bond_valence.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/chem_tables.h"
#include "library/structure_files/grid_export.h"

using namespace qv;
using namespace qv::bond_valence;

namespace {

// Mult is fixed at 4, which fits the special positions of the F m -3 m cell used below; the P 1
// tests overwrite it with 1.
atoms::Atom_Site_Type atom(const char* label, const char* sym, float charge, float x, float y, float z,
                           float occ = 1.0f) {
  atoms::Atom_Site_Type a;
  atoms::Init_Atom_Record(a);
  a.Label = label;
  a.Chem_Symbol = sym;
  a.Species = sym;
  a.Charge = charge;
  a.Mult = 4;
  a.Occ = occ;
  a.X = {x, y, z};
  return a;
}

// Holds together the three inputs that the map functions take.
struct Structure {
  BV_Config_Type config;
  symmetry::SpaceGroup_Type sg;
  cell::Cell_Type cell;
};

// Li and Fe share the origin with occupancy 0.5 each, and O sits at the cell centre. Species are
// sorted by name, so FE+3 is 1, LI+1 is 2 and O-2 is 3, although Li is the first atom. Energy
// parameters are left for the caller to set.
Structure lifeo2() {
  Structure s;
  Allocate_BV_Config(3, s.config);
  s.config.Atoms[0] = atom("Li1", "Li", 1, 0, 0, 0, 0.5f);
  s.config.Atoms[1] = atom("Fe1", "Fe", 3, 0, 0, 0, 0.5f);
  s.config.Atoms[2] = atom("O1", "O", -2, 0.5f, 0.5f, 0.5f);
  symmetry::Set_SpaceGroup("F m -3 m", s.sg);
  cell::Set_Cell_Params({4.158f, 4.158f, 4.158f}, {90, 90, 90}, s.cell);
  Set_Config_Species(s.config);
  return s;
}

// Binary mode keeps the length of the string equal to the size of the file, which the grid file
// checks depend on.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream t;
  t << f.rdbuf();
  return t.str();
}

// Cations are numbered before anions, so the pair is (1, 2) in the tables whatever the symbols
// are.
BV_Config_Type pair_config(const char* c, float qc, const char* a, float qa) {
  BV_Config_Type k;
  Allocate_BV_Config(2, k);
  k.Atoms[0] = atom("C1", c, qc, 0, 0, 0);
  k.Atoms[1] = atom("A1", a, qa, 0.5f, 0.5f, 0.5f);
  Set_Config_Species(k);
  return k;
}

}  // namespace

// The softness route computes D0, Rmin and alpha, and the other route reads them from the oxide
// table. Both must reach the same numbers within rounding, while Nc, R0 and Rcut are compared as
// plain table values.
TEST(BVEnergy, SoftnessRouteGivesTheOxideTable) {
  Reset_BV_Error();
  struct Case {
    const char* sym;
    float q, nc, r0, rcut, d0, rmin, alpha;
  };
  // Alpha is the reciprocal of the softness parameter b: for FE+3 with O-2, 1 / 0.42 = 2.380952.
  const Case cases[] = {{"Na", 1, 6.52f, 1.56225f, 6, 0.57523f, 2.37433f, 2.074689f},
                        {"Fe", 3, 5.733f, 1.7084f, 5, 1.66681f, 1.86647f, 2.380952f},
                        {"Li", 1, 5.021f, 1.17096f, 5.5f, 0.98816f, 1.94001f, 1.937984f},
                        {"B", 3, 3.417f, 1.35761f, 4.5f, 2.38924f, 1.34003f, 2.597403f},
                        {"W", 6, 5.688f, 1.90641f, 5, 1.84267f, 1.77713f, 2.493766f}};
  for (const Case& c : cases) {
    BV_Config_Type k = pair_config(c.sym, c.q, "O", -2);
    for (bool soft : {true, false}) {
      Set_Config_BVEL_Params(k, nullptr, soft);
      ASSERT_FALSE(BV_Error_State.flag) << c.sym << BV_Error_State.message.trimmed();
      EXPECT_FLOAT_EQ(BVEL_Pair_Nc(1, 2), c.nc) << c.sym;
      EXPECT_FLOAT_EQ(BVEL_Pair_R0(2, 1), c.r0) << c.sym;
      EXPECT_FLOAT_EQ(BVEL_Pair_Rcut(1, 2), c.rcut) << c.sym;
      EXPECT_NEAR(BVEL_Pair_D0(1, 2), c.d0, 2e-5f * c.d0) << c.sym << soft;
      EXPECT_NEAR(BVEL_Pair_Rmin(1, 2), c.rmin, 1e-5f) << c.sym << soft;
      EXPECT_NEAR(BVEL_Pair_Alpha(1, 2), c.alpha, 2e-6f) << c.sym << soft;
      // Both routes report the same reference number.
      EXPECT_EQ(BV_Pair_Refnum(1, 2), 33);
      // Pairs that are not cation with anion stay at 0.
      EXPECT_EQ(BVEL_Pair_D0(1, 1), 0.0f);
    }
  }
  // Neither source table may stay in memory once the pair values have been extracted.
  EXPECT_FALSE(Soft_BV_Table.allocated());
  EXPECT_FALSE(Ion_Param_Table.allocated());
}

TEST(BVEnergy, ParameterErrorsAndUserLines) {
  Reset_BV_Error();
  BV_Config_Type none;
  Set_Config_BVEL_Params(none);
  EXPECT_EQ(BV_Error_State.message.trimmed(), " The number of different species is zero, tables cannot be set");
  struct Case {
    const char* c;
    float qc;
    const char* a;
    float qa;
    bool soft;
    const char* message;
  };
  // The flag picks the table that is searched, and with it the message. An ion absent from the
  // list is reported by itself, while in softness mode a known ion without usable values is
  // reported as a missing pair.
  const Case cases[] = {
      {"Fe", 3, "S", -2, true, " Bond-Valence parameters not found for pair: FE+3-S-2 "},
      {"Fe", 3, "F", -1, false, " Anion not found on the internal list: F-1 "},
      {"Be", 2, "O", -2, false, " Cation not found on the internal list: BE+2"},  // key without values
      {"Xe", 2, "O", -2, true, " Bond-Valence parameters not found for pair: XE+2-O-2 "},  // a key without values
      {"Es", 2, "O", -2, true, " Cation not found on the internal list: ES+2"},
  };
  for (const Case& c : cases) {
    Reset_BV_Error();
    BV_Config_Type k = pair_config(c.c, c.qc, c.a, c.qa);
    Set_Config_BVEL_Params(k, nullptr, c.soft);
    // The stored message is compared without trailing blanks, so the expected text is trimmed in
    // the same way.
    EXPECT_EQ(BV_Error_State.message.trimmed(), runtime::Trim_Right(c.message)) << c.c;
  }
  Reset_BV_Error();
  // BE+2 with O-2 was refused above, so success here shows that the user line alone supplies the
  // pair.
  BV_Config_Type k = pair_config("Be", 2, "O", -2);
  // The anion may come first and case does not matter. The six numbers are Nc, R0, Rcut, D0, Rmin
  // and alpha, so D0 is 1.2 and alpha 2.1.
  const std::vector<std::string> lines{"o-2 Be+2 4 1.4 5.5 1.2 1.7 2.1"};
  Set_Config_BVEL_Params(k, &lines);
  ASSERT_FALSE(BV_Error_State.flag);
  EXPECT_FLOAT_EQ(BVEL_Pair_D0(2, 1), 1.2f);
  EXPECT_FLOAT_EQ(BVEL_Pair_Alpha(1, 2), 2.1f);
  EXPECT_EQ(BV_Pair_Refnum(1, 2), 0);
  // The first line is one value short and the second has a word in place of D0.
  for (const char* bad : {"BE+2 O-2 4 1.4 5.5 1.2 1.7", "BE+2 O-2 4 1.4 5.5 x 1.7 2.1"}) {
    Reset_BV_Error();
    Set_User_BVEL_Params(k, {bad});
    EXPECT_TRUE(BV_Error_State.flag) << bad;
  }
  // The rejected lines must leave the earlier value in place.
  EXPECT_FLOAT_EQ(BVEL_Pair_D0(2, 1), 1.2f);
}

// Energies at 50 random grid points against the numpy brute force of
// tests/data/gen_lifeo2_bvel.py, the window results recounted from the grid.
TEST(BVEnergy, LiFeO2LandscapeAgainstBruteForce) {
  Reset_BV_Error();
  Structure s = lifeo2();
  EXPECT_FLOAT_EQ(s.config.Species_Radius[0], 0.64f);  // FE+3
  EXPECT_FLOAT_EQ(s.config.Species_Radius[1], 0.60f);  // LI+1
  // The map reads the pair tables filled here, so this has to come before Compute_BVEL_Map.
  Set_Config_BVEL_Params(s.config, nullptr, true);
  ASSERT_FALSE(BV_Error_State.flag);
  std::vector<float> map;
  float delta = 0.5f, vol = 0, emin = 0;
  int npix = 0;
  // The ion name is given in lower case on purpose. The window width delta goes in through the
  // same options as the pointers for the results.
  Compute_BVEL_Map(s.config, s.sg, s.cell, "lifeo2", 10, 10, 12, "li+1", 8.0f,
                   {.delta = &delta, .vol = &vol, .emin = &emin, .npix = &npix, .map = &map});
  ASSERT_FALSE(BV_Error_State.flag) << BV_Error_State.message.trimmed();
  ASSERT_EQ(map.size(), 1200u);
  std::ifstream ref(std::string(QV_TEST_DATA_DIR) + "/lifeo2_bvel.txt");
  std::string line;
  std::getline(ref, line);
  int n = 0;
  while (std::getline(ref, line)) {
    std::istringstream w(line);
    // Grid indices start at 0 and x runs fastest: i = 3, j = 2, k = 1 is element 3 + 10 x (2 + 10
    // x 1) = 123.
    int i, j, k, images;
    double e;
    w >> i >> j >> k >> e >> images;
    // 1e-4 eV; on the steep walls next to an oxide ion (E of hundreds of eV)
    // one unit in the last place of the single-precision Rmin moves E by
    // about 1e-6 of itself.
    EXPECT_NEAR(map[static_cast<std::size_t>(i + 10 * (j + 10 * k))], e, std::max(1e-4, 1e-6 * std::fabs(e)))
        << line;
    ++n;
  }
  // Guards against a missing or shortened reference file, which would leave the loop with nothing
  // to compare.
  EXPECT_EQ(n, 50);
  // The window holds the points within delta of the lowest energy, with the limit included.
  // Recounting them from the returned map checks emin and npix without relying on the function's
  // own count.
  float lo = map[0];
  for (float v : map) lo = std::min(lo, v);
  int count = 0;
  for (float v : map) count += v <= lo + delta ? 1 : 0;
  EXPECT_EQ(emin, lo);
  EXPECT_EQ(npix, count);
  // Each point stands for an equal share of the cell: 4.158^3 / 1200, about 0.0599 cubic
  // angstroms.
  EXPECT_NEAR(vol, count * std::pow(4.158, 3) / 1200.0, 1e-3);
  // The grid file has 152 bytes ahead of the data and then 4 bytes for each point, 4952 in all.
  EXPECT_EQ(slurp("lifeo2_bvel.pgrid").size(), 152u + 4u * 1200u);
}

TEST(BVEnergy, TextMapFile) {
  Reset_BV_Error();
  Structure s = lifeo2();
  Set_Config_BVEL_Params(s.config, nullptr, true);
  const bool outp = true;
  // This grid has a point exactly on the O ion, since 20 / 40 and 30 / 60 are both 0.5. The origin
  // is 2.079 from the nearest O, beyond the cut-off of 1.5. Neither zero distance nor an empty
  // neighbourhood may reach the file as NaN or Inf.
  Compute_BVEL_Map(s.config, s.sg, s.cell, "grid40", 40, 40, 60, "LI+1", 1.5f, {.outp = &outp});
  ASSERT_FALSE(BV_Error_State.flag) << BV_Error_State.message.trimmed();
  const std::string t = slurp("grid40.map");
  // Searching backwards from position 0 can match only at the start, so this tests the opening
  // lines of the file.
  EXPECT_EQ(t.rfind("BVEL Map Calculations using Vark_NEL Program\nBVEL Map for species LI+1\n", 0), 0u);
  // The grid line gives the three sizes and then the first and last index along each axis, so 40
  // points run from 0 to 39.
  EXPECT_NE(t.find("\nGRID     40    40    60     0    39     0    39     0    59\nDENSITY_MAP\n"), std::string::npos);
  EXPECT_NE(t.find("   Principal Quantum Number (test ion):   2 for species: LI+1\n"), std::string::npos);
  EXPECT_NE(t.find("   Principal Quantum Number:   4 for species: FE+3\n"), std::string::npos);
  EXPECT_EQ(t.find("NaN"), std::string::npos);
  EXPECT_EQ(t.find("Inf"), std::string::npos);
  EXPECT_EQ(slurp("grid40_bvel.pgrid").size(), 152u + 4u * 96000u);
}

TEST(BVEnergy, MapFailures) {
  Structure s = lifeo2();
  Set_Config_BVEL_Params(s.config, nullptr, true);
  struct Case {
    const char* ion;
    float dmax;
    const char* code;
    const char* message;
  };
  // The cases are an ion that is not in the structure, a name without sign and digit, a zero
  // cut-off, and an output path that cannot be opened. The last one must stay last, because the
  // export error state is checked after the loop.
  const Case cases[] = {{"K+1", 6, "x", "The point atom K+1 is not in the Species Table"},
                        {"LI", 6, "x", " The test ion LI has no charge digit after its sign"},
                        {"LI+1", 0, "x", " The distance cut-off Dmax must be above 0"},
                        {"LI+1", 3, "/nonexistent-dir/m", "Error opening the file: /nonexistent-dir/m_bvel.pgrid"}};
  for (const Case& c : cases) {
    Reset_BV_Error();
    Compute_BVEL_Map(s.config, s.sg, s.cell, c.code, 4, 4, 4, c.ion, c.dmax);
    EXPECT_EQ(BV_Error_State.message.trimmed(), c.message) << c.ion;
  }
  EXPECT_EQ(structure_files::Export_Error_State.code, -1);
  Reset_BV_Error();
  // An empty grid returns without an error and without creating a file.
  Compute_BVEL_Map(s.config, s.sg, s.cell, "none", 0, 4, 4, "LI+1", 3);  // no grid: nothing done
  EXPECT_FALSE(BV_Error_State.flag);
  EXPECT_FALSE(std::filesystem::exists("none_bvel.pgrid"));
}

// One oxide ion in a large P1 cell and a test ion on a line of points through
// it: the candidate pairs 0.5 A apart keep the later point when it is better
// (x = 2.5 after 2.0) and the first one otherwise (x = 17.5 before 18.0).
TEST(BVSMap, FavourablePositionsMerge) {
  // The points are 20 / 40 = 0.5 apart, so point i lies at x = 0.5 i. The O at the origin also
  // acts through its periodic image at x = 20, which makes the line symmetric.
  Reset_BV_Error();
  BV_Config_Type c;
  Allocate_BV_Config(2, c);
  c.Atoms[0] = atom("Na1", "Na", 1, 0.5f, 0.5f, 0.5f);
  c.Atoms[1] = atom("O1", "O", -2, 0, 0, 0);
  // In P 1 the general position has multiplicity 1, so the helper's 4 would not fit.
  c.Atoms[0].Mult = c.Atoms[1].Mult = 1;
  Set_Config_Species(c);
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("P 1", sg);
  cell::Cell_Type cell;
  cell::Set_Cell_Params({20, 20, 20}, {90, 90, 90}, cell);
  // Solves for the b and D0 that give valence 1.1 at distance 2.0 and 0.95 at 2.5. The result is b
  // = 3.41 and D0 = 2.325, a far softer curve than a real pair, so that neighbouring points differ
  // little.
  const float b = 0.5f / (std::log(1.1f) - std::log(0.95f));
  const float d0 = 2.0f + b * std::log(1.1f);
  const std::vector<std::string> lines{"NA+1 O-2 " + std::to_string(d0) + " " + std::to_string(b)};
  Set_Config_BV_Params(c);
  // The user line has to follow Set_Config_BV_Params, which would otherwise write the built-in
  // values over it.
  Set_User_BV_Params(c, lines);
  ASSERT_FALSE(BV_Error_State.flag);
  std::vector<float> map;
  // With no window the map keeps the plain valences, and the text file lists the favourable
  // positions.
  Compute_BVS_Map(c, sg, cell, "line", 40, 1, 1, "NA+1", 4.0f, nullptr, nullptr, &map);
  ASSERT_FALSE(BV_Error_State.flag) << BV_Error_State.message.trimmed();
  EXPECT_NEAR(map[4], 1.1f, 1e-3f);  // x = 2.0
  EXPECT_NEAR(map[5], 0.95f, 1e-3f);
  const std::string t = slurp("line.map");
  // The deviations from charge 1 are 0.10 at 2.0 and 0.05 at 2.5, so 0.95 wins on both sides: 5 /
  // 40 = 0.125 and 35 / 40 = 0.875.
  EXPECT_NE(t.find("! List ot favourable positions for inserting the species NA+1\n"
                   "#   1  Position: (   0.12500   0.00000   0.00000)  Valence:    0.950\n"
                   "#   2  Position: (   0.87500   0.00000   0.00000)  Valence:    0.950\n"),
            std::string::npos)
      << t;
  EXPECT_EQ(slurp("line_bvs.pgrid").size(), 152u + 4u * 40u);
  // With a window the points outside it are 0.
  const float delta = 0.1f;
  float vol = 0;
  Compute_BVS_Map(c, sg, cell, "line", 40, 1, 1, "NA+1", 4.0f, &delta, &vol, &map);
  EXPECT_EQ(map[4], 0.0f);   // deviation 0.10 (just above 0.1 in single precision or at it)
  EXPECT_NEAR(map[5], 0.95f, 1e-3f);
  // At x = 3.0 the valence is about 0.82, well outside the window.
  EXPECT_EQ(map[6], 0.0f);
  int marked = 0;
  for (float v : map) marked += v != 0.0f ? 1 : 0;
  // Each marked point counts for 8000 / 40 = 200 cubic angstroms.
  EXPECT_NEAR(vol, marked * 8000.0f / 40.0f, 1e-2f);
}

// The like-ion screen of the window: a K+ beside the point x = 2.5 A gives a
// repulsion sum just under 0.01 (the point is kept) or 0.011 (it is not).
TEST(BVSMap, WindowRepulsionScreen) {
  symmetry::SpaceGroup_Type sg;
  symmetry::Set_SpaceGroup("P 1", sg);
  cell::Cell_Type cell;
  cell::Set_Cell_Params({20, 20, 20}, {90, 90, 90}, cell);
  const float b = 0.5f / (std::log(1.1f) - std::log(0.95f));
  const float d0 = 2.0f + b * std::log(1.1f);
  // The two targets lie on either side of the limit 0.01. They differ by about 0.6 % in distance,
  // so the test pins the contact factor and the exponent closely.
  for (double p_target : {0.0099, 0.011}) {
    Reset_BV_Error();
    BV_Config_Type c;
    Allocate_BV_Config(3, c);
    c.Atoms[0] = atom("Na1", "Na", 1, 0.5f, 0.5f, 0.5f);
    c.Atoms[1] = atom("O1", "O", -2, 0, 0, 0);
    c.Atoms[2] = atom("K1", "K", 1, 0.125f, 0.0f, 0.0f);
    for (auto& a : c.Atoms) a.Mult = 1;
    Set_Config_Species(c);
    // Species are sorted by name, so K+1 is number 1 and NA+1 is number 2, at elements 0 and 1 of
    // the radius array.
    const double contact = 0.99 * (static_cast<double>(c.Species_Radius[1]) + c.Species_Radius[0]);  // NA+1, K+1
    // Inverts p = (contact / d)^18. For p = 0.0099 the distance is about 1.292 times the contact.
    const double d = contact * std::pow(p_target, -1.0 / 18.0);
    // The K ion already has x = 0.125, level with point 5, so moving it along y by d / 20 of the
    // cell puts it exactly d away from that point.
    c.Atoms[2].X[1] = static_cast<float>(d / 20.0);
    Set_Config_BV_Params(c);
    Set_User_BV_Params(c, {"NA+1 O-2 " + std::to_string(d0) + " " + std::to_string(b)});
    const float delta = 0.1f;
    float vol = 0;
    std::vector<float> map;
    Compute_BVS_Map(c, sg, cell, "screen", 40, 1, 1, "NA+1", 4.0f, &delta, &vol, &map);
    ASSERT_FALSE(BV_Error_State.flag) << BV_Error_State.message.trimmed();
    if (p_target < 0.01) {
      // The point is kept with its valence, which lies inside the window.
      EXPECT_NEAR(map[5], 0.95f, 1e-3f);
    } else {
      // The valence is the same as before, so the repulsion alone clears the point.
      EXPECT_EQ(map[5], 0.0f);
    }
  }
}

// A species that the ion-property table lacks has no quantum number for the
// Coulomb weight: the map refuses it instead of dividing by zero.
TEST(BVEnergy, SpeciesWithoutQuantumNumber) {
  Reset_BV_Error();
  Structure s = lifeo2();
  // The species have to be rebuilt after changing the symbol, since names, radii and numbers
  // derive from it. ES+3 then takes the place of FE+3 as species 1.
  s.config.Atoms[1].Chem_Symbol = "Es";
  Set_Config_Species(s.config);
  ASSERT_EQ(s.config.Species[0].view(), "ES+3");
  // The user line lets the parameter step succeed, so the refusal can only come from the map
  // itself.
  const std::vector<std::string> user{"ES+3 O-2 6 2.0 5 1.0 2.1 2.0"};
  Set_Config_BVEL_Params(s.config, &user, true);
  ASSERT_FALSE(BV_Error_State.flag) << BV_Error_State.message.trimmed();
  std::vector<float> map;
  Compute_BVEL_Map(s.config, s.sg, s.cell, "es", 4, 4, 4, "LI+1", 6.0f, {.map = &map});
  EXPECT_EQ(BV_Error_State.message.trimmed(),
            " The species ES+3 has no principal quantum number in the ion-property table");
  // The refusal comes before the result is filled, so the caller's vector stays empty.
  EXPECT_TRUE(map.empty());
}
