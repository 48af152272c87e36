// Site-symmetry constraints: every Wyckoff position of the 530 reference
// settings and every other position of its orbit, freed by VARY xyz and
// VARY bani, against the stabilizer rotations and the numbers of free
// parameters that cctbx gives (site_constraints and adp_constraints, in the
// committed table); the worked cases of the rules, with the trace.
#include "library/refinement_codes/site_constraints.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/math/math_core.h"
#include "library/refinement_codes/tests/refcodes_checks.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::refinement_codes;

namespace {

using Rot = std::array<std::array<int, 3>, 3>;

struct Site_Case {
  std::string hall, letter;
  Point x{};
  int n_pos = 0, n_beta = 0;
  std::vector<Rot> rotations;  // the stabilizer's, identity left out
};

std::vector<Site_Case> site_cases() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/site_constraints.txt");
  std::vector<Site_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string item;
    while (std::getline(ss, item, '|')) f.push_back(item);
    if (f.size() == 5) f.emplace_back();
    if (f.size() != 6) continue;
    Site_Case c;
    c.hall = f[0];
    c.letter = f[1];
    std::stringstream xs(f[2]);
    xs >> c.x[0] >> c.x[1] >> c.x[2];
    c.n_pos = std::stoi(f[3]);
    c.n_beta = std::stoi(f[4]);
    std::stringstream rs(f[5]);
    while (std::getline(rs, item, ',')) {
      Rot r{};
      for (std::size_t k = 0; k < 9; ++k) r[k / 3][k % 3] = item[k] == '-' ? -1 : item[k] - '0';
      c.rotations.push_back(r);
    }
    cases.push_back(c);
  }
  return cases;
}

const symmetry::SpaceGroup_Type& group(const std::string& hall) {
  static std::map<std::string, symmetry::SpaceGroup_Type> groups;
  auto it = groups.find(hall);
  if (it == groups.end()) {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
    it = groups.emplace(hall, std::move(g)).first;
  }
  return it->second;
}

Rot rotation_of(const symmetry::Symmetry_Operator_Type& op) {
  Rot r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = op.Rotation(i + 1, j + 1);
  return r;
}
Rot product(const Rot& a, const Rot& b) {
  Rot c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
// The inverse of a rotation of determinant +1 or -1: its adjugate over the determinant.
Rot inverse(const Rot& a) {
  Rot c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const std::size_t i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  const int det = a[0][0] * c[0][0] + a[0][1] * c[1][0] + a[0][2] * c[2][0];
  for (auto& row : c)
    for (int& v : row) v /= det;
  return c;
}

using Tensor = std::array<std::array<double, 3>, 3>;
Tensor tensor_of(const atoms::Tensor6& b) {
  return {{{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}}};
}

// The atom at x freed by VARY xyz and VARY bani; random values written into
// its entries give a displacement and a tensor that every stabilizer
// rotation leaves in place. A fault is added to the list.
void check_site(const symmetry::SpaceGroup_Type& g, const Point& x, const std::vector<Rot>& rotations, int n_pos,
                int n_beta, const std::string& id, std::mt19937& random, std::vector<std::string>& faults) {
  atoms::Atom_Site_List_Type list;
  atoms::Allocate_Atom_List(1, list);
  atoms::Atom_Site_Type& a = list.Atoms[0];
  a.Label = "Si1";
  a.X = x;
  a.U = {0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
  Alloc_Refinable_Vector(11);
  Refinable_Vector.Vector_Count = 0;
  Clear_Refinement_Codes(list);
  Fill_Atom_Codes(Directive_Xyz, "var", 1, 0, 0, 1, 0, 0, list, g);
  const int after_xyz = Refinable_Vector.Vector_Count;
  Fill_Atom_Codes(Directive_Bani, "var", 1, 0, 0, 1, 0, 0, list, g);
  const int after_bani = Refinable_Vector.Vector_Count - after_xyz;
  std::string what;
  if (Refcodes_Error_State.flag) what = std::string(Refcodes_Error_State.message.trimmed());
  if (after_xyz != n_pos) what += " xyz entries " + std::to_string(after_xyz) + " want " + std::to_string(n_pos);
  if (after_bani != n_beta) what += " bani entries " + std::to_string(after_bani) + " want " + std::to_string(n_beta);
  if (const std::string f = checks::vector_faults(list); !f.empty()) what += " " + f;

  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(static_cast<std::size_t>(Refinable_Vector.Vector_Count) + 1);
  for (double& e : v) e = u(random);
  // Shifts of the coordinates, values of the coefficients.
  std::array<double, 3> d{};
  for (std::size_t k = 0; k < 3; ++k)
    if (a.X_Code[k] > 0) d[k] = a.X_Mult[k] * v[static_cast<std::size_t>(a.X_Code[k])];
  atoms::Tensor6 beta = a.U;
  for (std::size_t k = 0; k < 6; ++k)
    if (a.U_Code[k] > 0) beta[k] = a.U_Mult[k] * static_cast<float>(v[static_cast<std::size_t>(a.U_Code[k])]);
  const Tensor t = tensor_of(beta);
  double scale = 0.0;
  for (const auto& row : t)
    for (double e : row) scale = std::max(scale, std::fabs(e));
  for (const Rot& r : rotations) {
    for (std::size_t i = 0; i < 3; ++i) {
      double s = 0.0;
      for (std::size_t j = 0; j < 3; ++j) s += r[i][j] * d[j];
      if (std::fabs(s - d[i]) > 1e-6) what += " moves off the site";
    }
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        double s = 0.0;
        for (std::size_t k = 0; k < 3; ++k)
          for (std::size_t l = 0; l < 3; ++l) s += r[i][k] * r[j][l] * t[k][l];
        if (std::fabs(s - t[i][j]) > 1e-6 * scale) what += " beta not invariant";
      }
  }
  if (!what.empty())
    faults.push_back(id + " [" + Last_Atombet_Relations().letters + "]" + what);
}

TEST(SiteConstraints, VaryXyzAndBaniAtEveryWyckoffPosition) {
  const auto cases = site_cases();
  ASSERT_EQ(cases.size(), 3467u);
  std::mt19937 random(20240611);
  std::vector<std::string> faults;
  int images = 0;
  for (const auto& c : cases) {
    const auto& g = group(c.hall);
    ASSERT_GT(g.Multiplicity, 0) << c.hall;
    check_site(g, c.x, c.rotations, c.n_pos, c.n_beta, c.hall + " " + c.letter, random, faults);
    if (c.rotations.empty()) continue;
    // Every other position R x + t of the orbit, whose stabilizer holds
    // R S R^-1 for each rotation S of the representative's.
    std::set<std::array<long, 3>> seen;
    for (std::size_t k = 0; k < g.Ops.size(); ++k) {
      const auto& op = g.Ops[k];
      const Rot R = rotation_of(op), Ri = inverse(R);
      Point y{};
      for (std::size_t i = 0; i < 3; ++i) {
        float s = op.Translation[i];
        for (std::size_t j = 0; j < 3; ++j) s += static_cast<float>(R[i][j]) * c.x[j];
        s -= std::floor(s);
        y[i] = s >= 0.99999f ? 0.0f : s;
      }
      const std::array<long, 3> key{std::lround(y[0] * 1e4f) % 10000, std::lround(y[1] * 1e4f) % 10000,
                                    std::lround(y[2] * 1e4f) % 10000};
      if (!seen.insert(key).second || k == 0) continue;
      std::vector<Rot> conjugated;
      for (const auto& S : c.rotations) conjugated.push_back(product(product(R, S), Ri));
      check_site(g, y, conjugated, c.n_pos, c.n_beta, c.hall + " " + c.letter + " image " + std::to_string(k + 1),
                 random, faults);
      ++images;
    }
  }
  EXPECT_GT(images, 10000);
  std::string list;
  for (std::size_t k = 0; k < faults.size() && k < 40; ++k) list += faults[k] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " positions:\n" << list;
  Refinable_Vector.Vector_Count = 0;
}

// ---- The worked cases ---------------------------------------------------------

struct Pos_Result {
  std::array<int, 3> codes;
  std::array<float, 3> mults;
  int n;
};
Pos_Result positions_at(const std::string& hall, Point x, std::array<int, 3> codes = {0, 0, 0},
                        std::array<float, 3> mults = {1, 1, 1}, int n = 0) {
  Constrain_Atompos_Codes(x, group(hall), n, codes, mults);
  return {codes, mults, n};
}

TEST(SiteConstraints, PositionRulesOfTheWorkedSites) {
  const struct {
    const char* what;
    const char* hall;
    Point x;
    std::array<int, 3> codes;
    std::array<float, 3> mults;
    const char* strings;
  } cases[] = {
      {"general position", "P 1", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {1, 1, 1}, "  a  b  c"},
      {"mirror x,0,z", "P -2y", {0.1f, 0, 0.3f}, {1, 0, 3}, {1, 0, 1}, "  a  0  c"},
      {"threefold x,x,x", "P 2 2 3", {0.3f, 0.3f, 0.3f}, {1, 1, 1}, {1, 1, 1}, "  a  a  a"},
      {"2x,x,0", "-P 6 2", {0.2f, 0.1f, 0}, {1, 1, 0}, {1, 0.5f, 0}, " 2a  a  0"},
      {"rotoinversion point", "P -4", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "  0  0  0"},
      {"-4 axis off its point", "P -4", {0, 0, 0.3f}, {0, 0, 3}, {0, 0, 1}, "  0  0  c"},
      {"x,-x,z", "-P 4a 2b", {0.1f, 0.9f, 0.3f}, {1, 1, 3}, {1, -1, 1}, "  a -a  c"},
      {"0,y,-y", "P 3* 2", {0, 0.2f, 0.8f}, {0, 2, 2}, {0, 1, -1}, "  0  b -b"},
      // The symbols miss a tie here; the fixed subspace gives it (z follows y).
      {"x,y,y with x free", "P -4 2 3", {0.1f, 0.3f, 0.3f}, {1, 2, 2}, {1, 1, 1}, "  a  b  b"},
      {"x,-x,0 after the mirror", "P -6 2", {0.1f, 0.9f, 0}, {1, 1, 0}, {1, -1, 0}, "  a -a  0"},
  };
  for (const auto& c : cases) {
    const auto r = positions_at(c.hall, c.x);
    const auto& s = Last_Atompos_Relations().strings;
    EXPECT_EQ(r.codes, c.codes) << c.what;
    EXPECT_EQ(r.mults, c.mults) << c.what;
    EXPECT_EQ(s[0] + s[1] + s[2], c.strings) << c.what;
    // Every coordinate asked for a number, whatever the site did with it.
    EXPECT_EQ(r.n, 3) << c.what;
  }
  // A code already given is kept (the site may still tie it); a multiplier
  // of at most 0.001 asks for no number.
  auto r = positions_at("P -2y", {0.1f, 0, 0.3f}, {5, 0, 0}, {1, 1, 0.001f}, 7);
  EXPECT_EQ(r.codes, (std::array<int, 3>{5, 0, 0}));
  EXPECT_EQ(r.n, 8);
  r = positions_at("P 2 2 3", {0.3f, 0.3f, 0.3f}, {4, 0, 0}, {-1, 1, 1}, 4);
  EXPECT_EQ(r.codes, (std::array<int, 3>{4, 4, 4}));
  EXPECT_EQ(r.mults, (std::array<float, 3>{-1, -1, -1}));
  EXPECT_FALSE(Last_Atompos_Relations().fixed_subspace);
  positions_at("P -4 2 3", {0.1f, 0.3f, 0.3f});
  EXPECT_TRUE(Last_Atompos_Relations().fixed_subspace);
}

struct Beta_Result {
  std::array<int, 6> codes;
  std::array<float, 6> mults, values;
  int n;
};
Beta_Result betas_at(const std::string& hall, Point x, std::array<int, 6> codes = {},
                     std::array<float, 6> mults = {1, 1, 1, 1, 1, 1},
                     std::array<float, 6> values = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}) {
  int n = 0;
  Constrain_Atombet_Codes(x, values, group(hall), n, codes, mults);
  return {codes, mults, values, n};
}

TEST(SiteConstraints, CoefficientRulesOfTheWorkedSites) {
  const struct {
    const char* what;
    const char* hall;
    Point x;
    std::array<long, 6> ib;
    const char* letters;
    std::array<int, 6> codes;
    std::array<float, 6> mults;
    std::array<float, 6> values;
  } cases[] = {
      {"general position", "P 1", {0.1f, 0.2f, 0.3f}, {17000, 13000, 11000, 7000, 3000, 5000}, "abcdef",
       {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}},
      {"threefold along c, hexagonal axes", "P 3", {0, 0, 0.3f}, {46000, 46000, 33000, 23000, 0, 0}, "aaca00",
       {1, 1, 3, 1, 0, 0}, {1, 1, 1, 0.5f, 0, 0}, {0.01f, 0.01f, 0.03f, 0.005f, 0, 0}},
      {"mirror perpendicular to b", "P -2y", {0.1f, 0, 0.3f}, {34000, 26000, 22000, 0, 6000, 0}, "abc0e0",
       {1, 2, 3, 0, 5, 0}, {1, 1, 1, 0, 1, 0}, {0.01f, 0.02f, 0.03f, 0, 0.005f, 0}},
      {"threefold x,x,x", "P 2 2 3", {0.3f, 0.3f, 0.3f}, {41000, 41000, 41000, 15000, 15000, 15000}, "aaaddd",
       {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}, {0.01f, 0.01f, 0.01f, 0.004f, 0.004f, 0.004f}},
      // A 2-fold axis along [110] of a hexagonal cell, R = (y,x,-z): 23
      // follows 13 with factor -1 and keeps the shared code.
      {"-1 tie", "P 3 2\"", {0.3f, 0.3f, 0}, {30000, 30000, 22000, 14000, -2000, 2000}, "aacdee",
       {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}, {0.01f, 0.01f, 0.03f, 0.004f, 0.005f, -0.005f}},
      // A 2-fold axis along a of a hexagonal cell: 13 follows the later 23.
      {"2-fold along a, hexagonal axes", "P 3 2\"", {0.3f, 0, 0}, {33000, 26000, 22000, 13000, 5000, 10000},
       "abcbff", {1, 2, 3, 2, 6, 6}, {1, 1, 1, 0.5f, 0.5f, 1}, {0.01f, 0.02f, 0.03f, 0.01f, 0.003f, 0.006f}},
  };
  for (const auto& c : cases) {
    const auto r = betas_at(c.hall, c.x);
    const auto& rel = Last_Atombet_Relations();
    EXPECT_EQ(rel.ib, c.ib) << c.what;
    EXPECT_EQ(rel.letters, c.letters) << c.what;
    EXPECT_EQ(r.codes, c.codes) << c.what;
    EXPECT_EQ(r.mults, c.mults) << c.what;
    for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(r.values[k], c.values[k]) << c.what << " " << k;
    EXPECT_EQ(r.n, 6) << c.what;
  }
  // The threefold axis's tensor sum, entry by entry.
  betas_at("P 3", {0, 0, 0.3f});
  const auto& t = Last_Atombet_Relations().total;
  EXPECT_EQ(t, (std::array<std::array<float, 3>, 3>{{{46, 23, 0}, {23, 46, 0}, {0, 0, 33}}}));
  // Multipliers of 0.01 or less ask for no number; the case's multipliers
  // replace the caller's; a code already given is kept.
  const auto r = betas_at("P 1", {0.1f, 0.2f, 0.3f}, {0, 9, 0, 0, 0, 0}, {0.01f, 0, 0.5f, 0, -2, 0});
  EXPECT_EQ(r.codes, (std::array<int, 6>{0, 9, 1, 0, 2, 0}));
  EXPECT_EQ(r.mults, (std::array<float, 6>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(r.n, 2);
}

TEST(SiteConstraints, AStabilizerOfMoreThan48ElementsIsRefused) {
  Site_Stabilizer big;
  big.order = 49;
  big.ops.assign(49, 1);
  big.translations.assign(49, Point{});
  std::array<int, 3> codes{0, 0, 0};
  std::array<float, 3> mults{1, 1, 1};
  int n = 0;
  Constrain_Atompos_Codes({0, 0, 0}, group("-P 1"), n, codes, mults, &big);
  EXPECT_EQ(codes, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(mults, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(n, 0);
  std::array<int, 6> bc{};
  std::array<float, 6> bm{1, 1, 1, 1, 1, 1}, values{1, 2, 3, 4, 5, 6};
  Constrain_Atombet_Codes({0, 0, 0}, values, group("-P 1"), n, bc, bm, &big);
  EXPECT_EQ(bc, (std::array<int, 6>{}));
  EXPECT_EQ(values, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(n, 0);
  // A given stabilizer of the right size is used as it is: the identity
  // alone makes the inversion centre a general position.
  Site_Stabilizer one{1, {1}, {Point{}}};
  Constrain_Atompos_Codes({0, 0, 0}, group("-P 1"), n, codes, mults, &one);
  EXPECT_EQ(codes, (std::array<int, 3>{1, 2, 3}));
}

TEST(SiteConstraints, TheTraceOnAUnit) {
  runtime::Connect_Unit_To_Memory(77);
  std::array<int, 3> codes{0, 0, 0};
  std::array<float, 3> mults{1, 1, 1};
  int n = 3;
  Constrain_Atompos_Codes({0, 0, 0.3f}, group("P 4"), n, codes, mults, nullptr, 77);
  Constrain_Atompos_Codes({0, 0, 0}, group("P -4"), n, codes, mults, nullptr, 77);
  std::array<int, 6> bc{};
  std::array<float, 6> bm{1, 1, 1, 1, 1, 1}, b{0.01f, 0.02f, 0.03f, 0, 0, 0};
  Constrain_Atombet_Codes({0, 0, 0.3f}, b, group("P 4"), n, bc, bm, nullptr, 77);
  const std::string out = runtime::Memory_Unit_Output(77);
  runtime::Close_Unit(77);
  const char* want[] = {
      "\n => Atom Position:   0.00000   0.00000   0.30000\n",
      " => List of symmetry element of the stabilizer without identity:\n",
      "     Operator  2:  -y,x,z",
      "     Codes positions:     0    0    6\n",
      "     Multipliers    :   0.0  0.0  1.0\n",
      "     Codes   string : (   0  0  c )\n",
      "  ssymb:    0    0    0\n",
      "     Codes on Betas       :      7    7    9    0    0    0\n",
      "     Codes and multipliers:  a a c 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000\n",
      "     Beta_TOT matrix:  \n                           60.0000      0.0000      0.0000\n",
  };
  for (const char* w : want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
  // The operator line: text from column 20, symbol from 55, marker from 90.
  const std::size_t op = out.find("     Operator  2: ");
  ASSERT_NE(op, std::string::npos);
  const std::string line = out.substr(op, out.find('\n', op) - op);
  EXPECT_EQ(line.substr(19, 6), "-y,x,z");
  EXPECT_EQ(line.substr(54, 8), "4+ 0,0,z");
  EXPECT_EQ(line.substr(89, 8), "  Ssymb:");
}

TEST(SiteConstraints, TheFindingsArePerThread) {
  group("P 4");
  group("P 4 -2");
  std::array<std::string, 3> seen[2];
  auto work = [](const std::string& hall, Point x, std::array<std::string, 3>& out) {
    for (int k = 0; k < 200; ++k) {
      std::array<int, 3> codes{0, 0, 0};
      std::array<float, 3> mults{1, 1, 1};
      int n = 0;
      Constrain_Atompos_Codes(x, group(hall), n, codes, mults);
      out = Last_Atompos_Relations().strings;
    }
  };
  std::thread a(work, "P 4", Point{0, 0, 0.3f}, std::ref(seen[0]));
  std::thread b(work, "P 4 -2", Point{0.1f, 0.1f, 0.3f}, std::ref(seen[1]));
  a.join();
  b.join();
  EXPECT_EQ(seen[0], (std::array<std::string, 3>{"  0", "  0", "  c"}));
  EXPECT_EQ(seen[1], (std::array<std::string, 3>{"  a", "  a", "  c"}));
}

// The operator texts and symbols a thread has made for earlier sites serve
// later ones: with them (made under a coarse tolerance, for other sites
// and groups) every relation, code and error state equals what a thread that
// made none finds.
TEST(SiteConstraints, EarlierSitesLeaveTheRelationsAsAFreshThreadFindsThem) {
  struct Seen {
    std::vector<Atompos_Step> steps;
    std::array<std::string, 3> strings;
    bool fixed_subspace = false, error = false;
    std::array<int, 3> codes{};
    std::array<float, 3> mults{};
  };
  const std::vector<std::pair<std::string, Point>> sites = {
      {"-P 4 2", {0, 0, 0.3f}},   {"-P 4 2", {0.1f, 0.1f, 0.3f}}, {"-P 4 2", {0, 0, 0}},
      {"P -4", {0, 0, 0.3f}},     {"P -4", {0.5f, 0.5f, 0.5f}},   {"-R 3", {0, 0, 0}},
      {"-R 3", {0.1f, 0.1f, 0.1f}}, {"-P 6 2", {1.0f / 3, 2.0f / 3, 0.25f}},
      {"-I 4ad", {0, 0.25f, 0.125f}}, {"-I 4ad", {0, 0, 0}}};
  for (const auto& [hall, x] : sites) group(hall);  // made before the threads
  auto constrain = [&](std::size_t i) {
    std::array<int, 3> codes{0, 0, 0};
    std::array<float, 3> mults{1, 1, 1};
    int n = 0;
    Constrain_Atompos_Codes(sites[i].second, group(sites[i].first), n, codes, mults);
    const Atompos_Relations& r = Last_Atompos_Relations();
    return Seen{r.steps, r.strings, r.fixed_subspace, symmetry::Symmetry_Error_State.flag, codes, mults};
  };
  std::vector<Seen> fresh(sites.size()), warm(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) std::thread([&, i] { fresh[i] = constrain(i); }).join();
  std::thread([&] {
    math::Set_Math_Tolerance(0.3f);  // a quarter is then an integer
    for (std::size_t i = sites.size(); i-- > 0;) constrain(i);
    math::Reset_Math_Tolerance();
    for (std::size_t i = sites.size(); i-- > 0;) warm[i] = constrain(i);
  }).join();
  for (std::size_t i = 0; i < sites.size(); ++i) {
    SCOPED_TRACE(sites[i].first + " site " + std::to_string(i));
    const Seen &f = fresh[i], &w = warm[i];
    ASSERT_EQ(w.steps.size(), f.steps.size());
    for (std::size_t k = 0; k < f.steps.size(); ++k) {
      EXPECT_EQ(w.steps[k].op_text, f.steps[k].op_text);
      EXPECT_EQ(w.steps[k].symbol, f.steps[k].symbol);
      EXPECT_EQ(w.steps[k].at_inversion_point, f.steps[k].at_inversion_point);
      EXPECT_EQ(w.steps[k].strings, f.steps[k].strings);
    }
    EXPECT_EQ(w.strings, f.strings);
    EXPECT_EQ(w.fixed_subspace, f.fixed_subspace);
    EXPECT_EQ(w.error, f.error);
    EXPECT_EQ(w.codes, f.codes);
    EXPECT_EQ(w.mults, f.mults);
  }
  // The sites give operators to list: the comparison is not of empty lists.
  EXPECT_FALSE(fresh[0].steps.empty());
  EXPECT_TRUE(std::any_of(fresh.begin(), fresh.end(), [](const Seen& s) {
    return std::any_of(s.steps.begin(), s.steps.end(), [](const Atompos_Step& t) { return t.at_inversion_point; });
  }));
}


// The relations a thread keeps for the kinds of site it has met are those
// the listing run makes afresh for every call: a table of sites (general,
// special, at and beside rotoinversion points, hexagonal, centred, given
// stabilizers with lattice parts or an operator the group lacks, and both
// sides of the inversion-point test under one stabilizer), with several
// codes and multipliers, visited forwards and backwards after one warm-up
// pass, so that a site may find what any other left.
TEST(SiteConstraints, KeptSiteRelationsEqualThoseMadeAfresh) {
  struct Case {
    std::string hall;
    Point x;
    std::optional<Site_Stabilizer> stabilizer;
  };
  const Site_Stabilizer minus_one{2, {1, 2}, {Point{}, Point{}}};
  auto at_origin = [](const std::string& hall) {
    Site_Stabilizer st;
    symmetry::Find_Site_Stabilizer({0, 0, 0}, group(hall), st.order, st.ops, st.translations);
    return st;
  };
  std::vector<Case> cases = {
      {"-P 4 2", {0.11f, 0.23f, 0.37f}, {}}, {"-P 4 2", {0.19f, 0.19f, 0.31f}, {}},
      {"-P 4 2", {0, 0, 0.29f}, {}},         {"-P 4 2", {0.5f, 0.5f, 0}, {}},
      {"-P 4 2", {0, 0, 0}, {}},             {"-P 4 2", {0.3f, 0, 0.5f}, {}},
      {"P -4", {0, 0, 0}, {}},               {"P -4", {0, 0, 0.3f}, {}},
      {"P -4", {0.5f, 0.5f, 0.5f}, {}},      {"P -4", {0, 0.5f, 0.25f}, {}},
      {"-P 1", {0, 0, 0}, {}},               {"-P 1", {0.5f, 0, 0}, {}},
      {"-P 1", {0.5f, 0.5f, 0.5f}, {}},      {"-P 1", {1.5f, -1, 0}, {}},
      {"-R 3", {0, 0, 0}, {}},               {"-R 3", {0.1f, 0.1f, 0.1f}, {}},
      {"-R 3", {0.5f, 0, 0}, {}},            {"-P 6 2", {1.0f / 3, 2.0f / 3, 0.25f}, {}},
      {"-P 6 2", {0.2f, 0.4f, 0.25f}, {}},   {"-P 6 2", {0, 0, 0}, {}},
      {"-P 6 2", {0.5f, 0, 0}, {}},          {"P 6c", {1.0f / 3, 2.0f / 3, 0.1f}, {}},
      {"-I 4ad", {0, 0.25f, 0.125f}, {}},    {"-I 4ad", {0, 0, 0}, {}},
      {"-F 4 2 3", {0.25f, 0.25f, 0.25f}, {}}, {"-F 4 2 3", {0, 0, 0}, {}},
      {"-F 4 2 3", {0.2f, 0.2f, 0.2f}, {}},  {"-F 4 2 3", {0, 0.25f, 0.25f}, {}},
      {"P -4 2 3", {0.1f, 0.3f, 0.3f}, {}},  {"P -6 2", {0.1f, 0.9f, 0}, {}},
      // One stabilizer, the site at and beside the inversion point by the
      // test's own bound (summed deviation 0.0006 and 0.0012).
      {"-P 1", {0.0002f, 0.0002f, 0.0002f}, minus_one},
      {"-P 1", {0.0004f, 0.0004f, 0.0004f}, minus_one},
      {"-P 1", {0.0004f, -0.0004f, 0.0001f}, minus_one},
      // The stabilizer of a -4 point, the site at and beside it.
      {"P -4", {0.0002f, 0.0002f, 0.0002f}, at_origin("P -4")},
      {"P -4", {0.0004f, 0.0004f, 0.0004f}, at_origin("P -4")},
      {"-R 3", {0.0004f, 0.0003f, 0.0002f}, at_origin("-R 3")},
      {"-R 3", {0.0001f, 0.0001f, 0.0001f}, at_origin("-R 3")},
      // One operator with two lattice parts.
      {"-P 1", {0.5f, 0, 0}, Site_Stabilizer{2, {1, 2}, {Point{}, Point{1, 0, 0}}}},
      {"-P 1", {0, 0.5f, 0}, Site_Stabilizer{2, {1, 2}, {Point{}, Point{0, 1, 0}}}},
      // An operator the group lacks is passed over.
      {"-P 1", {0, 0, 0}, Site_Stabilizer{3, {1, 99, 2}, {Point{}, Point{}, Point{}}}},
      {"-P 1", {0, 0, 0}, Site_Stabilizer{3, {1, 2, 99}, {Point{}, Point{}, Point{}}}},
  };
  struct Input {
    std::array<int, 3> codes;
    std::array<float, 3> mults;
  };
  const Input inputs[] = {{{0, 0, 0}, {1, 1, 1}}, {{5, 6, 7}, {0.5f, -1, 2}}, {{0, 3, 0}, {0, 1, 0.0005f}}};
  struct Seen {
    int n = 0;
    std::array<int, 3> codes{};
    std::array<float, 3> mults{};
    Atompos_Relations rel;
    bool error = false;
    std::string message;
  };
  runtime::Connect_Unit_To_Memory(79);
  auto run = [&](const Case& c, const Input& in, bool listed) {
    Seen s;
    s.n = 10;
    s.codes = in.codes;
    s.mults = in.mults;
    symmetry::Symmetry_Error_State = {};
    Constrain_Atompos_Codes(c.x, group(c.hall), s.n, s.codes, s.mults, c.stabilizer ? &*c.stabilizer : nullptr,
                            listed ? std::optional<int>(79) : std::nullopt);
    s.rel = Last_Atompos_Relations();
    s.error = symmetry::Symmetry_Error_State.flag;
    s.message = std::string(symmetry::Symmetry_Error_State.message.view());
    return s;
  };
  for (const Case& c : cases) run(c, inputs[0], false);
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) std::reverse(order.begin(), order.end());
    for (std::size_t i : order)
      for (const Input& in : inputs) {
        SCOPED_TRACE(cases[i].hall + " site " + std::to_string(i) + " codes " + std::to_string(in.codes[1]));
        const Seen kept = run(cases[i], in, false), afresh = run(cases[i], in, true);
        EXPECT_EQ(kept.n, afresh.n);
        EXPECT_EQ(kept.codes, afresh.codes);
        EXPECT_EQ(kept.mults, afresh.mults);
        EXPECT_EQ(kept.rel.x, afresh.rel.x);
        EXPECT_EQ(kept.rel.order, afresh.rel.order);
        EXPECT_EQ(kept.rel.strings, afresh.rel.strings);
        EXPECT_EQ(Last_Atompos_Strings(), afresh.rel.strings);
        EXPECT_EQ(kept.rel.fixed_subspace, afresh.rel.fixed_subspace);
        EXPECT_EQ(kept.error, afresh.error);
        EXPECT_EQ(kept.message, afresh.message);
        ASSERT_EQ(kept.rel.steps.size(), afresh.rel.steps.size());
        for (std::size_t k = 0; k < kept.rel.steps.size(); ++k) {
          const Atompos_Step &a = kept.rel.steps[k], &b = afresh.rel.steps[k];
          EXPECT_EQ(a.element, b.element);
          EXPECT_EQ(a.op_text, b.op_text);
          EXPECT_EQ(a.symbol, b.symbol);
          EXPECT_EQ(a.at_inversion_point, b.at_inversion_point);
          EXPECT_EQ(a.strings, b.strings);
        }
      }
  }
  runtime::Close_Unit(79);
  // The table reaches both sides of the inversion-point test and the
  // fixed subspace.
  std::set<bool> at_point, subspace;
  for (const Case& c : cases) {
    const Seen s = run(c, inputs[0], false);
    subspace.insert(s.rel.fixed_subspace);
    for (const auto& t : s.rel.steps) at_point.insert(t.at_inversion_point);
  }
  EXPECT_EQ(at_point.size(), 2u);
  EXPECT_EQ(subspace.size(), 2u);
}

}  // namespace
