// Symmetry constraints on the displacement tensor: hand rows, the 64
// rotations of the tabulated settings and every Wyckoff position against
// cctbx (tests/data/gen_periphery_reference.py).
#include "library/spacegroups/adp_constraints.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "group_checks.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/symmetry_error.h"
#include "reference_data.h"

using namespace qv;
using symmetry::Beta_Constraints_From_Rotation;
using symmetry::Beta_Constraints_From_Text;

namespace {

using Codes = std::array<int, 6>;
using Mults = std::array<float, 6>;

// "1/2" gives 1.0f / 2.0f = 0.5f, and a text without a slash is read whole, so "2" gives 2.0f. The
// table multipliers are later compared with exact equality, which is why the quotient is formed in
// float, the type of Mults.
float parse_fraction(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stof(s);
  return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

// Matrix3 is indexed from 1 and the array from 0, so r[5], the last entry of the second row, goes
// to m(2, 3).
math3d::Matrix3<int> rows_of(const std::array<int, 9>& r) {
  math3d::Matrix3<int> m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = r[static_cast<std::size_t>(3 * i + j)];
  return m;
}

// Every tie beta(i) = m(i) beta(c(i)) holds for the tensor.
bool obeys(const Codes& c, const Mults& m, const std::array<double, 6>& beta) {
  // The codes are component numbers 1..6, hence the - 1 below. A failed library call fills them
  // with -1, so callers check the error flag before they come here.
  for (int i = 0; i < 6; ++i) {
    // A component tied to itself with multiplier 1 is free and passes for any value; with
    // multiplier 0 it has to vanish. Code 1 with 0.5 in the fourth place asks for beta(4) = 0.5
    // beta(1).
    const double want = m[static_cast<std::size_t>(i)] * beta[static_cast<std::size_t>(c[static_cast<std::size_t>(i)] - 1)];
    if (std::fabs(beta[static_cast<std::size_t>(i)] - want) > 1e-5) return false;
  }
  return true;
}

// 6 minus the rank of the stacked ties: the number of free components.
int free_count(const std::vector<std::array<double, 6>>& ties) {
  // Gauss-Jordan elimination on a copy. For the four-fold -y,x,z the rows say b22 - b11 = 0, b12 =
  // 0, b13 = 0 and b23 = 0, the other two being zero rows: rank 4, so 2 components stay free.
  std::vector<std::array<double, 6>> a = ties;
  int rank = 0;
  for (int c = 0; c < 6; ++c) {
    int p = -1;
    for (int r = rank; r < static_cast<int>(a.size()); ++r)
      if (std::fabs(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) > 1e-9 &&
          (p < 0 || std::fabs(a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) >
                        std::fabs(a[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)])))
        p = r;
    // No remaining row has an entry above 1e-9 in this column, so the column adds nothing to the
    // rank and the same row position is tried with the next column.
    if (p < 0) continue;
    std::swap(a[static_cast<std::size_t>(p)], a[static_cast<std::size_t>(rank)]);
    for (int r = 0; r < static_cast<int>(a.size()); ++r) {
      if (r == rank) continue;
      // The factor is taken before the row is changed, because the inner loop also overwrites
      // column c, from which it comes.
      const double f = a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] /
                       a[static_cast<std::size_t>(rank)][static_cast<std::size_t>(c)];
      for (int q = 0; q < 6; ++q)
        a[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] -= f * a[static_cast<std::size_t>(rank)][static_cast<std::size_t>(q)];
    }
    ++rank;
  }
  return 6 - rank;
}

}  // namespace

// The six places stand for b11, b22, b33, b12, b13, b23. The inversion gives the same row as the
// identity because the tensor is quadratic in the direction, and the translation in "-y,x-y,z+1/3"
// changes nothing against "-y,x-y,z".
TEST(AdpConstraints, HandRowsAndTheEdgeCases) {
  const struct {
    const char* op;
    Codes codes;
    Mults mults;
  } cases[] = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      // The four-fold closes b13 and b23 at zero.
      {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      {"x-y,-y,-z", {1, 2, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 2}},
      {"-y,x-y,z+1/3", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    Codes codes;
    Mults mults;
    Beta_Constraints_From_Text(c.op, codes, mults);
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << c.op;
    EXPECT_EQ(codes, c.codes) << c.op;
    // Exact comparison of floats works here because 0, 0.5, 1 and 2 are all represented exactly.
    EXPECT_EQ(mults, c.mults) << c.op;
  }
}

TEST(AdpConstraints, TheRotationsOfTheTablesMatchCctbx) {
  const auto lines = sg_test::data_lines(std::string(QV_TEST_DATA_DIR) + "/adp_rotations.txt");
  // The fixed count keeps a shortened data file from passing with fewer rotations checked.
  ASSERT_EQ(lines.size(), 64u);
  for (const std::string& line : lines) {
    const auto f = sg_test::split_tabs(line);
    std::array<int, 9> r{};
    std::istringstream rs(f.at(0)), cs(f.at(1)), ms(f.at(2));
    for (int& v : r) rs >> v;
    Codes want_codes;
    Mults want_mults;
    for (int& v : want_codes) cs >> v;
    for (float& v : want_mults) {
      // Multipliers are read as words first: extracting straight into a float would stop at the
      // slash of a fraction.
      std::string s;
      ms >> s;
      v = parse_fraction(s);
    }
    Codes codes;
    Mults mults;
    Beta_Constraints_From_Rotation(rows_of(r), codes, mults);
    EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << f[0];
    EXPECT_EQ(codes, want_codes) << f[0];
    EXPECT_EQ(mults, want_mults) << f[0];
  }
}

// The ties of every rotation that fixes the site, together, leave the
// tensors of cctbx's site symmetry and no more.
TEST(AdpConstraints, WyckoffPositionsMatchTheSiteSymmetryOfCctbx) {
  const auto lines = sg_test::data_lines(std::string(QV_TEST_DATA_DIR) + "/adp_sites.txt");
  ASSERT_EQ(lines.size(), 3467u);
  std::string hall;
  symmetry::SpaceGroup_Type g;
  for (const std::string& line : lines) {
    const auto f = sg_test::split_tabs(line);
    // The group is built again only when the Hall symbol differs from that of the line before, so
    // runs of lines with one symbol share a single construction.
    if (f.at(1) != hall) {
      hall = f[1];
      g = sg_test::from_hall(hall);
    }
    symmetry::Point x{};
    std::istringstream ps(f.at(3));
    ps >> x[0] >> x[1] >> x[2];
    // Each part between semicolons is one tensor of six numbers; together they span the tensors
    // that the site allows.
    std::vector<std::array<double, 6>> basis;
    for (const std::string& b : sg_test::split(f.at(4), ';')) {
      std::istringstream bs(b);
      std::array<double, 6> t{};
      for (double& v : t) bs >> v;
      basis.push_back(t);
    }
    int order = 0;
    std::vector<int> pointers;
    std::vector<symmetry::Point> shifts;
    symmetry::Find_Site_Stabilizer(x, g, order, pointers, shifts);
    // The identity fixes every point, so an order below 1 can only mean that the stabilizer search
    // failed.
    ASSERT_GE(order, 1) << line;
    std::vector<std::array<double, 6>> ties;
    for (int k = 0; k < order; ++k) {
      Codes codes;
      Mults mults;
      // The pointers count operators from 1, while Ops is indexed from 0.
      Beta_Constraints_From_Rotation(g.Ops[static_cast<std::size_t>(pointers[static_cast<std::size_t>(k)] - 1)].Rotation,
                                     codes, mults);
      // This has to stop the test at once, since the codes serve as array indices just below.
      ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << line;
      // First half of the comparison: no tie may forbid a tensor that cctbx allows.
      for (const auto& t : basis) EXPECT_TRUE(obeys(codes, mults, t)) << line;
      for (int i = 0; i < 6; ++i) {
        std::array<double, 6> row{};
        // The steps are += and -= because both may hit the same cell. A free component gives 1 - 1
        // = 0, a row without effect, while a component closed at zero gives 1 - 0 = 1, which
        // forces it to vanish.
        row[static_cast<std::size_t>(i)] += 1.0;
        row[static_cast<std::size_t>(codes[static_cast<std::size_t>(i)] - 1)] -= mults[static_cast<std::size_t>(i)];
        ties.push_back(row);
      }
    }
    // Second half: the basis already obeys the ties, so for independent basis tensors an equal
    // count means that the two spaces are the same and no tie is lacking.
    EXPECT_EQ(free_count(ties), static_cast<int>(basis.size())) << line;
  }
}

TEST(AdpConstraints, BadRotationsAndTextsGiveMinusOne) {
  Codes codes;
  Mults mults;
  math3d::Matrix3<int> doubled = math3d::Matrix3<int>::identity();
  // The determinant becomes 2, so the matrix is no crystallographic rotation.
  doubled(1, 1) = 2;
  Beta_Constraints_From_Rotation(doubled, codes, mults);
  EXPECT_TRUE(symmetry::Symmetry_Error_State.flag);
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.trimmed(), "Symmetry relations in B Factors are wrong!");
  // The text has 42 characters; taking 43 shows that a blank follows it in the untrimmed message.
  EXPECT_EQ(symmetry::Symmetry_Error_State.message.view().substr(0, 43), "Symmetry relations in B Factors are wrong! ");
  EXPECT_EQ(codes, (Codes{-1, -1, -1, -1, -1, -1}));

  // The reader's own message stays: the text was never a rotation.
  for (const char* text : {"x,y", "x,q,z", "x,x,z"}) {
    // The three texts fail in different ways: two coordinates instead of three, an unknown letter,
    // and a repeated row that makes the determinant 0.
    Beta_Constraints_From_Text(text, codes, mults);
    EXPECT_TRUE(symmetry::Symmetry_Error_State.flag) << text;
    EXPECT_EQ(symmetry::Symmetry_Error_State.message.view().find("B Factors"), std::string_view::npos) << text;
    EXPECT_EQ(codes, (Codes{-1, -1, -1, -1, -1, -1})) << text;
  }
}
