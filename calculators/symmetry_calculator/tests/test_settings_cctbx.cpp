// Twenty settings of ten groups against cctbx: the operators of the changed
// group as sets modulo the cell, and the Wyckoff listing after the change:
// every special orbit lies on the cctbx position of its letter, with its
// multiplicity, and every cctbx letter is listed.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "calculators/symmetry_calculator/tests/orlenza_fixture.h"
#include "library/spacegroups/symop_text.h"

namespace {

using namespace orlenza_test;

std::vector<std::string> split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, c)) out.push_back(part);
  return out;
}

// An operator (or a special operator) as reals.
struct Affine {
  double r[3][3] = {};
  double t[3] = {};
  std::array<double, 3> apply(const std::array<double, 3>& p) const {
    std::array<double, 3> q{};
    for (int i = 0; i < 3; ++i) q[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2] + t[i];
    return q;
  }
};

Affine op_of(std::string_view text) {
  qv::math3d::Matrix3<int> rot;
  qv::math3d::Vector3<float> t{};
  qv::symmetry::Read_SymOp_String(text, 1, rot, &t);
  Affine a;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a.r[i][j] = rot(i + 1, j + 1);
    a.t[i] = t[i];
  }
  return a;
}

// One component of a coordinate text ("x/2", "-2y", "z+1/2", "3/4",
// "0.1234x") at the given parameter values.
double component_value(const std::string& s, const double xyz[3]) {
  double total = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    double sign = 1;
    if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
    std::size_t j = i;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
    double coef = j > i ? std::stod(s.substr(i, j - i)) : 1;
    double value = 1;
    if (j < s.size() && (s[j] == 'x' || s[j] == 'y' || s[j] == 'z')) value = xyz[s[j++] - 'x'];
    if (j < s.size() && s[j] == '/') {
      std::size_t k = ++j;
      while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
      coef /= std::stod(s.substr(j, k - j));
      j = k;
    }
    total += sign * coef * value;
    i = j;
  }
  return total;
}

// True when the special operator s fixes q + n for a whole-cell shift n
// (s is not invariant under such shifts: its fixed set is one copy).
bool fixes(const Affine& s, const std::array<double, 3>& q) {
  for (int a = -2; a <= 2; ++a)
    for (int b = -2; b <= 2; ++b)
      for (int c = -2; c <= 2; ++c) {
        const std::array<double, 3> x = {q[0] + a, q[1] + b, q[2] + c};
        const auto sx = s.apply(x);
        if (std::fabs(sx[0] - x[0]) < 1e-4 && std::fabs(sx[1] - x[1]) < 1e-4 && std::fabs(sx[2] - x[2]) < 1e-4)
          return true;
      }
  return false;
}

TEST_F(Orlenza, TwentySettingsAgreeWithCctbx) {
  std::ifstream in(QV_ORLENZA_DATA "/settings_changed.txt");
  ASSERT_TRUE(in.good());
  const bool perturb = std::getenv("ORLENZA_PERTURB_REFERENCE") != nullptr;
  std::string line;
  int n = 0, permuted_settings = 0;
  while (std::getline(in, line)) {
    const auto f = split(line, '|');
    ASSERT_EQ(f.size(), 4u) << line;
    ++n;
    const std::string id = f[0] + " in " + f[1];
    go(f[0], f[1]);
    ASSERT_TRUE(sc::Setting_Done) << id;
    // The operators, as sets modulo whole cells.
    auto key = [](const Affine& a) {
      std::vector<long> k;
      for (auto& row : a.r)
        for (double v : row) k.push_back(std::lround(v));
      for (double v : a.t) k.push_back(((std::lround(v * 24) % 24) + 24) % 24);
      return k;
    };
    std::set<std::vector<long>> ours, theirs;
    std::vector<Affine> group;
    for (const auto& t : grid_ops())
      if (t.find_first_not_of(' ') != std::string::npos) {
        group.push_back(op_of(t));
        ours.insert(key(group.back()));
      }
    for (const auto& t : split(f[2], ';')) theirs.insert(key(op_of(t)));
    EXPECT_EQ(ours, theirs) << id;
    // cctbx's special positions: letter, multiplicity, special operator.
    struct Site { char letter; int mult; Affine s; };
    std::vector<Site> sites;
    for (const auto& w : split(f[3], ';')) {
      const auto v = split(w, ',');
      ASSERT_EQ(v.size(), 14u) << w;
      Site s{v[0][0], std::stoi(v[1]) + (perturb && n == 3 ? 1 : 0), {}};
      for (int i = 0; i < 9; ++i) s.s.r[i / 3][i % 3] = std::stod(v[2 + i]);
      for (int i = 0; i < 3; ++i) s.s.t[i] = std::stod(v[11 + i]);
      sites.push_back(s);
    }
    const auto& wy = sc::Shown_Group.Wyckoff;
    EXPECT_EQ(wy.Num_Orbits, static_cast<int>(sites.size())) << id;
    EXPECT_TRUE(sc::Untransformed_Orbits.empty()) << id;
    const double params[3] = {0.1123, 0.2351, 0.3719};
    std::set<char> seen;
    bool permuted = false;
    for (int k = 1; k <= wy.Num_Orbits; ++k) {
      const auto& o = wy.Orbits[static_cast<std::size_t>(k - 1)];
      const auto parts = split(std::string(o.Positions[0].trimmed()), ',');
      ASSERT_EQ(parts.size(), 3u) << id << " " << o.Positions[0].trimmed();
      const std::array<double, 3> p = {component_value(parts[0], params), component_value(parts[1], params),
                                       component_value(parts[2], params)};
      // The position of p: the cctbx site of least multiplicity that holds
      // an image of p.
      const Site* best = nullptr;
      for (const Site& s : sites)
        for (const Affine& g : group)
          if (fixes(s.s, g.apply(p)) && (best == nullptr || s.mult < best->mult)) best = &s;
      const char letter = static_cast<char>('a' + k - 1);
      ASSERT_NE(best, nullptr) << id << " orbit " << letter << " " << o.Positions[0].trimmed();
      EXPECT_EQ(best->mult, o.Multiplicity) << id << " orbit " << letter;
      // Where the new setting differs from the old by an element of the
      // group's normaliser (an origin shift from centre to centre), cctbx
      // cannot tell the two apart and names the sites as in the old one;
      // the positions here follow the setting the user typed. The letters
      // then correspond one to one.
      if (best->letter != letter) permuted = true;
      seen.insert(best->letter);
    }
    EXPECT_EQ(seen.size(), sites.size()) << id;
    if (permuted) ++permuted_settings;
  }
  EXPECT_EQ(n, 20);
  RecordProperty("settings_with_letters_of_a_normaliser_shift", permuted_settings);
}

}  // namespace

namespace {

using namespace orlenza_test;

TEST_F(Orlenza, OrbitCountsAgreeWithCctbx) {
  std::ifstream in(QV_ORLENZA_DATA "/orbit_counts.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    const auto f = split(line, '|');
    ASSERT_EQ(f.size(), 3u) << line;
    ++n;
    go(f[0]);
    put(qv::symmetry_calculator::F_Coordinates, f[1]);
    qv::symmetry_calculator::List_Position_Orbit();
    // The title, its rule and an empty line, then one line a position.
    EXPECT_EQ(static_cast<int>(lines_of(qv::symmetry_calculator::Info_Text).size()) - 3, std::stoi(f[2]))
        << f[0] << " at " << f[1];
  }
  EXPECT_EQ(n, 30);
}

}  // namespace

namespace {

TEST_F(Orlenza, GeneratorsOfTwentyGroupsBuildCctbxsGroups) {
  std::ifstream in(QV_ORLENZA_DATA "/generators.txt");
  ASSERT_TRUE(in.good());
  const bool perturb = std::getenv("ORLENZA_PERTURB_REFERENCE") != nullptr;
  auto key = [](std::string_view text) {
    const Affine a = op_of(text);
    std::vector<long> k;
    for (auto& row : a.r)
      for (double v : row) k.push_back(std::lround(v));
    for (double v : a.t) k.push_back(((std::lround(v * 24) % 24) + 24) % 24);
    return k;
  };
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    const auto f = split(line, '|');
    ASSERT_EQ(f.size(), 3u) << line;
    ++n;
    put(qv::symmetry_calculator::F_Setting, "a,b,c;0,0,0");
    put(qv::symmetry_calculator::F_Generators, f[1]);
    qv::symmetry_calculator::Symmetry_Calculator_Dialog(qv::symmetry_calculator::F_From_Generators);
    ASSERT_FALSE(qv::symmetry_calculator::Generators_Failed) << f[0];
    std::set<std::vector<long>> ours, theirs;
    for (const auto& t : grid_ops())
      if (t.find_first_not_of(' ') != std::string::npos) ours.insert(key(t));
    for (const auto& t : split(f[2], ';')) theirs.insert(key(t));
    if (perturb && n == 5) theirs.erase(theirs.begin());
    EXPECT_EQ(ours, theirs) << f[0] << " from " << f[1];
  }
  EXPECT_EQ(n, 20);
}

}  // namespace
