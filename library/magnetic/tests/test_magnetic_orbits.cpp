// Orbits, stabilizers and moment constraints of magnetic atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "library/magnetic/magnetic.h"
#include "platform/runtime/units.h"

namespace {

using namespace qv::magnetic;
using I3 = qv::math3d::Matrix3<int>;
using V3 = qv::math3d::Vector3<float>;

struct Op {
  I3 r;
  V3 t;
  int theta;
};

Magnetic_Space_Group_Type group_of(const std::vector<Op>& ops) {
  Magnetic_Space_Group_Type g;
  g.Multiplicity = static_cast<int>(ops.size());
  for (const Op& o : ops) {
    g.Operators.push_back({o.r, o.t});
    const int d = qv::math3d::Determinant_3x3_Int(o.r);
    I3 m;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = o.theta * d * o.r(i, j);
    g.Magnetic_Operators.push_back({m, static_cast<float>(o.theta)});
    g.Operator_Text.emplace_back("op");
    g.Moment_Operator_Text.emplace_back("mom");
  }
  return g;
}

const I3 E = I3::identity();
const I3 Two_X = I3::from_rows({{1, 0, 0}, {0, -1, 0}, {0, 0, -1}});
const I3 Inv = I3::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}});

TEST(Moment_Constraints, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    V3 codes_in, moment_in;
    V3 codes_out, moment_out;
    int counter_out;
  };
  const V3 m0{1.0f, 2.0f, 3.0f};
  const I3 two_210 = I3::from_rows({{1, 0, 0}, {1, -1, 0}, {0, 0, -1}});  // x, x-y, -z
  // A matrix with M s = (7, 17, -29), so that the sum is (24, 24, -24).
  const I3 n_equal = I3::from_rows({{0, 1, 0}, {1, 0, 0}, {-1, -1, -1}});
  const std::vector<Case> cases{
      {"codes zero", {{E, {}, 1}, {Two_X, {}, 1}}, {0, 0, 0}, m0, {0, 0, 0}, m0, 0},
      {"trivial site", {{E, {}, 1}}, {1, 1, 1}, m0, {11, 21, 31}, m0, 3},
      {"two-fold along x", {{E, {}, 1}, {Two_X, {}, 1}}, {1, 1, 1}, m0, {11, 0, 0}, {1, 0, 0}, 3},
      {"primed two-fold along x", {{E, {}, 1}, {Two_X, {}, -1}}, {1, 1, 1}, m0, {0, 21, 31}, {0, 2, 3}, 3},
      // sum (34, 17, 0): component 3 zero, component 1 follows 2 with 2
      {"two-fold along [210]", {{E, {}, 1}, {two_210, {}, 1}}, {1, 1, 1}, m0, {22, 21, 0}, {4, 2, 0}, 3},
      // sum (17+7, 7+17, 5-29) = (24, 24, -24)
      {"N1 = N2 = -N3", {{E, {}, 1}, {n_equal, {}, 1}}, {1, 1, 1}, m0, {11, 11, -11}, {1, 1, -1}, 3},
      {"negative code stays negative", {{E, {}, 1}, {n_equal, {}, 1}}, {-11, 21, 31}, m0, {-11, 11, -11}, {1, 1, -1}, 0},
      {"inversion at the site", {{E, {}, 1}, {Inv, {}, 1}}, {11, 21, 31}, m0, {11, 21, 31}, m0, 0},
      {"primed inversion at the site", {{E, {}, 1}, {Inv, {}, -1}}, {11, 21, 31}, m0, {0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Magnetic_Space_Group_Type g = group_of(c.ops);
    V3 codes = c.codes_in, moment = c.moment_in;
    int counter = 0;
    Get_Moment_Constraints({0, 0, 0}, moment, g, counter, codes);
    EXPECT_EQ(codes, c.codes_out);
    EXPECT_EQ(moment, c.moment_out);
    EXPECT_EQ(counter, c.counter_out);
  }
}

TEST(Moment_Constraints, ListingAndGivenStabilizer) {
  const Magnetic_Space_Group_Type g = group_of({{E, {}, 1}, {Two_X, {0, 0.5f, 0}, 1}});
  // a given stabilizer of the identity alone: nothing constrained
  V3 codes{1, 1, 1}, moment{1, 2, 3};
  int counter = 10, order = 1;
  const int ops[] = {1};
  const V3 tr[] = {{0, 0, 0}};
  Get_Moment_Constraints({0, 0, 0}, moment, g, counter, codes, &order, ops, tr);
  EXPECT_EQ(codes, (V3{111, 121, 131}));
  // found here: the two-fold through (0, 1/4, 0); listed on a unit
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/constraints_listing.txt";
  const int unit = 31;
  qv::runtime::Open_Options opts;
  opts.status = qv::runtime::File_Status::Replace;
  ASSERT_EQ(qv::runtime::Open_Unit(unit, path, opts), qv::runtime::Io_Ok);
  codes = {1, 1, 1};
  moment = {1, 2, 3};
  counter = 0;
  Get_Moment_Constraints({0, 0.25f, 0}, moment, g, counter, codes, nullptr, {}, {}, unit);
  qv::runtime::Close_Unit(unit);
  EXPECT_EQ(codes, (V3{11, 0, 0}));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            " => Magnetic stabilizer without identity, order:  2\n"
            "     Operator  2:  op                                 mom    17.0    -7.0    -5.0\n"
            "     Codes on Moments     :    11.0000    0.0000    0.0000\n"
            "     Codes and multipliers: a 0 0   1.000  0.000  0.000\n"
            "     Moment_TOT vector    :      34.0000      0.0000      0.0000\n");
}

TEST(Orbits, SpecialPositionAndPointOneKept) {
  // P 2/m 1' style: E, 2y, -1, m_y, with the primed copies
  const I3 two_y = I3::from_rows({{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}});
  const I3 m_y = I3::from_rows({{1, 0, 0}, {0, -1, 0}, {0, 0, 1}});
  const Magnetic_Space_Group_Type g = group_of({{E, {}, 1}, {two_y, {}, -1}, {Inv, {}, 1}, {m_y, {}, -1}});
  int n = 0;
  std::vector<V3> pos, mom;
  std::vector<int> ops;
  // on the two-fold axis: 2y' repeats the point, -1 gives the second one
  Calc_Magnetic_Orbit({1.5f, 0.2f, 0.0f}, {1, 2, 3}, g, n, pos, mom, &ops);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(pos[0], (V3{1.5f, 0.2f, 0.0f}));  // as given, outside [0,1)
  EXPECT_NEAR(pos[1][0], 0.5f, 1e-6);
  EXPECT_NEAR(pos[1][1], 0.8f, 1e-6);
  EXPECT_EQ(ops, (std::vector<int>{1, 3}));
  EXPECT_EQ(mom[1], (V3{1, 2, 3}));  // the inversion leaves an axial vector
  // a general point: the primed two-fold along y reverses the moment after turning it
  Calc_Magnetic_Orbit({0.1f, 0.2f, 0.3f}, {1, 2, 3}, g, n, pos, mom, &ops);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(mom[1], (V3{1, -2, 3}));
  EXPECT_EQ(mom[3], (V3{1, -2, 3}));  // m_y' turns the moment as the two-fold does
  Calc_Magnetic_Position_Orbit({0.1f, 0.2f, 0.3f}, g, n, pos);
  EXPECT_EQ(n, 4);

  int order = 0;
  std::vector<int> sops;
  std::vector<V3> st;
  Find_Magnetic_Site_Stabilizer({0.1f, 0.2f, 0.3f}, g, order, sops, st);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(sops, (std::vector<int>{1}));
  // (1/2,1/2,1/2): m_y with (0,1,0), 2y with (1,0,1), -1 with (1,1,1),
  // ordered by translation first
  Find_Magnetic_Site_Stabilizer({0.5f, 0.5f, 0.5f}, g, order, sops, st);
  ASSERT_EQ(order, 4);
  EXPECT_EQ(sops, (std::vector<int>{1, 4, 2, 3}));
  EXPECT_EQ(st, (std::vector<V3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}}));
}

// Every Wyckoff site of 200 database groups: the constrained moment is fixed
// by every stabilizer matrix, and the refined parameters count the
// dimension of the fixed space (numpy's).
TEST(Moment_Constraints, DatabaseSitesAgainstTheFixedSpace) {
  ASSERT_TRUE(db_fixture::load_committed());
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/moment_sites.txt");
  ASSERT_TRUE(in);
  std::mt19937 rng(78);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  std::string line;
  int sites = 0;
  std::vector<std::string> other_count;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int g = 0, site = 0, dim = 0;
    V3 x{};
    s >> g >> site >> x[0] >> x[1] >> x[2] >> dim;
    Magnetic_Space_Group_Type group;
    Set_Magnetic_Group_From_Loaded_Database(std::to_string(g), "", group);
    ASSERT_FALSE(Magnetic_Error_State.flag);
    V3 moment{u(rng), u(rng), u(rng)}, codes{1, 1, 1};
    int counter = 0;
    Get_Moment_Constraints(x, moment, group, counter, codes);
    int order = 0;
    std::vector<int> ops;
    std::vector<V3> tr;
    Find_Magnetic_Site_Stabilizer(x, group, order, ops, tr);
    for (int k = 0; k < order; ++k) {
      const I3& m = group.Magnetic_Operators[static_cast<std::size_t>(ops[static_cast<std::size_t>(k)] - 1)].Rotation;
      for (int i = 1; i <= 3; ++i) {
        float v = 0;
        for (int j = 1; j <= 3; ++j) v += static_cast<float>(m(i, j)) * moment[static_cast<std::size_t>(j - 1)];
        EXPECT_NEAR(v, moment[static_cast<std::size_t>(i - 1)], 1e-5) << line;
      }
    }
    std::set<int> params;
    for (float c : codes)
      if (c != 0.0f) params.insert(static_cast<int>(std::fabs(c) / 10.0f));
    if (static_cast<int>(params.size()) != dim)
      other_count.push_back(line + " -> " + std::to_string(params.size()));
    ++sites;
  }
  EXPECT_EQ(sites, 1678);
  // Every site gets as many parameters as its fixed space has dimensions:
  // a sum with an accidental equality (the moments (m, -m, mz) give
  // (5, -5, 5) for (17, 7, 5)) takes the next test moment. The sites where
  // the counts differ go to the test output.
  std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/moment_sites_other_count.txt") << [&] {
    std::string s;
    for (const auto& l : other_count) s += l + "\n";
    return s;
  }();
  EXPECT_EQ(other_count.size(), 0u);
  Free_Magnetic_Database();
}

}  // namespace
