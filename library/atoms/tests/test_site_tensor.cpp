// Site-symmetry constraints of second-rank tensors: on one position of every
// Wyckoff orbit of the 530 tabulated settings, a constrained random tensor
// is invariant under cctbx's site-symmetry rotations and keeps as many
// independent codes as cctbx's adp_constraints; the named cases, the code
// hand-out, the listing and refused stabilizers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/atoms/site_tensor.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::atoms;

namespace {

// Reads Hermann-Mauguin symbols by default and Hall symbols when the mode is "HAL". The check is
// EXPECT, as ASSERT cannot be used in a function that returns a value, so a refused symbol is
// reported by name and the group is still returned.
symmetry::SpaceGroup_Type group(std::string_view symbol, std::string_view mode = "HMS") {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, mode);
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << symbol;
  return g;
}

// The in and out arguments of one Constrain_Site_Tensor call, kept together so that a test can
// look at each of them afterwards.
struct Result {
  Tensor6 value;
  Int6 codes;
  Tensor6 mult;
  int counter;
};

// Starts with codes 0, multipliers 1 and a counter of 0, so all six components ask for a code. The
// default values all differ, which makes a component copied from another one visible in the
// result. The order is 11, 22, 33, 12, 13, 23.
Result constrain(const symmetry::SpaceGroup_Type& g, const Vector3& site, Tensor6 value = {0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f}) {
  Result r{value, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, 0};
  Constrain_Site_Tensor(site, r.value, g, r.counter, r.codes, r.mult);
  return r;
}

std::string letters_of(const Result& r) {
  // The constraint as the letters name it: a component follows the first one
  // with its code (a zero code reads "0").
  std::string s;
  // The letter comes from the position of the first component sharing the code, not from the code
  // number. Codes {1, 1, 3, 1, 0, 0} read "aaca00": the fourth component finds its code at
  // position 0 and so becomes 'a'.
  for (int c = 0; c < 6; ++c) {
    if (r.codes[c] == 0) {
      s += '0';
      continue;
    }
    int leader = c;
    for (int d = 0; d < 6; ++d)
      if (r.codes[d] == r.codes[c]) {
        leader = d;
        break;
      }
    s += static_cast<char>('a' + leader);
  }
  return s;
}

}  // namespace

// The data file has two kinds of lines: "rot" with a number and nine matrix elements, and "Hall
// symbol | x y z | independent count | rotation numbers". Rotations are looked up while the file
// is still being read, so a rotation has to stand above the first site that quotes it.
TEST(SiteTensor, EveryWyckoffPositionAgreesWithCctbx) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/site_tensor_cases.txt");
  ASSERT_TRUE(in);
  std::map<int, std::array<int, 9>> rot;
  std::map<std::string, symmetry::SpaceGroup_Type> groups;
  // The fixed seed gives the same random sequence on each run, so a failing site can be
  // reproduced.
  std::mt19937 rng(20261219);
  std::uniform_real_distribution<float> u(-0.02f, 0.02f);
  std::string line;
  int n_sites = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("rot ", 0) == 0) {
      std::istringstream s(line.substr(4));
      int i = 0;
      s >> i;
      for (int& v : rot[i]) s >> v;
      continue;
    }
    // Each search starts three characters after the last hit, which is the length of the " | "
    // separator. The Hall symbol itself contains blanks, so the line cannot simply be split into
    // words.
    const auto b1 = line.find(" | "), b2 = line.find(" | ", b1 + 3), b3 = line.find(" | ", b2 + 3);
    const std::string hall = line.substr(0, b1);
    Vector3 x{};
    std::istringstream(line.substr(b1 + 3, b2 - b1 - 3)) >> x[0] >> x[1] >> x[2];
    const int n_independent = std::stoi(line.substr(b2 + 3, b3 - b2 - 3));
    std::vector<int> stab;
    std::istringstream rs(line.substr(b3 + 3));
    for (int i; rs >> i;) stab.push_back(i);
    auto it = groups.find(hall);
    // Sites that share a Hall symbol share one group, so its operators are built only once.
    if (it == groups.end()) it = groups.emplace(hall, group(hall, "HAL")).first;
    ++n_sites;

    // A random symmetric tensor, made positive definite.
    Tensor6 beta{0.02f + u(rng), 0.02f + u(rng), 0.02f + u(rng), 0.3f * u(rng), 0.3f * u(rng), 0.3f * u(rng)};
    const Result r = constrain(it->second, x, beta);
    // Components tied by symmetry share a code, so the distinct codes count the free parameters.
    // Code 0 marks a component without a parameter and is taken out.
    std::set<int> distinct(r.codes.begin(), r.codes.end());
    distinct.erase(0);
    EXPECT_EQ(static_cast<int>(distinct.size()), n_independent) << hall << " at " << x[0] << " " << x[1] << " " << x[2];
    // Six numbers are drawn from the counter even where symmetry then ties or zeroes components,
    // because all six came in with multiplier 1 and code 0.
    EXPECT_EQ(r.counter, 6);

    // Unpacks the six components into the full symmetric matrix: index 3 is 12, index 4 is 13 and
    // index 5 is 23.
    const double b[3][3] = {{r.value[0], r.value[3], r.value[4]}, {r.value[3], r.value[1], r.value[5]},
                            {r.value[4], r.value[5], r.value[2]}};
    for (int n : stab) {
      const auto& m = rot.at(n);
      double worst = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // Element ij of M B M^T, with M stored by rows. Invariance means that this product gives
          // B back for each rotation of the stabilizer.
          double v = 0;
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) v += m[3 * i + k] * b[k][l] * m[3 * j + l];
          worst = std::max(worst, std::fabs(v - b[i][j]));
        }
      EXPECT_LE(worst, 1e-5) << hall << " at " << x[0] << " " << x[1] << " " << x[2] << " rotation " << n;
    }
  }
  // Guards against a shortened or misread data file, with which the loop would pass after checking
  // few sites or none.
  EXPECT_EQ(n_sites, 3467);
}

TEST(SiteTensor, NamedCases) {
  // A multiplier is the ratio of a component to the one that leads its letter, and 0 where
  // symmetry removes the component. On the hexagonal axis "aaca00" with 0.5 in fourth place says
  // that 12 is half of 11.
  const struct { const char* group; Vector3 site; const char* letters; Tensor6 mult; } cases[] = {
      {"F m -3 m", {0, 0, 0}, "aaa000", {1, 1, 1, 0, 0, 0}},
      {"P 6/m m m", {0, 0, 0.3f}, "aaca00", {1, 1, 1, 0.5f, 0, 0}},
      {"P 1 2/m 1", {0, 0.3f, 0.5f}, "abc0e0", {1, 1, 1, 0, 1, 0}},   // the two-fold along b
      {"P 1", {0.1f, 0.2f, 0.3f}, "abcdef", {1, 1, 1, 1, 1, 1}},
      {"P 4/m m m", {0, 0, 0}, "aac000", {1, 1, 1, 0, 0, 0}},
      {"R -3 m", {0, 0, 0.3f}, "aaca00", {1, 1, 1, 0.5f, 0, 0}},
      {"P m m m", {0.5f, 0, 0}, "abc000", {1, 1, 1, 0, 0, 0}},
      {"P 2/m 1 1", {0.3f, 0, 0}, "abc00f", {1, 1, 1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const Result r = constrain(group(c.group), c.site);
    EXPECT_EQ(letters_of(r), c.letters) << c.group;
    EXPECT_EQ(r.mult, c.mult) << c.group;
  }
  // m-3m: U22 and U33 take U11's value and code, the rest is 0.
  const Result cubic = constrain(group("F m -3 m"), {0, 0, 0});
  EXPECT_EQ(cubic.value, (Tensor6{0.011f, 0.011f, 0.011f, 0, 0, 0}));
  EXPECT_EQ(cubic.codes, (Int6{1, 1, 1, 0, 0, 0}));
  // The six-fold: U12 = U11 / 2 with U11's code.
  const Result hex = constrain(group("P 6/m m m"), {0, 0, 0.3f});
  EXPECT_EQ(hex.value, (Tensor6{0.011f, 0.011f, 0.013f, 0.0055f, 0, 0}));
  // The third component keeps code 3 although code 2 has gone: codes left over after the
  // constraint are not renumbered.
  EXPECT_EQ(hex.codes, (Int6{1, 1, 3, 1, 0, 0}));
}

// A three-fold along a body diagonal: equal diagonal values and off-diagonal
// values equal up to sign (aaaddd).
TEST(SiteTensor, EqualDiagonalWithSignedOffDiagonal) {
  const Result r = constrain(group("R -3 m:R"), {0.2f, 0.2f, 0.2f});
  EXPECT_EQ(letters_of(r), "aaaddd");
  EXPECT_EQ(r.mult, (Tensor6{1, 1, 1, 1, 1, 1}));
  // The three-fold along [1,-1,1] of P 2 3 (site x,-x,x): U13 = -U12, U23 = U12.
  const Result s = constrain(group("P 2 3"), {0.2f, -0.2f, 0.2f});
  EXPECT_EQ(s.mult, (Tensor6{1, 1, 1, 1, -1, 1}));
  // The sign shows in both the value and the multiplier, while the code stays shared, so a single
  // parameter drives the two components in opposite directions.
  EXPECT_FLOAT_EQ(s.value[4], -s.value[3]);
  EXPECT_EQ(s.codes[4], s.codes[3]);
}

TEST(SiteTensor, CodesHandedOutOnlyToRefinedComponentsWithout) {
  const auto g = group("P 1");
  Tensor6 value{1, 2, 3, 4, 5, 6};
  Int6 codes{5, 0, 0, 7, 0, 0};
  Tensor6 mult{1, 1, 1, 1, 1, 1};
  // The counter holds the highest code in use. The four components with code 0 take 8, 9, 10 and
  // 11 in component order, and the existing 5 and 7 stay as they are. P 1 ties nothing, so the
  // values do not move.
  int counter = 7;
  Constrain_Site_Tensor({0.1f, 0.2f, 0.3f}, value, g, counter, codes, mult);
  EXPECT_EQ(counter, 11);
  EXPECT_EQ(codes, (Int6{5, 8, 9, 7, 10, 11}));
  EXPECT_EQ(value, (Tensor6{1, 2, 3, 4, 5, 6}));
  // A component not refined (multiplier 0) gets no code.
  Int6 c2{0, 0, 0, 0, 0, 0};
  Tensor6 m2{1, 0, 1, 0, 0, 1};
  counter = 0;
  Constrain_Site_Tensor({0.1f, 0.2f, 0.3f}, value, g, counter, c2, m2);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(c2, (Int6{1, 0, 2, 0, 0, 3}));
}

TEST(SiteTensor, GivenStabilizer) {
  const auto g = group("P 4/m m m");
  const Vector3 general{0.1f, 0.2f, 0.3f};
  // The operators given override the site: the four-fold axis along c.
  std::vector<int> ops{1};
  for (const char* text : {"-y,x,z", "-x,-y,z", "y,-x,z"})
    for (int i = 1; i <= g.Multiplicity; ++i)
      if (g.Op_Texts[static_cast<std::size_t>(i - 1)].trimmed() == text) ops.push_back(i);
  // Stops the test if a text was not found, as the call below passes a count of 4 that the list
  // has to cover.
  ASSERT_EQ(ops.size(), 4u);
  Result r{{0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f}, {}, {1, 1, 1, 1, 1, 1}, 0};
  Constrain_Site_Tensor(general, r.value, g, r.counter, r.codes, r.mult, 4, std::span<const int>(ops));
  // The site alone would give "abcdef", so this result can only come from the operators handed in.
  EXPECT_EQ(letters_of(r), "aac000");
  // The count alone: the stabilizer comes from the site (general: abcdef).
  Result s{{0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f}, {}, {1, 1, 1, 1, 1, 1}, 0};
  Constrain_Site_Tensor(general, s.value, g, s.counter, s.codes, s.mult, 2);
  EXPECT_EQ(letters_of(s), "abcdef");
}

TEST(SiteTensor, RefusedStabilizersChangeNothing) {
  const auto g = group("P 4/m m m");
  // The list of 60 is longer than the count of 49, so that case is refused for the limit and not
  // for a short list. Number 17 lies just past the 16 operators of the group and 0 just below the
  // first.
  const std::vector<int> many(60, 1), bad{1, 17}, zero{1, 0};
  const struct { int n; const std::vector<int>* ops; const char* message; } cases[] = {
      {49, &many, "Constrain_Site_Tensor: 49 stabilizer operators: at most 48"},
      {-1, &many, "Constrain_Site_Tensor: -1 stabilizer operators: at most 48"},
      {3, &bad, "Constrain_Site_Tensor: 3 stabilizer operators but 2 numbers given"},
      {2, &bad, "Constrain_Site_Tensor: stabilizer operator 17 is not in 1..16"},
      {2, &zero, "Constrain_Site_Tensor: stabilizer operator 0 is not in 1..16"},
  };
  for (const auto& c : cases) {
    // The error state is shared by all calls, so it is cleared before each case to keep an earlier
    // refusal from passing for this one.
    Reset_Atoms_Error();
    Tensor6 value{1, 2, 3, 4, 5, 6}, mult{1, 1, 1, 1, 1, 1};
    Int6 codes{0, 0, 0, 0, 0, 0};
    int counter = 3;
    // At the origin of this group an accepted call would tie 22 to 11 and zero the last three
    // components. Unchanged arguments therefore show that the refusal comes before any writing.
    Constrain_Site_Tensor({0, 0, 0}, value, g, counter, codes, mult, c.n, std::span<const int>(*c.ops));
    EXPECT_TRUE(Atoms_Error_State.flag) << c.message;
    EXPECT_EQ(Atoms_Error_State.message.trimmed(), c.message);
    EXPECT_EQ(value, (Tensor6{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(codes, (Int6{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mult, (Tensor6{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(counter, 3);
  }
  // Leaves no error behind for tests that run later in the same process.
  Reset_Atoms_Error();
}

TEST(SiteTensor, Listing) {
  constexpr int unit = 73;
  Tensor6 value{0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f}, mult{1, 1, 1, 1, 1, 1};
  Int6 codes{0, 0, 0, 0, 0, 0};
  int counter = 0;
  const std::string out = runtime_test::Unit_Output(unit, [&] {
    // Both stabilizer arguments are left out, so the operators come from the site, and the last
    // argument is the unit that receives the listing.
    Constrain_Site_Tensor({0, 0, 0.3f}, value, group("P 6/m m m"), counter, codes, mult, std::nullopt, std::nullopt,
                          unit);
  });
  // Tensor_TOT over the 12 operators of 6mm on the axis (hexagonal axes):
  // T11 = T22 = 2 T12, T33 = 12 x 11.
  EXPECT_EQ(out,
            "     Codes on TensVal       :      1    1    3    1    0    0\n"
            "     Codes and multipliers:  a a c a 0 0   1.000  1.000  1.000  0.500  0.000  0.000\n"
            "     Tensor_TOT matrix:  \n"
            "                          184.0000     92.0000      0.0000\n"
            "                           92.0000    184.0000      0.0000\n"
            "                            0.0000      0.0000    132.0000\n");
}
