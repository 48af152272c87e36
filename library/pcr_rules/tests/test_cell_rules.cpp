// The cell rule of a crystal-system code and the conversion of B to betas,
// against cctbx (tests/data/gen_cell_rules.py).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/pcr_rules/cell_rules.h"

namespace qv {
namespace {

// One reference row, with fields in the order they are read. The terms are the coefficients A to F
// of the quadratic form below, and the two d_star_sq values belong to reflections (1,2,3) and
// (3,-1,2).
struct Cell_Case {
  int code = 0;
  std::string setting;
  std::array<float, 6> given{}, constrained{};
  std::array<double, 6> terms{};
  std::array<double, 2> d_star_sq{};
};

// A file that cannot be opened gives an empty list, which the callers catch by the row count or by
// at().
std::vector<Cell_Case> cell_cases() {
  std::ifstream in(QV_TEST_DATA_DIR "/cell_rules.txt");
  std::vector<Cell_Case> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Cell_Case c;
    s >> c.code >> c.setting;
    // Extraction with >> cannot return an empty word, so the file writes a dash for an empty
    // setting.
    if (c.setting == "-") c.setting.clear();
    for (auto& v : c.given) s >> v;
    for (auto& v : c.constrained) s >> v;
    for (auto& v : c.terms) s >> v;
    for (auto& v : c.d_star_sq) s >> v;
    rows.push_back(c);
  }
  return rows;
}

// 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k.
double d_star_sq(const std::array<double, 6>& m, int h, int k, int l) {
  return m[0] * h * h + m[1] * k * k + m[2] * l * l + m[3] * k * l + m[4] * h * l + m[5] * h * k;
}

// Each row runs the rule on a copy of the given cell, then checks the constrained cell and the
// metric separately, so an error in either shows by itself.
TEST(CellRules, EveryCrystalSystemAgainstCctbx) {
  const auto rows = cell_cases();
  ASSERT_EQ(rows.size(), 280u);
  for (const auto& r : rows) {
    const std::string id = "code " + std::to_string(r.code) + " '" + r.setting + "' a " + std::to_string(r.given[0]);
    auto w = r.given;
    std::array<float, 6> codes{11, 21, 31, 41, 51, 61}, metric{};
    cell::Cell_Type record;
    ASSERT_TRUE(pcr_rules::Apply_Cell_Rule(r.code, r.setting, w, codes, record, metric)) << id;
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(w[i], r.constrained[i]) << id << " value " << i;
    // Widened to double so that evaluating the form adds no single-precision rounding to the 1e-6
    // relative tolerance.
    const std::array<double, 6> m{metric[0], metric[1], metric[2], metric[3], metric[4], metric[5]};
    // Two reflections against cctbx's d_star_sq, then 50 more against its
    // reciprocal metric.
    EXPECT_NEAR(d_star_sq(m, 1, 2, 3), r.d_star_sq[0], 1e-6 * r.d_star_sq[0]) << id;
    EXPECT_NEAR(d_star_sq(m, 3, -1, 2), r.d_star_sq[1], 1e-6 * r.d_star_sq[1]) << id;
    for (int k = 0; k < 50; ++k) {
      // The three remainders spread h over -3 to 3, kk over -2 to 2 and l over -4 to 4; k = 0
      // gives (-3,-2,-4). Mixed signs matter because the cross terms D, E and F change sign with
      // them.
      const int h = k % 7 - 3, kk = (k / 7) % 5 - 2, l = (3 * k) % 9 - 4;
      // The origin would give a wanted value of 0 and with it a tolerance of 0.
      if (h == 0 && kk == 0 && l == 0) continue;
      const double want = d_star_sq(r.terms, h, kk, l);
      EXPECT_NEAR(d_star_sq(m, h, kk, l), want, 1e-6 * want) << id << " hkl " << h << kk << l;
    }
  }
}

// The shown comparison fails on a perturbed reference.
TEST(CellRules, PerturbedReferenceIsCaught) {
  auto r = cell_cases().at(45);
  std::array<float, 6> codes{}, metric{};
  cell::Cell_Type record;
  ASSERT_TRUE(pcr_rules::Apply_Cell_Rule(r.code, r.setting, r.given, codes, record, metric));
  // The form written out for (1,2,3): the squares give 1, 4 and 9, and the products kl, hl and hk
  // give 6, 3 and 2.
  const double got = metric[0] + 4.0 * metric[1] + 9.0 * metric[2] + 6.0 * metric[3] + 3.0 * metric[4] + 2.0 * metric[5];
  EXPECT_NEAR(got, r.d_star_sq[0], 1e-6 * r.d_star_sq[0]);
  // The reference is moved by 1e-5 of its value, ten times the tolerance, so a result that passes
  // the line above has to fail against it.
  EXPECT_GT(std::fabs(got - r.d_star_sq[0] * (1.0 + 1e-5)), 1e-6 * r.d_star_sq[0]);
}

TEST(CellRules, CodewordsOfEachSystem) {
  // Six different numbers make the source of each result visible: 11 in the second slot means b
  // follows a, and 0 means the slot is fixed.
  const std::array<float, 6> given{11, 21, 31, 41, 51, 61};
  const struct {
    int code;
    const char* setting;
    std::array<float, 6> codes;
  } cases[] = {
      {1, "", given},
      {2, "b", {11, 21, 31, 0, 51, 0}},
      {2, "-c", {11, 21, 31, 0, 0, 61}},
      {2, " -b1", {11, 21, 31, 0, 51, 0}},
      {2, "a", {11, 21, 31, 41, 0, 0}},
      {2, "", given},
      {2, "x", given},
      {3, "", {11, 21, 31, 0, 0, 0}},
      {5, "", {11, 11, 31, 0, 0, 0}},
      {6, "", {11, 11, 11, 41, 41, 41}},
      {12, "", {11, 11, 31, 0, 0, 11}},
      {14, "", {11, 11, 11, 0, 0, 0}},
      {0, "", given},
      {15, "", given},
  };
  // The starting lengths and angles form a valid triclinic cell, so the codes that constrain
  // nothing can still build a record.
  for (const auto& c : cases) {
    std::array<float, 6> w{5.0f, 6.0f, 7.0f, 80.0f, 100.0f, 110.0f}, codes = given, metric{};
    if (c.code == 6) w = {5.0f, 6.0f, 7.0f, 80.0f, 70.0f, 60.0f};
    cell::Cell_Type record;
    ASSERT_TRUE(pcr_rules::Apply_Cell_Rule(c.code, c.setting, w, codes, record, metric)) << c.code << c.setting;
    EXPECT_EQ(codes, c.codes) << c.code << " '" << c.setting << "'";
    // The record is rebuilt even where nothing is constrained.
    EXPECT_FLOAT_EQ(record.Lengths[0], 5.0f) << c.code;
    EXPECT_GT(record.Volume, 0.0f) << c.code;
  }
  // Hexagonal 21.0 on a: b and gamma follow, alpha and beta fixed.
  std::array<float, 6> w{4, 0, 6, 0, 0, 0}, codes{21, 0, 0, 0, 0, 0}, metric{};
  cell::Cell_Type record;
  ASSERT_TRUE(pcr_rules::Apply_Cell_Rule(9, "", w, codes, record, metric));
  EXPECT_EQ(w, (std::array<float, 6>{4, 4, 6, 90, 90, 120}));
  EXPECT_EQ(codes, (std::array<float, 6>{21, 21, 0, 0, 0, 21}));
  // In a hexagonal cell the hk coefficient equals the h squared one, both 4/(3 a^2), here 4/48 =
  // 0.0833.
  EXPECT_FLOAT_EQ(metric[5], metric[0]);
}

// Covers a zero length, an angle above 180, angles that cannot close (10 + 10 is less than 170), a
// negative length and NaN. A refusal must leave the metric and the record as they were.
TEST(CellRules, ACellThatFormsNoCellIsRefused) {
  const std::array<float, 6> old_metric{1, 2, 3, 4, 5, 6};
  const struct {
    int code;
    std::array<float, 6> w;
  } cases[] = {{3, {5, 5, 0, 90, 90, 90}}, {1, {5, 5, 5, 90, 90, 190}}, {1, {5, 5, 5, 10, 10, 170}},
               {14, {-2, 5, 5, 90, 90, 90}}, {1, {5, 5, 5, NAN, 90, 90}}};
  for (const auto& c : cases) {
    auto w = c.w;
    std::array<float, 6> codes{11, 21, 31, 41, 51, 61}, metric = old_metric;
    cell::Cell_Type record;
    // A marker length found in none of the cases, so a record rebuilt in spite of the refusal
    // would show.
    record.Lengths = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(pcr_rules::Apply_Cell_Rule(c.code, "", w, codes, record, metric)) << c.code << " " << w[0];
    EXPECT_EQ(metric, old_metric);
    EXPECT_FLOAT_EQ(record.Lengths[0], 9.0f);
  }
}

TEST(CellRules, BisoToBetasAgainstCctbx) {
  std::ifstream in(QV_TEST_DATA_DIR "/biso_betas.txt");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::array<float, 6> p{};
    float b = 0;
    std::array<double, 6> want{};
    for (auto& v : p) s >> v;
    s >> b;
    for (auto& v : want) s >> v;
    cell::Cell_Type record;
    cell::Set_Cell_Params({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, record, "A");
    // The codes start at 7 so that the zeros expected below prove they were written and not just
    // left alone.
    std::array<float, 6> betas{}, codes{7, 7, 7, 7, 7, 7};
    pcr_rules::Biso_To_Betas(record, b, 0.0f, betas, codes);
    for (int i = 0; i < 6; ++i) {
      // A beta that is zero by symmetry would get a vanishing relative tolerance, so it takes an
      // absolute one of 1e-9.
      const double tol = std::fabs(want[i]) < 1e-12 ? 1e-9 : 1e-6 * std::fabs(want[i]);
      EXPECT_NEAR(betas[i], want[i], tol) << line << " beta " << i;
    }
    EXPECT_EQ(codes, (std::array<float, 6>{}));
    ++n;
  }
  // Without this count a file that is absent or empty would let the loop pass with nothing
  // compared.
  EXPECT_EQ(n, 9);
  cell::Cell_Type cube;
  cell::Set_Cell_Params({4, 4, 4}, {90, 90, 90}, cube, "A");
  std::array<float, 6> betas{}, codes{};
  pcr_rules::Biso_To_Betas(cube, 1.0f, -31.0f, betas, codes);
  // For a cube, beta11 = B/(4 a^2), here 1/(4 * 16) = 1/64, and the cross terms vanish.
  EXPECT_NEAR(betas[0], 1.0 / 64.0, 1e-9);
  EXPECT_NEAR(betas[3], 0.0, 1e-9);
  // A nonzero codeword goes to the first beta with its sign, and the other five get the flag 1.
  EXPECT_EQ(codes, (std::array<float, 6>{-31, 1, 1, 1, 1, 1}));
  // A codeword as small as 1e-6 counts as none, so all six codes return to 0.
  pcr_rules::Biso_To_Betas(cube, 1.0f, 1.0e-6f, betas, codes);
  EXPECT_EQ(codes, (std::array<float, 6>{}));
}

// A save's cell codewords: a flag shared by tied slots stays on its source
// only (one parameter, which a reader gives the tied slots), a numbered
// codeword is shared, and free slots keep their own flags.
TEST(CellRules, TiedFlagsGiveOneParameterOnSave) {
  const struct {
    int laue;
    std::array<float, 6> in, out;
  } cases[] = {
      {14, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},         // cubic, a flagged
      {14, {21, 31, 41, 0, 0, 0}, {21, 21, 21, 0, 0, 0}},   // cubic, a numbered
      {12, {-1, 0, 1, 1, 0, 0}, {-1, 0, 1, 0, 0, 0}},       // hexagonal: B and F from A
      {3, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0}},          // orthorhombic: all free
      {7, {0.5f, 0, 0, 1, 0, 0}, {0.5f, 0, 0, 1, 0, 0}},    // rhombohedral: A and D sources
  };
  for (const auto& c : cases) {
    std::array<float, 6> cell{5, 5, 5, 90, 90, 90}, codes = c.in;
    // The hexagonal case gets the gamma of its system; the others keep 90.
    if (c.laue == 12) cell[5] = 120;
    pcr_rules::Tie_Cell_Codes_For_Save(c.laue, "", cell, codes);
    EXPECT_EQ(codes, c.out) << c.laue;
  }
  // Each entry is the index of the slot whose codeword is used: its own index when free, an
  // earlier one when tied, and -1 when fixed. In the second line slots 4 and 5 follow slot 3.
  EXPECT_EQ(pcr_rules::Cell_Code_Sources(14, ""), (std::array<int, 6>{0, 0, 0, -1, -1, -1}));
  EXPECT_EQ(pcr_rules::Cell_Code_Sources(7, ""), (std::array<int, 6>{0, 0, 0, 3, 3, 3}));
  EXPECT_EQ(pcr_rules::Cell_Code_Sources(3, ""), (std::array<int, 6>{0, 1, 2, -1, -1, -1}));
}

}  // namespace
}  // namespace qv
