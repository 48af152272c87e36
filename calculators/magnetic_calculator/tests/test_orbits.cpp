// Orbit of an Atom against the ISO-MAG decode: thirty sites in ten groups
// of every type. The positions are numpy's images under the decode's
// operators (data/gen_orbit_references.py); the moments are checked with
// the decode's operators as listed in data/magnetic_operators.txt: the
// constrained moment is invariant under the site's stabilizer, and the
// moment at each image is theta det(R) R m of the operators (R, t, theta)
// that carry the site there.
#include <cmath>
#include <fstream>
#include <sstream>

#include "calculators/magnetic_calculator/tests/moltheo_fixture.h"
#include "calculators/magnetic_calculator/tests/reference_groups.h"

namespace {

using namespace moltheo_test;

using V3 = std::array<double, 3>;

bool same_mod1(const V3& a, const V3& b) {
  for (int i = 0; i < 3; ++i) {
    const double d = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
    if (std::fabs(d - std::round(d)) > 2e-5) return false;
  }
  return true;
}

struct Site {
  int group = 0;
  V3 x{}, m{};
  std::vector<V3> orbit;
};

std::vector<Site> sites() {
  std::vector<Site> out;
  std::ifstream in(QV_MOLTHEO_DATA "/orbit_sites.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    Site site;
    int n = 0;
    s >> site.group >> site.x[0] >> site.x[1] >> site.x[2] >> site.m[0] >> site.m[1] >> site.m[2] >> n;
    site.orbit.resize(static_cast<std::size_t>(n));
    for (auto& p : site.orbit) s >> p[0] >> p[1] >> p[2];
    out.push_back(site);
  }
  if (Perturbed() && out.size() > 20) out[20].orbit[0][1] += 0.125;
  return out;
}

// The images and moments of the listing.
void parse_orbit(const std::string& text, std::vector<V3>& positions, std::vector<V3>& moments) {
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t m = line.find("  M= ");
    if (m == std::string::npos || line.size() < 6) continue;
    V3 p{}, v{};
    std::stringstream a(line.substr(5, m - 5)), b(line.substr(m + 5));
    a >> p[0] >> p[1] >> p[2];
    b >> v[0] >> v[1] >> v[2];
    positions.push_back(p);
    moments.push_back(v);
  }
}

TEST_F(Moltheo, OrbitsWithMomentsAgreeWithTheDecode) {
  const auto all = sites();
  ASSERT_EQ(all.size(), 30u);
  const auto& ref = Reference_Groups();
  std::set<int> types;
  for (const Site& s : all) {
    const Reference_Group& g = ref.at(static_cast<std::size_t>(s.group - 1));
    types.insert(g.type);
    go(std::to_string(s.group));
    char field[200];
    std::snprintf(field, sizeof field, "%.6f %.6f %.6f %.3f %.3f %.3f", s.x[0], s.x[1], s.x[2], s.m[0], s.m[1], s.m[2]);
    put(mc::F_Atom, field);
    ASSERT_TRUE(mc::List_Atom_Orbit());
    std::vector<V3> pos, mom;
    parse_orbit(mc::Output_Text, pos, mom);
    ASSERT_FALSE(pos.empty());
    // Positions: the same set, each once.
    EXPECT_EQ(pos.size(), s.orbit.size()) << "group " << s.group << " site " << field;
    for (const V3& p : s.orbit) {
      int found = 0;
      for (const V3& q : pos) found += same_mod1(p, q);
      EXPECT_EQ(found, 1) << "group " << s.group << " site " << field << " image " << p[0] << " " << p[1] << " "
                          << p[2];
    }
    // Moments through the decode's operators.
    const V3 m0 = mom[0];
    // The perturbed reference reverses time in the operators of one group.
    const int flip = Perturbed() && s.group == 10 ? -1 : 1;
    for (const auto& [r, t, theta] : g.ops) {
      V3 image{};
      for (int i = 0; i < 3; ++i) {
        double v = t[static_cast<std::size_t>(i)] / 24.0;
        for (int j = 0; j < 3; ++j) v += r[static_cast<std::size_t>(3 * i + j)] * s.x[static_cast<std::size_t>(j)];
        image[static_cast<std::size_t>(i)] = v;
      }
      const double det =
          r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) + r[2] * (r[3] * r[7] - r[4] * r[6]);
      V3 mm{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          mm[static_cast<std::size_t>(i)] +=
              flip * theta * det * r[static_cast<std::size_t>(3 * i + j)] * m0[static_cast<std::size_t>(j)];
      for (std::size_t k = 0; k < pos.size(); ++k) {
        if (!same_mod1(image, pos[k])) continue;
        for (int i = 0; i < 3; ++i) {
          EXPECT_NEAR(mom[k][static_cast<std::size_t>(i)], mm[static_cast<std::size_t>(i)], 2e-6)
              << "group " << s.group << " site " << field << " image " << k + 1
              << (k == 0 ? " (the stabilizer)" : "");
        }
      }
    }
  }
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
}

}  // namespace
