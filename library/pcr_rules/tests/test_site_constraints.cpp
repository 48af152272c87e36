// Site-symmetry constraints on position and displacement codes: every
// Wyckoff position of the 530 reference settings, and every other position
// of its orbit, against the stabilizer rotations and the dimensions found
// independently (numpy, cross-checked with cctbx when the table was made),
// and the worked cases of the rules.
#include "platform/runtime/tests/unit_output.h"
#include "library/pcr_rules/site_constraints.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/units.h"

using namespace qv;
using pcr_rules::get_atombet_ctr;
using pcr_rules::Get_atompos_ctr;

namespace {

using Rot = std::array<std::array<int, 3>, 3>;

struct Site_Case {
  std::string hall, letter;
  std::array<float, 3> x{};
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
      for (int k = 0; k < 9; ++k) r[k / 3][k % 3] = item[static_cast<std::size_t>(k)] == '-' ? -1 : item[k] - '0';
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

struct Split {
  int n;
  float m;
};
Split split(float c) {
  const float a = std::fabs(c);
  const int n = static_cast<int>(a / 10.0f);
  return {n, (c < 0 ? -1.0f : 1.0f) * (a - 10.0f * static_cast<float>(n))};
}

bool invariant_vector(const Rot& r, const std::array<float, 3>& v) {
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) s += static_cast<float>(r[i][j]) * v[j];
    if (std::fabs(s - v[i]) > 1e-5f) return false;
  }
  return true;
}

using Tensor = std::array<std::array<float, 3>, 3>;
Tensor tensor_of(const std::array<float, 6>& b) {
  return {{{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}}};
}
bool invariant_tensor(const Rot& r, const Tensor& t, float tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += static_cast<float>(r[i][k] * r[j][l]) * t[k][l];
      if (std::fabs(s - t[i][j]) > tol) return false;
    }
  return true;
}

// Position and beta codes of one site against its stabilizer rotations and
// the dimensions of its fixed subspaces; a fault is added to the lists.
void check_site(const symmetry::SpaceGroup_Type& g, const std::array<float, 3>& x, const std::vector<Rot>& rotations,
                int n_pos, int n_beta, const std::string& id, std::vector<std::string>& pos_faults,
                std::vector<std::string>& beta_faults) {
  // Positions: one number per free parameter, its multipliers an
  // invariant displacement.
  {
    std::array<float, 3> codes{1.0f, 1.0f, 1.0f};
    int lcode = 0;
    Get_atompos_ctr(x, g, lcode, codes);
    std::map<int, std::array<float, 3>> vectors;
    for (int k = 0; k < 3; ++k) {
      const Split s = split(codes[static_cast<std::size_t>(k)]);
      if (s.n != 0) vectors[s.n][static_cast<std::size_t>(k)] = s.m;
    }
    bool ok = static_cast<int>(vectors.size()) == n_pos;
    for (const auto& [n, v] : vectors)
      for (const auto& r : rotations) ok = ok && invariant_vector(r, v);
    if (!ok) {
      const auto& sy = pcr_rules::Last_Code_Symbols();
      pos_faults.push_back(id + " [" + sy[0] + sy[1] + sy[2] + "]");
    }
  }
  // Betas: one number per free tensor component, its multipliers an
  // invariant tensor; the values made invariant too.
  {
    std::array<float, 6> codes{1, 1, 1, 1, 1, 1};
    std::array<float, 6> betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
    int lcode = 0;
    get_atombet_ctr(x, betas, g, lcode, codes);
    std::map<int, std::array<float, 6>> tensors;
    for (int k = 0; k < 6; ++k) {
      const Split s = split(codes[static_cast<std::size_t>(k)]);
      if (s.n != 0) tensors[s.n][static_cast<std::size_t>(k)] = s.m;
    }
    bool ok = static_cast<int>(tensors.size()) == n_beta;
    for (const auto& [n, t] : tensors)
      for (const auto& r : rotations) ok = ok && invariant_tensor(r, tensor_of(t), 1e-5f);
    for (const auto& r : rotations) ok = ok && invariant_tensor(r, tensor_of(betas), 1e-6f);
    if (!ok) beta_faults.push_back(id + " " + pcr_rules::Last_Beta_Relations().letters);
  }
}

Rot rotation_of(const symmetry::Symmetry_Operator_Type& op) {
  Rot r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = op.Rotation(i + 1, j + 1);
  return r;
}
Rot product(const Rot& a, const Rot& b) {
  Rot c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
// The inverse of a rotation of determinant +1 or -1: its adjugate over the
// determinant.
Rot inverse(const Rot& a) {
  Rot c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  const int det = a[0][0] * c[0][0] + a[0][1] * c[1][0] + a[0][2] * c[2][0];
  for (auto& row : c)
    for (int& v : row) v /= det;
  return c;
}
float reduced(float v) {
  const float r = v - std::floor(v);
  return r >= 0.99999f ? 0.0f : r;
}

TEST(SiteConstraints, EveryWyckoffPositionOfTheReference) {
  const auto cases = site_cases();
  ASSERT_EQ(cases.size(), 3467u);
  std::vector<std::string> pos_faults, beta_faults;
  int images = 0;
  for (const auto& c : cases) {
    const auto& g = group(c.hall);
    ASSERT_EQ(g.Multiplicity > 0, true) << c.hall;
    check_site(g, c.x, c.rotations, c.n_pos, c.n_beta, c.hall + " " + c.letter, pos_faults, beta_faults);
    if (c.rotations.empty()) continue;
    // Every other position of the orbit, R x + t, whose stabilizer holds
    // R S R^-1 for each rotation S of the representative's.
    std::set<std::array<long, 3>> seen;
    for (std::size_t k = 0; k < g.Ops.size(); ++k) {
      const auto& op = g.Ops[k];
      const Rot R = rotation_of(op), Ri = inverse(R);
      std::array<float, 3> y{};
      for (int i = 0; i < 3; ++i) {
        float v = op.Translation[static_cast<std::size_t>(i)];
        for (int j = 0; j < 3; ++j) v += static_cast<float>(R[i][j]) * c.x[static_cast<std::size_t>(j)];
        y[static_cast<std::size_t>(i)] = reduced(v);
      }
      const std::array<long, 3> key{std::lround(y[0] * 1e4f) % 10000, std::lround(y[1] * 1e4f) % 10000,
                                    std::lround(y[2] * 1e4f) % 10000};
      if (!seen.insert(key).second || k == 0) continue;
      std::vector<Rot> conjugated;
      for (const auto& S : c.rotations) conjugated.push_back(product(product(R, S), Ri));
      check_site(g, y, conjugated, c.n_pos, c.n_beta, c.hall + " " + c.letter + " image " + std::to_string(k + 1),
                 pos_faults, beta_faults);
      ++images;
    }
  }
  EXPECT_GT(images, 10000);
  std::string p, b;
  for (const auto& s : pos_faults) p += s + "\n";
  for (const auto& s : beta_faults) b += s + "\n";
  EXPECT_TRUE(pos_faults.empty()) << pos_faults.size() << " positions:\n" << p;
  EXPECT_TRUE(beta_faults.empty()) << beta_faults.size() << " positions:\n" << b;
}

}  // namespace

namespace {

struct Beta_Result {
  std::array<float, 6> codes, betas;
  int lcode;
};
Beta_Result betas_at(const std::string& hall, std::array<float, 3> x, std::array<float, 6> codes,
                     std::array<float, 6> betas = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}, int lcode = 0) {
  get_atombet_ctr(x, betas, group(hall), lcode, codes);
  return {codes, betas, lcode};
}

TEST(SiteConstraints, BetaPatternsOfTheWorkedSites) {
  const struct {
    const char* hall;
    std::array<float, 3> x;
    std::array<long, 6> ib;
    const char* letters;
    std::array<float, 6> codes;  // from all codewords 1.0, numbered 1..6
  } cases[] = {
      {"P 1", {0.1f, 0.2f, 0.3f}, {17000, 13000, 11000, 7000, 3000, 5000}, "abcdef", {11, 21, 31, 41, 51, 61}},
      {"P 4", {0, 0, 0.3f}, {60000, 60000, 44000, 0, 0, 0}, "aac000", {11, 11, 31, 0, 0, 0}},
      {"P 3", {0, 0, 0.3f}, {46000, 46000, 33000, 23000, 0, 0}, "aaca00", {11, 11, 31, 10.5f, 0, 0}},
      {"P 2y", {0, 0.3f, 0}, {34000, 26000, 22000, 0, 6000, 0}, "abc0e0", {11, 21, 31, 0, 51, 0}},
      {"P 3 2\"", {0.3f, 0, 0}, {33000, 26000, 22000, 13000, 5000, 10000}, "abcbff", {11, 21, 31, 20.5f, 60.5f, 61}},
      {"P 2 2 3", {0.3f, 0.3f, 0.3f}, {41000, 41000, 41000, 15000, 15000, 15000}, "aaaddd", {11, 11, 11, 41, 41, 41}},
      {"-P 4 2 3", {0, 0, 0}, {656000, 656000, 656000, 0, 0, 0}, "aaa000", {11, 11, 11, 0, 0, 0}},
      {"P 4 -2", {0.3f, 0.3f, 0.1f}, {30000, 30000, 22000, 14000, 8000, 8000}, "aacdee", {11, 11, 31, 41, 51, 51}},
  };
  for (const auto& c : cases) {
    const auto r = betas_at(c.hall, c.x, {1, 1, 1, 1, 1, 1});
    const auto& rel = pcr_rules::Last_Beta_Relations();
    EXPECT_EQ(rel.ib, c.ib) << c.hall;
    EXPECT_EQ(rel.letters, c.letters) << c.hall;
    EXPECT_EQ(r.codes, c.codes) << c.hall;
    EXPECT_EQ(r.lcode, 6) << c.hall;
  }
  // A 2-fold axis along [110] of a hexagonal cell: beta23 = -beta13.
  const auto r = betas_at("P 3 2\"", {0.3f, 0.3f, 0}, {1, 1, 1, 1, 1, 1});
  EXPECT_EQ(pcr_rules::Last_Beta_Relations().letters, "aacdee");
  EXPECT_EQ(pcr_rules::Last_Beta_Relations().ib[4], -pcr_rules::Last_Beta_Relations().ib[5]);
  EXPECT_EQ(r.codes[5], -51.0f);
  EXPECT_EQ(r.betas[5], -0.005f);
}

TEST(SiteConstraints, BetaCodewordsAndValues) {
  // beta11 refined as 21.5 and beta22, tied to it, given 0: beta22 fixed.
  auto r = betas_at("P 4", {0, 0, 0.3f}, {21.5f, 0, 31, 0, 0, 0});
  EXPECT_EQ(r.codes, (std::array<float, 6>{21, 0, 31, 0, 0, 0}));
  EXPECT_EQ(r.betas, (std::array<float, 6>{0.01f, 0.01f, 0.03f, 0, 0, 0}));
  // 0.5 on beta22: a new number is used up, and beta22 ends with beta11's.
  r = betas_at("P 4", {0, 0, 0.3f}, {21, 0.5f, 31, 0, 0, 0}, {0.01f, 0.02f, 0.03f, 0, 0, 0}, 7);
  EXPECT_EQ(r.lcode, 8);
  EXPECT_EQ(r.codes[1], 21.0f);
  // Codewords summing below 0.01: nothing changes, even on a special site.
  r = betas_at("P 4", {0, 0, 0.3f}, {0.001f, 0, 0, 0.002f, 0, 0});
  EXPECT_EQ(r.codes, (std::array<float, 6>{0.001f, 0, 0, 0.002f, 0, 0}));
  EXPECT_EQ(r.betas, (std::array<float, 6>{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}));
  // The general position rebuilds the codewords with multiplier 1.
  r = betas_at("P 1", {0.1f, 0.2f, 0.3f}, {-21.5f, 31, 0, 0, 0, 0});
  EXPECT_EQ(r.codes, (std::array<float, 6>{21, 31, 0, 0, 0, 0}));
}

std::array<float, 3> positions_at(const std::string& hall, std::array<float, 3> x, std::array<float, 3> codes,
                                  int* lcode_out = nullptr, int lcode = 0) {
  Get_atompos_ctr(x, group(hall), lcode, codes);
  if (lcode_out) *lcode_out = lcode;
  return codes;
}

TEST(SiteConstraints, PositionRelationsOfTheWorkedSites) {
  const struct {
    const char* hall;
    std::array<float, 3> x;
    std::array<float, 3> codes, want;
  } cases[] = {
      // General position: unnumbered codewords numbered in order.
      {"P 1", {0.1f, 0.2f, 0.3f}, {0.5f, 0, -1}, {10.5f, 0, -21}},
      {"P 4", {0, 0, 0.3f}, {11, 21, 31}, {0, 0, 31}},
      {"P 4 -2", {0.1f, 0.1f, 0.3f}, {11, 21, 31}, {11, 11, 31}},             // x,x,z
      {"P 4 -2", {0.1f, 0.1f, 0.3f}, {-10.5f, 21, 31}, {-10.5f, -10.5f, 31}},
      {"-P 4a 2b", {0.1f, 0.9f, 0.3f}, {11, 21, 31}, {11, -11, 31}},          // x,-x,z
      {"-P 6 2", {0.1f, 0.2f, 0.3f}, {11, 21, 31}, {11, 12, 31}},             // x,2x,z
      {"-P 6 2", {0.2f, 0.1f, 0.3f}, {11, 21, 31}, {11, 10.5f, 31}},          // 2x,x,z
      {"P 4 2 3", {0, 0.2f, 0.2f}, {11, 21, 31}, {0, 21, 21}},                // 0,y,y
      {"P 3* 2", {0, 0.2f, 0.8f}, {11, 21, 31}, {0, 21, -21}},                // 0,y,-y
      {"P 2 2 3", {0.3f, 0.3f, 0.3f}, {31, 0, 0}, {31, 31, 31}},              // x,x,x
      {"-P 1", {0, 0, 0}, {11, 21, 31}, {0, 0, 0}},                           // inversion centre
      {"-P 1", {0.5f, 0.5f, 0}, {11, 21, 31}, {0, 0, 0}},
      {"-P 3", {0, 0, 0.5f}, {11, 21, 31}, {0, 0, 0}},                        // -3 point
      {"P -4", {0, 0, 0}, {11, 21, 31}, {0, 0, 0}},                           // -4 point
      {"P -6", {0, 0, 0}, {11, 21, 31}, {0, 0, 0}},                           // -6 point
      {"P -4", {0, 0, 0.3f}, {11, 21, 31}, {0, 0, 31}},                       // on the axis, off the point
      // Where the symbols miss a relation the stabilizer's fixed subspace
      // gives it: x,-x,0 with the mirror x,y,0 before the 2-fold axis; an
      // equivalent position x,y,y (x free); 2x,x,1/2 after the mirror x,y,1/2.
      {"P -6 2", {0.1f, 0.9f, 0}, {11, 21, 31}, {11, -11, 0}},
      {"-P 4n 2n", {0.1f, 0.9f, 0}, {11, 21, 31}, {11, -11, 0}},
      {"P -4 2 3", {0.1f, 0.3f, 0.3f}, {11, 21, 31}, {11, 21, 21}},
      {"P -4 2 3", {0.1f, 0.3f, 0.7f}, {11, 21, 31}, {11, 21, -21}},
      {"-P 6 2", {0.274f, 0.137f, 0.5f}, {11, 21, 31}, {11, 10.5f, 0}},
      // x,2x,1/4 of P 63/m m c; a negative codeword on x,-x,z.
      {"-P 6c 2c", {0.17f, 0.34f, 0.25f}, {21, 31, 41}, {21, 22, 0}},
      {"-P 4a 2b", {0.1f, 0.9f, 0.3f}, {-21, 31, 41}, {-21, 21, 41}},
  };
  for (const auto& c : cases) {
    const auto got = positions_at(c.hall, c.x, c.codes);
    EXPECT_EQ(got, c.want) << c.hall << " " << c.x[0] << "," << c.x[1] << "," << c.x[2] << " ["
                           << pcr_rules::Last_Code_Symbols()[0] << pcr_rules::Last_Code_Symbols()[1]
                           << pcr_rules::Last_Code_Symbols()[2] << "]";
  }
  int lcode = 0;
  positions_at("P 1", {0.1f, 0.2f, 0.3f}, {1, 1, 0}, &lcode, 4);
  EXPECT_EQ(lcode, 6);
  // On the mirror z = 1/4 of P 63/m, three flagged codewords use up three
  // numbers though z is fixed: a hole in the numbering.
  EXPECT_EQ(positions_at("-P 6c", {0.1f, 0.3f, 0.25f}, {1, 1, 1}, &lcode, 0), (std::array<float, 3>{11, 21, 0}));
  EXPECT_EQ(lcode, 3);
}

// Inputs no relation can be formed from leave the codewords as they are
// and never read past the stabilizer's lists.
TEST(SiteConstraints, RefusedInputsLeaveTheCodewords) {
  const float nan = std::nanf("");
  const struct {
    std::array<float, 3> x, codes;
  } cases[] = {{{nan, 0, 0.3f}, {11, 21, 31}}, {{0, 0, 0.3f}, {nan, 21, 31}},
               {{0, 0, 0.3f}, {11, INFINITY, 31}}, {{0, 0, 0.3f}, {1.0e30f, 21, 31}}};
  for (const auto& c : cases) {
    int lcode = 5;
    auto codes = c.codes;
    Get_atompos_ctr(c.x, group("P 4"), lcode, codes);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(codes[k] == c.codes[k] || (std::isnan(codes[k]) && std::isnan(c.codes[k])));
    EXPECT_EQ(lcode, 5);
    std::array<float, 6> bc{c.codes[0], c.codes[1], c.codes[2], 1, 1, 1}, b{0.01f, 0.01f, 0.02f, 0, 0, 0};
    const auto bc0 = bc;
    const auto b0 = b;
    get_atombet_ctr(c.x, b, group("P 4"), lcode, bc, nullptr);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(bc[k] == bc0[k] || (std::isnan(bc[k]) && std::isnan(bc0[k])));
    EXPECT_EQ(b, b0);
    EXPECT_EQ(lcode, 5);
  }
  // A stabilizer of 49 elements is refused with a line on the unit; an
  // operator number outside the group is passed over.
  pcr_rules::Site_Stabilizer big;
  big.order = 49;
  big.ops.assign(49, 1);
  big.translations.assign(49, {0, 0, 0});
  int lcode = 0;
  std::array<float, 3> codes{11, 21, 31};
  const std::string out = runtime_test::Unit_Output(78, [&] {
    Get_atompos_ctr({0, 0, 0.3f}, group("P 4"), lcode, codes, &big, 78);
  });
  EXPECT_EQ(codes, (std::array<float, 3>{11, 21, 31}));
  EXPECT_NE(out.find(" => Site constraints not applied: the stabilizer has more than 48 elements"), std::string::npos)
      << out;
  pcr_rules::Site_Stabilizer odd;
  odd.order = 2;
  odd.ops = {1, 999};
  odd.translations.assign(2, {0, 0, 0});
  Get_atompos_ctr({0.1f, 0.2f, 0.3f}, group("P 4"), lcode, codes, &odd);
  for (float c : codes) EXPECT_TRUE(std::isfinite(c));
}

TEST(SiteConstraints, ListingsOnAUnit) {
  std::array<float, 3> codes{11, 21, 31};
  int lcode = 3;
  std::array<float, 6> bc{1, 1, 1, 1, 1, 1}, b{0.01f, 0.02f, 0.03f, 0, 0, 0};
  const std::string out = runtime_test::Unit_Output(77, [&] {
    Get_atompos_ctr({0, 0, 0.3f}, group("P 4"), lcode, codes, nullptr, 77);
    get_atombet_ctr({0, 0, 0.3f}, b, group("P 4"), lcode, bc, nullptr, 77);
  });
  EXPECT_NE(out.find(" => Atom Position:   0.00000   0.00000   0.30000"), std::string::npos) << out;
  EXPECT_NE(out.find(" => List of symmetry element of the stabilizer without identity:"), std::string::npos);
  EXPECT_NE(out.find("     Operator  2: "), std::string::npos) << out;
  EXPECT_NE(out.find("     Codes positions:     0.0000    0.0000   31.0000"), std::string::npos) << out;
  EXPECT_NE(out.find("     Codes   string : (   0  0  c )"), std::string::npos) << out;
  EXPECT_NE(out.find("     Codes on Betas       :    41.0000   41.0000   61.0000    0.0000    0.0000    0.0000"),
            std::string::npos) << out;
  EXPECT_NE(out.find("     Codes and multipliers:  a a c 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000"),
            std::string::npos) << out;
  EXPECT_NE(out.find("     Beta_TOT matrix:  \n                           60.0000      0.0000      0.0000"),
            std::string::npos) << out;
}

}  // namespace

namespace {

// The relations of the last call are per thread.
TEST(SiteConstraints, LastRelationsArePerThread) {
  std::array<std::string, 3> seen[2];
  auto work = [](const std::string& hall, std::array<float, 3> x, std::array<std::string, 3>& out) {
    const auto& g = group(hall);
    for (int k = 0; k < 200; ++k) {
      std::array<float, 3> codes{11, 21, 31};
      int lcode = 3;
      Get_atompos_ctr(x, g, lcode, codes);
      out = pcr_rules::Last_Code_Symbols();
    }
  };
  // Groups built before the threads start: the cache is not shared safely.
  group("P 4");
  group("P 4 -2");
  std::thread a(work, "P 4", std::array<float, 3>{0, 0, 0.3f}, std::ref(seen[0]));
  std::thread b(work, "P 4 -2", std::array<float, 3>{0.1f, 0.1f, 0.3f}, std::ref(seen[1]));
  a.join();
  b.join();
  EXPECT_EQ(seen[0], (std::array<std::string, 3>{"  0", "  0", "  c"}));
  EXPECT_EQ(seen[1], (std::array<std::string, 3>{"  a", "  a", "  c"}));
}

}  // namespace
