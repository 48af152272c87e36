// The moment constraints against the magnetic symmetry of 200 groups of
// spglib's database (tests/data/moment_cases.txt, made by
// gen_moment_cases.py): with every codeword 1.0 the multiplier vectors of
// the parameters are invariant under the moment part of every operator of
// the site's stabilizer, and they are as many as the invariant subspace has
// dimensions and span it. Then the hand-derived cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_codes/moment_constraints.h"

namespace ec = qv::editor_codes;
namespace mg = qv::magnetic;

namespace {

using V3 = std::array<double, 3>;

struct Site {
  std::array<float, 3> x{};
  int order = 0, dim = 0;
  std::vector<V3> basis;
};
struct Group {
  std::string name;
  mg::Magnetic_Space_Group_Type g;
  std::vector<Site> sites;
};

void add_operator(mg::Magnetic_Space_Group_Type& g, const int r[9], const float t[3], int tr) {
  qv::symmetry::Symmetry_Operator_Type op;
  mg::Magnetic_Operator_Type mop;
  int det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) + r[2] * (r[3] * r[7] - r[4] * r[6]);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      op.Rotation(i, j) = r[3 * (i - 1) + j - 1];
      mop.Rotation(i, j) = (tr ? -1 : 1) * det * r[3 * (i - 1) + j - 1];
    }
  for (int i = 0; i < 3; ++i) op.Translation[static_cast<std::size_t>(i)] = t[i];
  mop.Phase = tr ? -1.0f : 1.0f;
  g.Operators.push_back(op);
  g.Magnetic_Operators.push_back(mop);
  g.Multiplicity = static_cast<int>(g.Operators.size());
}

std::vector<Group> load_cases() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/editor/editor_codes/tests/data/moment_cases.txt");
  std::vector<Group> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "group") {
      out.emplace_back();
      std::string uni, bns;
      s >> uni >> bns;
      out.back().name = uni + " " + bns;
    } else if (kind == "op") {
      int r[9], tr;
      float t[3];
      for (int& v : r) s >> v;
      for (float& v : t) s >> v;
      s >> tr;
      add_operator(out.back().g, r, t, tr);
    } else if (kind == "site") {
      Site site;
      s >> site.x[0] >> site.x[1] >> site.x[2] >> site.order >> site.dim;
      out.back().sites.push_back(site);
    } else if (kind == "basis") {
      V3 b;
      s >> b[0] >> b[1] >> b[2];
      out.back().sites.back().basis.push_back(b);
    }
  }
  return out;
}

V3 apply(const mg::Magnetic_Operator_Type& m, const V3& v) {
  V3 r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1] += m.Rotation(i, j) * v[j - 1];
  return r;
}

// Rank of a few 3-vectors by elimination.
int rank_of(std::vector<V3> v) {
  int rank = 0;
  for (int col = 0; col < 3 && rank < static_cast<int>(v.size()); ++col) {
    int piv = -1;
    double best = 1e-6;
    for (int r = rank; r < static_cast<int>(v.size()); ++r)
      if (std::fabs(v[r][col]) > best) best = std::fabs(v[r][col]), piv = r;
    if (piv < 0) continue;
    std::swap(v[rank], v[piv]);
    for (int r = 0; r < static_cast<int>(v.size()); ++r)
      if (r != rank) {
        const double f = v[r][col] / v[rank][col];
        for (int c = 0; c < 3; ++c) v[r][c] -= f * v[rank][c];
      }
    ++rank;
  }
  return rank;
}

TEST(MomentConstraints, AgreeWithTheInvariantSubspaceOfEverySite) {
  const std::vector<Group> groups = load_cases();
  ASSERT_EQ(groups.size(), 200u);
  int sites = 0;
  for (const Group& grp : groups) {
    for (const Site& site : grp.sites) {
      SCOPED_TRACE(grp.name + " at " + std::to_string(site.x[0]) + " " + std::to_string(site.x[1]) + " " +
                   std::to_string(site.x[2]));
      ++sites;
      std::array<float, 3> moment{1.0f, 2.0f, 3.0f}, codes{1.0f, 1.0f, 1.0f};
      int max_code = 10;
      ec::Editor_Get_Moment_Constraints(site.x, moment, grp.g, max_code, codes);
      EXPECT_EQ(max_code, 13);
      // One multiplier vector per parameter number.
      std::map<int, V3> vectors;
      for (int i = 0; i < 3; ++i) {
        const int n = static_cast<int>(std::fabs(codes[i]) / 10.0f);
        if (n == 0) {
          EXPECT_EQ(codes[i], 0.0f);
          continue;
        }
        const float m = std::fmod(codes[i], 10.0f);
        vectors[n][static_cast<std::size_t>(i)] = m;
      }
      std::vector<V3> found;
      for (const auto& [n, v] : vectors) found.push_back(v);
      // Invariant under the stabilizer (the operators that fix the site).
      for (std::size_t k = 0; k < grp.g.Operators.size(); ++k) {
        const auto& op = grp.g.Operators[k];
        bool fixes = true;
        for (int i = 1; i <= 3 && fixes; ++i) {
          double y = op.Translation[static_cast<std::size_t>(i - 1)];
          for (int j = 1; j <= 3; ++j) y += op.Rotation(i, j) * site.x[static_cast<std::size_t>(j - 1)];
          const double d = y - site.x[static_cast<std::size_t>(i - 1)];
          fixes = std::fabs(d - std::round(d)) < 1e-3;
        }
        if (!fixes) continue;
        for (const V3& v : found) {
          const V3 w = apply(grp.g.Magnetic_Operators[k], v);
          for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], v[i], 1e-5) << "operator " << k + 1;
        }
      }
      EXPECT_EQ(static_cast<int>(found.size()), site.dim);
      EXPECT_EQ(rank_of(found), site.dim);
      std::vector<V3> all = found;
      all.insert(all.end(), site.basis.begin(), site.basis.end());
      EXPECT_EQ(rank_of(all), site.dim) << "the vectors span another subspace";
      // The moment lies in the subspace too.
      const V3 mv{moment[0], moment[1], moment[2]};
      std::vector<V3> with_moment = site.basis;
      with_moment.push_back(mv);
      EXPECT_EQ(rank_of(with_moment), site.dim == 0 ? 0 : site.dim);
    }
  }
  EXPECT_GT(sites, 500);
}

// The worked cases, by the moment rotations of a made-up stabilizer.
mg::Magnetic_Space_Group_Type group_of(std::initializer_list<std::array<int, 9>> moment_parts) {
  mg::Magnetic_Space_Group_Type g;
  const int id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float t[3] = {0, 0, 0};
  add_operator(g, id, t, 0);
  for (const auto& m : moment_parts) {
    add_operator(g, id, t, 0);  // fixes every site; its moment part follows
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) g.Magnetic_Operators.back().Rotation(i, j) = m[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
  }
  return g;
}

TEST(MomentConstraints, HandDerivedCases) {
  struct Case {
    const char* what;
    mg::Magnetic_Space_Group_Type g;
    std::array<float, 3> codes;
    std::array<float, 3> expected;
    std::array<const char*, 3> marks;
  };
  const std::array<int, 9> minus_one{-1, 0, 0, 0, -1, 0, 0, 0, -1};
  // A 2-fold about [110] of hexagonal axes: (u,v,w) -> (v,u,-w); with the
  // 6-fold family the sum gives I1 = 2 I2 for the axis [210].
  const std::array<int, 9> two_110{0, 1, 0, 1, 0, 0, 0, 0, -1};
  const std::array<int, 9> two_100_hex{1, -1, 0, 0, -1, 0, 0, 0, -1};  // 2-fold along a: (u-v, -v, -w)
  const std::array<int, 9> two_210_hex{1, 0, 0, 1, -1, 0, 0, 0, -1};   // 2-fold along [210]: (u, u-v, -w)
  const std::array<int, 9> swap_minus{0, -1, 0, -1, 0, 0, 0, 0, 1};    // (u,v,w) -> (-v,-u,w)
  std::vector<Case> cases;
  cases.push_back({"identity alone", group_of({}), {21.5f, -21.0f, 31.0f}, {21.0f, 21.0f, 31.0f}, {"a", "b", "c"}});
  cases.push_back({"time reversal at the site", group_of({minus_one}), {21.0f, 31.0f, 41.0f}, {0, 0, 0}, {"0", "0", "0"}});
  cases.push_back({"2 along [110]", group_of({two_110}), {21.0f, 31.0f, 41.0f}, {21.0f, 21.0f, 0}, {"a", "a", "0"}});
  cases.push_back({"2 along a, hexagonal", group_of({two_100_hex}), {21.0f, 31.0f, 41.0f}, {21.0f, 0, 0},
                   {"a", "0", "0"}});
  // The sum (34, 17, 0): I1 = 2 I2, the ratio test ties 1 to 2 by 2 (and
  // gives mark 3 its letter back; its codeword stays 0).
  cases.push_back({"2 along [210], hexagonal", group_of({two_210_hex}), {21.0f, 31.0f, 41.0f}, {32.0f, 31.0f, 0},
                   {" 2b", "b", "c"}});
  // (a, -a, c): the first test moment sums to (10, -10, 10) and would tie
  // all three; the next one, (19, 11, 3), gives (8, -8, 6): I1 = -I2.
  cases.push_back({"m' across [1-10]", group_of({swap_minus}), {21.0f, 31.0f, 41.0f}, {-31.0f, 31.0f, 41.0f},
                   {"-1b", "b", "c"}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<float, 3> moment{2.0f, 1.0f, 0.5f};
    int max_code = 5;
    ec::Editor_Get_Moment_Constraints({0.1f, 0.2f, 0.3f}, moment, c.g, max_code, c.codes);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(c.codes[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)]) << i;
      EXPECT_EQ(ec::Last_Moment_Relations().marks[static_cast<std::size_t>(i)], c.marks[static_cast<std::size_t>(i)]) << i;
    }
  }
}

// The moment values follow the ties; codewords 0 leave everything alone;
// a tied component whose own codeword was 0 stays unrefined but takes the
// value it follows.
TEST(MomentConstraints, ValuesFollowAndUnrefinedComponentsStayFixed) {
  const std::array<int, 9> two_210_hex{1, 0, 0, 1, -1, 0, 0, 0, -1};
  auto g = group_of({two_210_hex});
  std::array<float, 3> moment{2.0f, 1.5f, 0.5f}, codes{0.0f, 31.0f, 41.0f};
  int max_code = 5;
  ec::Editor_Get_Moment_Constraints({0.1f, 0.2f, 0.3f}, moment, g, max_code, codes);
  EXPECT_EQ(codes[0], 0.0f);
  EXPECT_FLOAT_EQ(moment[0], 3.0f);
  EXPECT_EQ(moment[2], 0.0f);
  std::array<float, 3> m2{2.0f, 1.5f, 0.5f}, c2{0.0f, 0.0f, 0.0f};
  ec::Editor_Get_Moment_Constraints({0.1f, 0.2f, 0.3f}, m2, g, max_code, c2);
  EXPECT_EQ(m2[2], 0.5f);
  EXPECT_EQ(max_code, 5);
}

}  // namespace
