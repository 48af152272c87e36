// Orbits, stabilizers and multiplicities: every Wyckoff position of the 530
// settings, at a general value of its parameters, against the cctbx
// multiplicities; the caller's tolerance and Z lattices after another group
// is built; the worked edge cases and the name look-ups.
#include "library/spacegroups/orbits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "group_checks.h"
#include "symbol_reference.h"

using namespace qv;

namespace qv::symmetry {
namespace {

// The representative at x = 0.1371, y = 0.2629, z = 0.3817, in [0, 1).
Point point_of(const std::string& xyz) {
  std::string text;  // cctbx writes "x,2*x,1/4"
  for (char c : xyz)
    if (c != '*') text += c;
  const auto a = sg_test::read_affine(text);
  EXPECT_TRUE(a.has_value()) << xyz;
  const double p[3] = {0.1371, 0.2629, 0.3817};
  Point out{};
  for (int i = 0; i < 3; ++i) {
    double v = static_cast<double>(a->num[static_cast<std::size_t>(i)]) / a->den[static_cast<std::size_t>(i)];
    for (int j = 0; j < 3; ++j) v += a->m[static_cast<std::size_t>(3 * i + j)] * p[j];
    out[static_cast<std::size_t>(i)] = static_cast<float>(v - std::floor(v));
  }
  return out;
}

TEST(Orbits, EveryWyckoffPositionOfEverySetting) {
  const auto& settings = sg_test::reference_settings();
  const auto& symbols = sg_test::symbol_reference();
  ASSERT_EQ(settings.size(), symbols.size());
  math::Set_Math_Tolerance(1.0e-4f);
  int n_positions = 0, n_faults = 0;
  std::vector<Point> orbit, translations;
  std::vector<int> pointers;
  for (std::size_t s = 0; s < settings.size(); ++s) {
    const SpaceGroup_Type g = sg_test::from_hall(settings[s].hall);
    const int order = settings[s].order;
    for (const auto& w : symbols[s].wyckoff) {
      const Point x = point_of(w.xyz);
      const int m = w.multiplicity;
      int count = Count_Position_Multiplicity(x, g);
      const float occupancy = Position_Occupancy_Factor(x, g);
      int stabilizer = 0, orbit_size = 0;
      Find_Site_Stabilizer(x, g, stabilizer, pointers, translations);
      Build_Orbit(x, g, orbit_size, orbit, nullptr, {.lattice = true});
      // Mended fault: the search looked one cell around the site, so the
      // site moved by whole cells lost the operators whose images land
      // farther away. Each operator found, with its translation, maps the
      // moved site onto itself.
      const Point far{x[0] + 2.0f, x[1] - 3.0f, x[2] + 1.0f};
      int far_order = 0;
      std::vector<int> far_pointers;
      std::vector<Point> far_translations;
      Find_Site_Stabilizer(far, g, far_order, far_pointers, far_translations);
      bool far_fixed = far_order == stabilizer;
      for (int k = 0; k < far_order && far_fixed; ++k) {
        const Point y = Apply_SymOp_To_Point(g.Ops[static_cast<std::size_t>(far_pointers[static_cast<std::size_t>(k)] - 1)], far);
        for (int c = 0; c < 3; ++c)
          far_fixed = far_fixed && std::fabs(y[static_cast<std::size_t>(c)] +
                                             far_translations[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] -
                                             far[static_cast<std::size_t>(c)]) < 1e-4f;
      }
      if (!far_fixed && ++n_faults <= 20)
        ADD_FAILURE() << settings[s].hall << " " << w.letter << " " << w.xyz << ": stabilizer " << far_order
                      << " of the site moved by (2, -3, 1), " << stabilizer << " in the cell";
      ++n_positions;
      if ((count != m || occupancy != static_cast<float>(m) / static_cast<float>(order) ||
           stabilizer != order / m || orbit_size != m / settings[s].n_ltr) &&
          ++n_faults <= 20)
        ADD_FAILURE() << settings[s].hall << " " << w.letter << " " << w.xyz << ": multiplicity " << count << " ("
                      << m << "), occupancy " << occupancy << ", stabilizer " << stabilizer << " ("
                      << order / m << "), orbit " << orbit_size;
    }
  }
  EXPECT_EQ(n_faults, 0);
  EXPECT_EQ(n_positions, 3467);
  // The caller's tolerance survives the counts.
  EXPECT_EQ(math::Math_Tolerance, 1.0e-4f);
  math::Reset_Math_Tolerance();
}

TEST(Orbits, ZLatticeKeepsItsOwnCentring) {
  // P -1 with the extra centring (1/2, 0, 0): a Z lattice of two points.
  SpaceGroup_Type z;
  const std::vector<runtime::Fixed_Text<20>> gens = {"x+1/2,y,z", "-x,-y,-z"};
  Set_SpaceGroup("", z, text::Const_Text_Array(gens), 2, "GEN");
  ASSERT_FALSE(Symmetry_Error_State.flag) << Symmetry_Error_State.message.trimmed();
  ASSERT_EQ(z.Bravais_Letter.view(), "Z");
  ASSERT_EQ(z.Multiplicity, 4);
  const Point x{0.25f, 0.0f, 0.5f};   // -x is x - 1/2: two positions per cell
  const Point gp{0.11f, 0.1f, 0.2f};  // general: four
  auto counts = [&] {
    int orbit_size = 0;
    std::vector<Point> orbit;
    Build_Orbit(x, z, orbit_size, orbit, nullptr, {.lattice = true});
    return std::array<int, 3>{Count_Position_Multiplicity(x, z), Count_Position_Multiplicity(gp, z), orbit_size};
  };
  const auto before = counts();
  EXPECT_EQ(before, (std::array<int, 3>{2, 4, 1}));
  SpaceGroup_Type other;
  Set_SpaceGroup("P 1", other);  // another lattice becomes the current one
  EXPECT_EQ(counts(), before);
}

TEST(Orbits, WorkedCases) {
  const SpaceGroup_Type p1 = sg_test::from_hall("P 1");
  const SpaceGroup_Type p1bar = sg_test::from_hall("-P 1");
  const SpaceGroup_Type c2m = sg_test::from_hall("-C 2y");
  EXPECT_EQ(Count_Position_Multiplicity({0.1f, 0.2f, 0.3f}, p1), 1);
  EXPECT_EQ(Position_Occupancy_Factor({0.1f, 0.2f, 0.3f}, p1), 1.0f);
  EXPECT_EQ(Count_Position_Multiplicity({0.1f, 0.2f, 0.3f}, c2m), c2m.Multiplicity);
  EXPECT_EQ(Count_Position_Multiplicity({0, 0, 0}, c2m), 2);
  EXPECT_EQ(Position_Occupancy_Factor({0, 0, 0}, c2m), 0.25f);
  // Within 0.001 of the centre counts as on it; the orbit, at the default
  // tolerance, sees two positions.
  EXPECT_EQ(Count_Position_Multiplicity({0.0002f, 0, 0}, p1bar), 1);
  int m = 0;
  std::vector<Point> orbit;
  std::vector<int> pointers;
  Build_Orbit({0.0002f, 0, 0}, p1bar, m, orbit);
  EXPECT_EQ(m, 2);
  Build_Orbit({1.2f, 0, 0}, p1bar, m, orbit, &pointers);
  ASSERT_EQ(m, 2);
  EXPECT_FLOAT_EQ(orbit[0][0], 1.2f);
  EXPECT_NEAR(orbit[1][0], 0.8f, 1e-6f);
  EXPECT_EQ(pointers, (std::vector<int>{1, 2}));
  Build_Orbit({1.2f, 0, 0}, p1bar, m, orbit, nullptr, {.shift = true});
  EXPECT_NEAR(orbit[0][0], 0.2f, 1e-6f);
  EXPECT_NEAR(orbit[1][0], -0.2f, 1e-6f);
  Build_Orbit({1.2f, 0, 0}, p1bar, m, orbit, nullptr, {.no_reduction = true});
  EXPECT_NEAR(orbit[1][0], -1.2f, 1e-6f);
  // A C-centred orbit lists its centred copies only with the lattice left
  // out.
  Build_Orbit({0.1f, 0.2f, 0.3f}, c2m, m, orbit);
  EXPECT_EQ(m, 8);
  Build_Orbit({0.1f, 0.2f, 0.3f}, c2m, m, orbit, nullptr, {.lattice = true});
  EXPECT_EQ(m, 4);

  int order = 0;
  std::vector<Point> t;
  Find_Site_Stabilizer({0, 0, 0}, p1bar, order, pointers, t);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(pointers, (std::vector<int>{1, 2}));
  EXPECT_EQ(t[1], (Point{0, 0, 0}));
  Find_Site_Stabilizer({0.5f, 0.5f, 0.5f}, p1bar, order, pointers, t);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(t[1], (Point{1, 1, 1}));
  Find_Site_Stabilizer({2.5f, -1.0f, 0.0f}, p1bar, order, pointers, t);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(t[1], (Point{5, -2, 0}));

  // Sub-orbits: the identity alone leaves every position its own; the
  // whole group gathers them in one.
  std::vector<int> marks;
  const SpaceGroup_Type p2m = sg_test::from_hall("-P 2y");
  const int identity[] = {1, 0, 3};
  Build_Split_Orbit({0.1f, 0.2f, 0.3f}, p2m, identity, m, orbit, marks);
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 3, 4}));
  const int all[] = {1, 2, 3, 4};
  Build_Split_Orbit({0.1f, 0.2f, 0.3f}, p2m, all, m, orbit, marks);
  EXPECT_EQ(marks, (std::vector<int>{1, 1, 1, 1}));
  const int two_fold[] = {1, 2};
  Build_Split_Orbit({0.1f, 0.2f, 0.3f}, p2m, two_fold, m, orbit, marks);
  EXPECT_EQ(marks, (std::vector<int>{1, 1, 2, 2}));
  const int beyond[] = {1, 9};
  Build_Split_Orbit({0.1f, 0.2f, 0.3f}, p2m, beyond, m, orbit, marks);
  EXPECT_TRUE(Symmetry_Error_State.flag);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " Operator 9 of the subgroup list is not an operator of the group");

  // An empty group: no division by zero.
  SpaceGroup_Type empty;
  EXPECT_EQ(Position_Occupancy_Factor({0, 0, 0}, empty), 0.0f);
  EXPECT_EQ(Symmetry_Error_State.message.trimmed(), " The group has no operators");
}

// The search keeps, per thread, the first rows of the last group's
// operators; a group whose operators change in place (same count) is
// searched with its new ones.
TEST(Orbits, AStabilizerOfAGroupChangedInPlace) {
  SpaceGroup_Type g = sg_test::from_hall("P 2y");  // -x,y,-z
  int order = 0;
  std::vector<int> pointers;
  std::vector<Point> t;
  Find_Site_Stabilizer({0.1f, 0, 0.3f}, g, order, pointers, t);
  EXPECT_EQ(order, 1);
  Find_Site_Stabilizer({0, 0.2f, 0}, g, order, pointers, t);
  EXPECT_EQ(order, 2);
  g = sg_test::from_hall("P -2y");  // x,-y,z
  ASSERT_EQ(g.Multiplicity, 2);
  Find_Site_Stabilizer({0.1f, 0, 0.3f}, g, order, pointers, t);
  EXPECT_EQ(order, 2);
  Find_Site_Stabilizer({0, 0.2f, 0}, g, order, pointers, t);
  EXPECT_EQ(order, 1);
  g.Ops[1].Translation[0] = 0.5f;  // x+1/2,-y,z: no point fixed
  Find_Site_Stabilizer({0.1f, 0, 0.3f}, g, order, pointers, t);
  EXPECT_EQ(order, 1);
}

// The stabilizer against the operator test taken one operator at a time
// (each image component summed in single precision, x - y in double, the
// nearest whole vector, the summed deviation within 0.0004), with the
// operators found ordered by translation: for sites of groups of 16 to 192
// operators, each coordinate moved by amounts either side of the bound,
// given in other cells near and far, and not finite.
TEST(Orbits, TheStabilizerIsTheOperatorTestOneOperatorAtATime) {
  struct Hit {
    std::array<long, 3> t;
    int m;
  };
  auto reference = [](const Point& x, const SpaceGroup_Type& g) {
    std::vector<Hit> hits;
    for (int m = 2; m <= g.Multiplicity; ++m) {
      const auto& op = g.Ops[static_cast<std::size_t>(m - 1)];
      Hit h{{}, m};
      float dev = 0.0f;
      bool fixed = true;
      for (int c = 0; c < 3 && fixed; ++c) {
        float y = 0.0f;
        for (int j = 1; j <= 3; ++j) y += static_cast<float>(op.Rotation(c + 1, j)) * x[static_cast<std::size_t>(j - 1)];
        y += op.Translation[static_cast<std::size_t>(c)];
        const double d = static_cast<double>(x[static_cast<std::size_t>(c)]) - y;
        if (!(std::fabs(d) < 1.0e6)) fixed = false;
        const double t = std::nearbyint(d);
        h.t[static_cast<std::size_t>(c)] = fixed ? static_cast<long>(t) : 0;
        dev += std::fabs(static_cast<float>(d - t));
        if (!(dev <= 0.0004f)) fixed = false;
      }
      if (fixed) hits.push_back(h);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
    return hits;
  };
  const float nan = std::nanf(""), inf = INFINITY;
  const std::vector<Point> sites = {{0, 0, 0},       {0.5f, 0.5f, 0},     {0.5f, 0, 0.5f},  {0.25f, 0.25f, 0.25f},
                                    {0.19f, 0.19f, 0.31f}, {0, 0, 0.29f}, {0.11f, 0.23f, 0.37f}, {1.0f / 3, 2.0f / 3, 0.25f}};
  const float moves[] = {0, 1.0e-4f, -1.3e-4f, 1.9e-4f, -3.9e-4f, 4.1e-4f, 1.0e-3f, 2.0f, -70.0f, 1.0e5f, 3.0e6f};
  int checked = 0;
  for (const char* hall : {"-P 4 2", "-F 4 2 3", "-P 6 2c", "-R 3 2\"", "-I 4bd 2", "P 1"}) {
    const SpaceGroup_Type g = sg_test::from_hall(hall);
    ASSERT_GT(g.Multiplicity, 0) << hall;
    for (const Point& site : sites)
      for (int axis = 0; axis < 4; ++axis)
        for (float d : moves) {
          Point x = site;
          for (int c = 0; c < 3; ++c)
            if (axis == 3 || axis == c) x[static_cast<std::size_t>(c)] += d;
          int order = 0;
          std::vector<int> pointers;
          std::vector<Point> t;
          Find_Site_Stabilizer(x, g, order, pointers, t);
          const std::vector<Hit> want = reference(x, g);
          ASSERT_EQ(order, static_cast<int>(want.size()) + 1) << hall << " " << x[0] << " " << x[1] << " " << x[2];
          for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(pointers[k + 1], want[k].m) << hall;
            for (int c = 0; c < 3; ++c)
              EXPECT_EQ(t[k + 1][static_cast<std::size_t>(c)], static_cast<float>(want[k].t[static_cast<std::size_t>(c)]))
                  << hall;
          }
          checked += order > 1;
        }
    // Far out, where x - y rounded to single precision would move each
    // deviation: (3000.25, 0.24985, 0) is fixed by y,x,-z within 0.0003,
    // which rounded differences would put at 0.00049.
    if (g.Multiplicity == 16) {
      int order = 0;
      std::vector<int> pointers;
      std::vector<Point> t;
      const Point x{3000.25f, 0.24985f, 0.0f};
      Find_Site_Stabilizer(x, g, order, pointers, t);
      EXPECT_EQ(order, static_cast<int>(reference(x, g).size()) + 1);
      EXPECT_GT(order, 1);
    }
    for (const Point& x : {Point{nan, 0, 0}, Point{0, inf, 0}, Point{-inf, 0.5f, 0.5f}}) {
      int order = 0;
      std::vector<int> pointers;
      std::vector<Point> t;
      Find_Site_Stabilizer(x, g, order, pointers, t);
      EXPECT_EQ(order, 1) << hall;
    }
  }
  EXPECT_GT(checked, 100);  // the table reaches sites that something fixes
}

TEST(Orbits, SymbolicOrbits) {
  const SpaceGroup_Type p21m = sg_test::from_hall("-P 2yb");
  int count = 0;
  std::vector<Position_Text> list;
  Expand_Symbolic_Orbit(p21m, " x,1/4,z", count, list);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].trimmed(), "x,1/4,z");
  EXPECT_EQ(list[1].trimmed(), "-x,3/4,-z");
  // In F m -3 m the 8c position 1/4,1/4,1/4 has two positions per
  // primitive cell.
  const SpaceGroup_Type fm3m = sg_test::from_hall("-F 4 2 3");
  Expand_Symbolic_Orbit(fm3m, "1/4,1/4,1/4", count, list);
  EXPECT_EQ(count, 2);
  Expand_Symbolic_Orbit(p21m, "   ", count, list);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(list.empty());
}

TEST(Orbits, NameLookUps) {
  const struct {
    const char* symbol;
    int laue, pg;
  } cases[] = {
      {" 4/mmm", 5, 18}, {"m3m", 14, 39}, {"m3", 13, 36},   {"M-3M", 0, 0}, {"-3m", 0, 23},
      {"-3m1", 9, 0},    {"-1", 1, 2},    {"6/mmm ", 12, 34}, {"", 0, 0},   {"-3 R", 6, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find_Laue_Class_Number(c.symbol), c.laue) << c.symbol;
    EXPECT_EQ(Find_Point_Group_Number(c.symbol), c.pg) << c.symbol;
  }
}

}  // namespace
}  // namespace symmetry
