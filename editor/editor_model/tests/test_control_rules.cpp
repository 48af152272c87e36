// The editor's entry points of the control-file rules it shares with the
// refinement program: the label digit tests beside the refinement's names,
// the site constraints at every Wyckoff position of the reference settings
// (dimensions found independently with numpy and cctbx when the table was
// made) and the worked cases of the rules, and B to betas from the phase's
// stored cell.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_model/control_rules.h"
#include "editor/editor_model/phase_tables.h"
#include "library/pcr_rules/digit_codes.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"

namespace em = qv::editor_model;
using namespace qv;

namespace {

// One table for both programs: the editor's names and the refinement's give
// the same class to every label.
TEST(EditorRules, DigitTestsOfBothPrograms) {
  const struct {
    std::string_view label;
    bool no_digit, flag_one;
  } cases[] = {
      {"C", true, false},     {"C0", true, false},   {"O1", false, true},   {"Fe2A", false, false},
      {"Fe1", false, true},   {"C01", false, true},  {"C1,2", false, true}, {"O12", false, false},
      {"O2", false, false},   {"C1A", false, false}, {"C1 head", false, true},
      {"", true, false},      {" ", true, false},    {"1", false, false},
  };
  for (const auto& c : cases) {
    const std::string id = '"' + std::string(c.label) + '"';
    EXPECT_EQ(em::Editor_Find_Digit_Code(c.label), c.no_digit) << id;
    EXPECT_EQ(pcr_rules::Is_Zero_Code(c.label), c.no_digit) << id;
    EXPECT_EQ(em::Editor_Find_Digit_Code_Alt(c.label), c.flag_one) << id;
    EXPECT_EQ(pcr_rules::Is_Flag_One(c.label), c.flag_one) << id;
  }
  // A label cut from a longer text is not read past its end.
  constexpr std::string_view line = "C11 0.1";
  EXPECT_TRUE(em::Editor_Find_Digit_Code_Alt(line.substr(0, 2)));
  EXPECT_FALSE(em::Editor_Find_Digit_Code_Alt(line.substr(0, 3)));
}

using Rot = std::array<std::array<int, 3>, 3>;

struct Site {
  std::string hall, letter;
  std::array<float, 3> x{};
  int n_pos = 0, n_beta = 0;
  std::vector<Rot> rotations;  // the stabilizer's, identity left out
};

// Rows "hall|letter|x y z|free positions|free betas|rotations" of the
// refinement's reference table.
std::vector<Site> reference_sites() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/refinement_codes/tests/data/site_constraints.txt");
  std::vector<Site> sites;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string item; std::getline(ss, item, '|');) f.push_back(item);
    if (f.size() == 5) f.emplace_back();
    if (f.size() != 6) continue;
    Site s;
    s.hall = f[0];
    s.letter = f[1];
    std::stringstream xs(f[2]);
    xs >> s.x[0] >> s.x[1] >> s.x[2];
    s.n_pos = std::stoi(f[3]);
    s.n_beta = std::stoi(f[4]);
    std::stringstream rs(f[5]);
    for (std::string r; std::getline(rs, r, ',');) {
      Rot m{};
      for (std::size_t k = 0; k < 9; ++k) m[k / 3][k % 3] = r[k] == '-' ? -1 : r[k] - '0';
      s.rotations.push_back(m);
    }
    sites.push_back(s);
  }
  return sites;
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

// A codeword's parameter number and multiplier, read as the numbering does.
std::pair<int, float> split(float c) {
  const float a = std::fabs(c);
  const int n = static_cast<int>(a / 10.0f);
  return {n, (c < 0 ? -1.0f : 1.0f) * (a - 10.0f * static_cast<float>(n))};
}

bool invariant(const Rot& r, const std::array<float, 3>& v) {
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 3; ++j) s += static_cast<float>(r[i][j]) * v[j];
    if (std::fabs(s - v[i]) > 1e-5f) return false;
  }
  return true;
}

bool invariant(const Rot& r, const std::array<float, 6>& b, float tol) {
  const float t[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += static_cast<float>(r[i][k] * r[j][l]) * t[k][l];
      if (std::fabs(s - t[i][j]) > tol) return false;
    }
  return true;
}

// With every codeword 1.0 the distinct numbers are the free parameters of
// the site: as many as the fixed subspace (positions) and the invariant
// symmetric tensors (betas) have dimensions, each number's multipliers an
// invariant vector or tensor; each component belongs to one number at most,
// so the vectors are independent and span the subspace. The beta values come
// out invariant too.
TEST(EditorRules, SiteConstraintsAtEveryWyckoffPosition) {
  const auto sites = reference_sites();
  ASSERT_EQ(sites.size(), 3467u);
  std::string pos_faults, beta_faults;
  int special = 0;
  for (const auto& s : sites) {
    const auto& g = group(s.hall);
    ASSERT_GT(g.Multiplicity, 0) << s.hall;
    const std::string id = s.hall + " " + s.letter + "\n";
    std::array<float, 3> pc{1.0f, 1.0f, 1.0f};
    int max_code = 0;
    em::Editor_Get_Atompos_Ctr(s.x, g, max_code, pc);
    std::map<int, std::array<float, 3>> vectors;
    for (std::size_t k = 0; k < 3; ++k)
      if (const auto [n, m] = split(pc[k]); n != 0) vectors[n][k] = m;
    bool ok = static_cast<int>(vectors.size()) == s.n_pos;
    for (const auto& [n, v] : vectors)
      for (const auto& r : s.rotations) ok = ok && invariant(r, v);
    if (!ok) pos_faults += id;

    std::array<float, 6> bc{1, 1, 1, 1, 1, 1};
    std::array<float, 6> betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
    max_code = 0;
    em::Editor_Get_Atombet_Ctr(s.x, betas, g, max_code, bc);
    std::map<int, std::array<float, 6>> tensors;
    for (std::size_t k = 0; k < 6; ++k)
      if (const auto [n, m] = split(bc[k]); n != 0) tensors[n][k] = m;
    ok = static_cast<int>(tensors.size()) == s.n_beta;
    for (const auto& [n, t] : tensors)
      for (const auto& r : s.rotations) ok = ok && invariant(r, t, 1e-5f);
    for (const auto& r : s.rotations) ok = ok && invariant(r, betas, 1e-6f);
    if (!ok) beta_faults += id;
    special += s.n_pos < 3 ? 1 : 0;
  }
  EXPECT_GT(special, 2000);
  EXPECT_EQ(pos_faults, "");
  EXPECT_EQ(beta_faults, "");
}

// The worked cases of the two rules, through the editor's names.
TEST(EditorRules, WorkedSites) {
  const struct {
    const char* hall;
    std::array<float, 3> x, codes, want;
    int max_in, max_out;
  } positions[] = {
      // x,2x,1/4 of P 63/m m c.
      {"-P 6c 2c", {0.17f, 0.34f, 0.25f}, {21, 31, 41}, {21, 22, 0}, 4, 4},
      // An inversion centre fixes everything.
      {"-P 1", {0, 0, 0}, {11, 21, 31}, {0, 0, 0}, 3, 3},
      // -21 on x,-x,z.
      {"-P 4a 2b", {0.1f, 0.9f, 0.3f}, {-21, 31, 41}, {-21, 21, 41}, 4, 4},
      // 1.0 on the mirror z = 1/4 of P 63/m: three numbers used, z fixed.
      {"-P 6c", {0.1f, 0.3f, 0.25f}, {1, 1, 1}, {11, 21, 0}, 0, 3},
  };
  for (const auto& c : positions) {
    auto codes = c.codes;
    int max_code = c.max_in;
    em::Editor_Get_Atompos_Ctr(c.x, group(c.hall), max_code, codes);
    EXPECT_EQ(codes, c.want) << c.hall;
    EXPECT_EQ(max_code, c.max_out) << c.hall;
  }

  const struct {
    const char* hall;
    std::array<float, 3> x;
    std::array<float, 6> codes, want_codes, betas, want_betas;
  } betas[] = {
      // The cubic site m-3m: one number, off-diagonal terms 0.
      {"-P 4 2 3", {0, 0, 0}, {11, 21, 31, 41, 51, 61}, {11, 11, 11, 0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}, {0.01f, 0.01f, 0.01f, 0, 0, 0}},
      // The general position takes multiplier 1 for every refined term.
      {"P 1", {0.1f, 0.2f, 0.3f}, {21.5f, -21.0f, 0, 0, 0, 0}, {21, 21, 0, 0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}, {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}},
      // All codewords 0: the betas are left as they are, even on a special site.
      {"P 4", {0, 0, 0.3f}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
       {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}, {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f}},
  };
  for (const auto& c : betas) {
    auto codes = c.codes;
    auto b = c.betas;
    int max_code = 6;
    em::Editor_Get_Atombet_Ctr(c.x, b, group(c.hall), max_code, codes);
    EXPECT_EQ(codes, c.want_codes) << c.hall;
    for (std::size_t k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(b[k], c.want_betas[k]) << c.hall << " beta " << k;
  }
}

// B to betas uses the phase's stored cell: a cubic cell gives B/(4a^2) on
// the diagonal and 0 off it; a refined B ties every beta to it.
TEST(EditorRules, BisoToBetasFromThePhaseCell) {
  cell::Set_Cell_Params({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, em::Phase_Cell(2), "A");
  std::array<float, 6> betas{}, codes{};
  em::Editor_Biso_To_Betas(2, 1.0f, -31.0f, betas, codes);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(betas[k], 1.0f / (4.0f * 25.0f)) << k;
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(betas[k], 0.0f, 1e-9f) << k;
  EXPECT_EQ(codes, (std::array<float, 6>{-31, 1, 1, 1, 1, 1}));
  em::Editor_Biso_To_Betas(2, 1.0f, 0.0f, betas, codes);
  EXPECT_EQ(codes, (std::array<float, 6>{}));
}

}  // namespace
