// The little group and its irreps: the coset representatives and G_k
// against cctbx's groups, the irreps against the twisted group algebra of
// the little co-group (count and dimensions) and against their defining
// properties (tests/data/little_groups.txt, from gen_little_groups.py), and
// the cases of the group machinery one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/irreps_listing.h"
#include "representations/representation_analysis/little_group.h"
#include "library/spacegroups/geometric_symbols.h"
#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::representation_analysis {
namespace {

using testing::Memory_Run;
using Rot = std::array<int, 9>;

Rot rot_of(const math3d::Matrix3<int>& r) {
  Rot a;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[static_cast<std::size_t>(3 * i + j)] = r(i + 1, j + 1);
  return a;
}

struct Reference_Case {
  math3d::Vector3<float> k{};
  std::vector<int> gk;    // indices into the group's rotations
  std::vector<int> dims;  // decreasing
};

struct Reference_Group {
  int number = 0;
  std::string hall;
  std::vector<Rot> rot;
  std::vector<Reference_Case> cases;
};

std::vector<Reference_Group> read_reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/little_groups.txt");
  std::vector<Reference_Group> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line.substr(2));
    if (line[0] == 'G') {
      Reference_Group g;
      int n = 0;
      s >> g.number >> n;
      std::getline(s >> std::ws, g.hall);
      out.push_back(g);
    } else if (line[0] == 'R') {
      Rot r;
      for (int& v : r) s >> v;
      out.back().rot.push_back(r);
    } else if (line[0] == 'K') {
      Reference_Case c;
      std::string bar;
      s >> c.k[0] >> c.k[1] >> c.k[2] >> bar;
      std::string w;
      while (s >> w && w != "|") c.gk.push_back(std::stoi(w));
      while (s >> w) c.dims.push_back(std::stoi(w));
      out.back().cases.push_back(c);
    }
  }
  return out;
}

// Empty when the rotations of a table equal the reference set.
std::string rotation_set_fault(const std::vector<Rot>& got, const std::vector<Rot>& want) {
  const std::set<Rot> a(got.begin(), got.end()), b(want.begin(), want.end());
  if (a.size() != got.size()) return "a rotation is listed twice";
  if (a != b) return "the rotations differ: " + std::to_string(a.size()) + " against " + std::to_string(b.size());
  return {};
}

std::string dims_fault(const Irreps_Run_State& st, const std::vector<int>& want) {
  std::vector<int> got;
  for (int nu = 1; nu <= st.n_irreps; ++nu) got.push_back(st.irrep_dim(nu));
  std::sort(got.rbegin(), got.rend());
  if (got != want) return "the irrep dimensions differ";
  return {};
}

TEST(LittleGroup, CosetsGkAndIrrepsMatchTheIndependentReference) {
  const std::vector<Reference_Group> ref = read_reference();
  ASSERT_EQ(ref.size(), 230u);
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  int n_cases = 0;
  for (const Reference_Group& g : ref) {
    run.clear_units();
    Seitz_Table reps;
    int n = 0;
    ASSERT_TRUE(Make_Space_Group_Cosets(st, Listing_Unit, g.hall, false, std::nullopt, reps, n)) << g.hall;
    std::vector<Rot> cosets;
    for (int i = 1; i <= n; ++i) cosets.push_back(rot_of(reps[static_cast<std::size_t>(i)].rotation()));
    EXPECT_EQ(rotation_set_fault(cosets, g.rot), "") << g.number << " " << g.hall;
    for (const Reference_Case& c : g.cases) {
      run.clear_units();
      st.kvec = c.k;
      const std::string where = std::to_string(g.number) + " " + g.hall + " at (" + std::to_string(c.k[0]) + "," +
                                std::to_string(c.k[1]) + "," + std::to_string(c.k[2]) + ")";
      ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, c.k, "KK", g.hall, false)) << where;
      std::vector<Rot> gk, want;
      for (int op = 1; op <= st.n_ops; ++op) gk.push_back(rot_of(st.op_rot(op)));
      for (int i : c.gk) want.push_back(g.rot[static_cast<std::size_t>(i)]);
      EXPECT_EQ(rotation_set_fault(gk, want), "") << where;
      EXPECT_EQ(st.n_ops, static_cast<int>(c.gk.size())) << where;
      EXPECT_EQ(dims_fault(st, c.dims), "") << where;
      Write_Irreps(st);
      EXPECT_EQ(testing::multiplication_rule_fault(st), "") << where;
      EXPECT_EQ(testing::orthogonality_fault(st), "") << where;
      ++n_cases;
    }
  }
  EXPECT_GT(n_cases, 700);
}

// Each comparison above fails on a perturbed reference or perturbed irreps.
TEST(LittleGroup, TheComparisonsSeeAPerturbation) {
  const std::vector<Reference_Group> ref = read_reference();
  const Reference_Group& g = *std::find_if(ref.begin(), ref.end(), [](const auto& x) { return x.number == 221; });
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  Seitz_Table reps;
  int n = 0;
  ASSERT_TRUE(Make_Space_Group_Cosets(st, Listing_Unit, g.hall, false, std::nullopt, reps, n));
  std::vector<Rot> cosets;
  for (int i = 1; i <= n; ++i) cosets.push_back(rot_of(reps[static_cast<std::size_t>(i)].rotation()));
  std::vector<Rot> fewer(g.rot.begin(), g.rot.end() - 1);
  EXPECT_NE(rotation_set_fault(cosets, fewer), "");
  const Reference_Case& c = g.cases.front();  // Gamma
  ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, c.k, "GM", g.hall, false));
  std::vector<int> dims = c.dims;
  dims.back() = 2;
  EXPECT_NE(dims_fault(st, dims), "");
  Write_Irreps(st);
  ASSERT_EQ(testing::multiplication_rule_fault(st), "");
  ASSERT_EQ(testing::orthogonality_fault(st), "");
  // A sign changed in one matrix breaks both properties.
  const int nu = 9;  // a 3-dimensional irrep
  ASSERT_EQ(st.irrep_dim(nu), 3);
  st.irrep_phase(1, 1, nu, 2) += 0.5f;
  st.irrep_mod(1, 1, nu, 2) += 0.5f;
  EXPECT_NE(testing::multiplication_rule_fault(st), "");
  EXPECT_NE(testing::orthogonality_fault(st), "");
}

// The values the reference gave when the program was written, and cases
// of steps of index 2 and 3, induced irreps and lines of symmetry.
TEST(LittleGroup, KnownIrrepCountsAndDimensions) {
  const struct {
    const char* hall;
    math3d::Vector3<float> k;
    std::vector<int> dims;
  } cases[] = {
      {"-P 2ybc", {0, 0.5f, 0}, {2}},                               // P 1 21/c 1 at Y: one induced irrep
      {"-P 2ybc", {0.5f, 0, 0}, {1, 1, 1, 1}},
      {"P 2ac 2ab", {0.5f, 0, 0}, {2}},                             // P 21 21 21
      {"-P 2ac 2n", {0.5f, 0, 0}, {2, 2}},                          // P n m a
      {"-P 6c 2c", {0, 0, 0.5f}, {4, 2, 2}},                        // P 63/m m c at A
      {"-P 4 2 3", {0, 0, 0}, {3, 3, 3, 3, 2, 2, 1, 1, 1, 1}},      // P m -3 m: index-3 step 222 -> 23
      {"-P 6 2", {0, 0, 0}, {2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1}},  // P 6/m m m
      {"P 3", {0, 0, 0}, {1, 1, 1}},                                // one step of index 3
      {"P 1", {0.2f, 0.1f, 0.3f}, {1}},                             // G_k trivial
      // Conjugation phases k.tau that are no whole twenty-fourths: P 42 c m
      // on the line (0, 0, 0.3), and P 63/m m c on (0.3, 0, 0).
      {"P 4c -2c", {0, 0, 0.3f}, {2, 1, 1, 1, 1}},
      {"-P 6c 2c", {0.3f, 0, 0}, {1, 1, 1, 1}},
  };
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  for (const auto& c : cases) {
    run.clear_units();
    st.kvec = c.k;
    ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, c.k, "KK", c.hall, false)) << c.hall;
    EXPECT_EQ(dims_fault(st, c.dims), "") << c.hall;
    Write_Irreps(st);
    EXPECT_EQ(testing::multiplication_rule_fault(st), "") << c.hall;
    EXPECT_EQ(testing::orthogonality_fault(st), "") << c.hall;
  }
}

TEST(LittleGroup, TrivialGkHasTheIdentityAsItsOneIrrep) {
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, {0.1f, 0.2f, 0.3f}, "GP", "-P 1", false));
  EXPECT_EQ(st.n_ops, 1);
  EXPECT_EQ(st.n_irreps, 1);
  EXPECT_EQ(st.irrep_mod(1, 1, 1, 1), 1.0f);
  EXPECT_EQ(st.irrep_phase(1, 1, 1, 1), 0.0f);
  EXPECT_NE(run.listing().find(" The little group can be generated from the following elements: \n\n  => GENk(1): x,y,z\n"),
            std::string::npos);
}

TEST(LittleGroup, ReciprocalLatticeOfTheCentredLattice) {
  const struct {
    const char* lattice;
    long h, k, l;
    bool want;
  } cases[] = {
      {"MC", 1, 0, 0, false}, {"OC", 1, 1, 0, true}, {"HR", 1, 0, 0, false}, {"HR", 1, 1, 0, true},
      {"CF", 1, 0, 0, false}, {"CF", 1, 1, 1, true}, {"CI", 1, 1, 0, true}, {"CI", 1, 0, 0, false},
      {"OA", 0, 1, 0, false}, {"OB", 1, 0, 1, true}, {"HP", 1, 0, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Is_Reciprocal_Lattice_Vector(c.lattice, c.h, c.k, c.l), c.want) << c.lattice << c.h << c.k << c.l;
  // k.R - k within 1e-4 of an integer: 0.99995 is one, 0.9998 is not.
  const Int_Seitz_Matrix inversion = make_seitz(math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}), {0, 0, 0});
  EXPECT_TRUE(Leaves_K_Invariant(inversion, {0.499975f, 0, 0}, "AP"));
  EXPECT_FALSE(Leaves_K_Invariant(inversion, {0.4999f, 0, 0}, "AP"));
}

TEST(LittleGroup, ClosurePastFortyEightElementsStops) {
  // A sixfold axis (hexagonal axes) with a fourfold and a threefold axis
  // (cubic axes) make no finite group of integer matrices: the closure
  // stops at 48 elements instead of wrapping onto the first slots.
  Seitz_Table t;
  t[1] = Int_Seitz_Matrix{};
  t[48] = make_seitz(math3d::Matrix3<int>::from_rows({{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}), {0, 0, 0});
  t[47] = make_seitz(math3d::Matrix3<int>::from_rows({{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}), {0, 0, 0});
  t[46] = make_seitz(math3d::Matrix3<int>::from_rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}), {0, 0, 0});
  int next = 2;
  ASSERT_TRUE(Extend_Coset_Group(t, 48, t, next, next));
  EXPECT_EQ(next, 7);
  ASSERT_TRUE(Extend_Coset_Group(t, 47, t, next, next));
  EXPECT_EQ(next, 25);
  Reset_Irreps_Error();
  EXPECT_FALSE(Extend_Coset_Group(t, 46, t, next, next));
  EXPECT_EQ(next, 49);  // the block g H was stored; g^2 H would pass slot 48
  EXPECT_NE(std::string(Irreps_Error_State.message.trimmed()).find("passes 48 operators"), std::string::npos);
  EXPECT_EQ(t[1], Int_Seitz_Matrix{});  // slot 1 is never overwritten
}

TEST(LittleGroup, GeneratorsByClassAndImproperLast) {
  // P 1 2/m 1 at Gamma: the twofold axis first, the inversion as the
  // improper generator.
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, {0, 0, 0}, "GM", "-P 2y", false));
  EXPECT_NE(run.listing().find("  => GENk(1): -x,y,-z\n  => GENk(2): -x,-y,-z\n"), std::string::npos) << run.listing();
  // Translations of products are kept as they come: P 1 21/c 1 lists
  // x,-y-1/2,z-1/2 among the representatives.
  ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, {0, 0.5f, 0}, "Y", "-P 2ybc", false));
  EXPECT_NE(run.listing().find("  Operator of Gk Number( 4): x,-y-1/2,z-1/2\n"), std::string::npos);
  EXPECT_FLOAT_EQ(st.op_trans(4)[1], -0.5f);
}

TEST(LittleGroup, GeneratorTextsSeparatedBySemicolons) {
  std::vector<int> pos;
  int n = 0;
  Find_Char_Positions("x,y,z;-x,-y,-z", ';', pos, n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pos[0], 6);
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  ASSERT_TRUE(Calc_Little_Group_Irreps(st, Listing_Unit, {0, 0, 0}, "GM", "x,y,z;-x,-y,-z", true));
  EXPECT_EQ(st.n_ops, 2);
  // Nine texts are refused before any group is built; so is a text that
  // makes no group.
  run.clear_units();
  EXPECT_FALSE(Calc_Little_Group_Irreps(st, Listing_Unit, {0, 0, 0}, "GM",
                                        "x,y,z;-x,y,z;x,-y,z;x,y,-z;-x,-y,z;-x,y,-z;x,-y,-z;-x,-y,-z;y,x,z", true));
  EXPECT_NE(run.console().find("at most 8 are taken"), std::string::npos);
  run.clear_units();
  EXPECT_FALSE(Calc_Little_Group_Irreps(st, Listing_Unit, {0, 0, 0}, "GM", "P 21/q", false));
  EXPECT_NE(run.console().find(" => The space group cannot be built from the symbol \"P 21/q\""), std::string::npos)
      << run.console();
  EXPECT_NE(run.listing().find(" => The space group cannot be built"), std::string::npos);
}

TEST(LittleGroup, CosetRowsShowTheSymbolOfTheirOwnRotation) {
  // The closure lists the cosets of I m -3 m in another order than the
  // group's operators: each row's symbol is that of its own rotation.
  Memory_Run run;
  Irreps_Run_State& st = *run.st;
  Seitz_Table reps;
  int n = 0;
  ASSERT_TRUE(Make_Space_Group_Cosets(st, Listing_Unit, "-I 4 2 3", false, std::nullopt, reps, n));
  ASSERT_EQ(n, 48);
  const std::string listing = run.listing();
  for (int i : {2, 3, 4, 17, 48}) {
    int own = -1;
    for (std::size_t o = 0; o < st.SpG.Ops.size(); ++o)
      if (st.SpG.Ops[o].Rotation == reps[static_cast<std::size_t>(i)].rotation()) {
        own = static_cast<int>(o);
        break;
      }
    ASSERT_GE(own, 0);
    runtime::Fixed_Text<40> sym;
    symmetry::Make_Text_SymOp_Symbol(st.SpG.Op_Texts[static_cast<std::size_t>(own)].view(), sym);
    const std::string row = runtime::Format_Text("(a,i3,a,a40)", {" (", i, ")   ", sym});
    EXPECT_NE(listing.find(row), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace qv::representation_analysis
