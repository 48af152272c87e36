// Test support for the changes of setting: the orbits and moment freedoms of
// tests/data/setting_orbits.txt (pymatgen and cctbx, gen_setting_orbits.py)
// and their comparison, as sets, with a group carried into a setting and
// with the Wyckoff positions a listing gives in it.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symop_text.h"

namespace setting_orbits {

using V3 = qv::math3d::Vector3<float>;
using I3 = qv::math3d::Matrix3<int>;
using D3 = std::array<std::array<double, 3>, 3>;

struct Point {
  V3 x{}, m{};  // position and the moment of this point for one allowed moment of point 1
  D3 projector{};  // onto the moments the stabilizer of x allows
};

struct Case {
  std::string bns, setting, inverse, site;
  std::vector<V3> lattice;  // the translations of the new cell, the null one first
  std::vector<Point> points;
  std::string name() const { return bns + " " + setting + " " + site; }
};

inline std::vector<Case> read_cases(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<Case> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) != 0) continue;
    Case c;
    std::size_t n = 0, n_lattice = 0;
    std::istringstream(line.substr(5)) >> c.bns >> c.setting >> c.inverse >> c.site >> n;
    std::getline(in, line);
    std::istringstream(line.substr(8)) >> n_lattice;
    for (std::size_t k = 0; k < n_lattice && std::getline(in, line); ++k) {
      V3 v{};
      std::istringstream(line) >> v[0] >> v[1] >> v[2];
      c.lattice.push_back(v);
    }
    for (std::size_t k = 0; k < n && std::getline(in, line); ++k) {
      std::istringstream s(line);
      Point p;
      s >> p.x[0] >> p.x[1] >> p.x[2] >> p.m[0] >> p.m[1] >> p.m[2];
      for (auto& row : p.projector)
        for (double& e : row) s >> e;
      c.points.push_back(p);
    }
    EXPECT_EQ(c.points.size(), n) << line;
    out.push_back(c);
  }
  return out;
}

inline bool same_mod1(const V3& a, const V3& b, double tol = 2e-4) {
  for (int i = 0; i < 3; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    if (std::fabs(d - std::round(d)) > tol) return false;
  }
  return true;
}

// An orthonormal basis of the columns of m (Gram-Schmidt).
inline std::vector<std::array<double, 3>> column_basis(const D3& m) {
  std::vector<std::array<double, 3>> basis;
  for (int j = 0; j < 3; ++j) {
    std::array<double, 3> v{m[0][j], m[1][j], m[2][j]};
    for (const auto& b : basis) {
      const double d = v[0] * b[0] + v[1] * b[1] + v[2] * b[2];
      for (int i = 0; i < 3; ++i) v[i] -= d * b[i];
    }
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 1e-4) basis.push_back({v[0] / n, v[1] / n, v[2] / n});
  }
  return basis;
}

inline D3 as_double(const I3& m) {
  D3 d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i][j] = m(i + 1, j + 1);
  return d;
}

inline bool in_span(const std::vector<std::array<double, 3>>& basis, std::array<double, 3> v) {
  for (const auto& b : basis) {
    const double d = v[0] * b[0] + v[1] * b[1] + v[2] * b[2];
    for (int i = 0; i < 3; ++i) v[i] -= d * b[i];
  }
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) < 1e-3;
}

// The moments a projector allows are the span of `vectors` (columns).
inline bool same_freedom(const D3& projector, const D3& vectors) {
  const auto allowed = column_basis(projector);
  const auto given = column_basis(vectors);
  if (allowed.size() != given.size()) return false;
  for (const auto& g : given)
    if (!in_span(allowed, g)) return false;
  return true;
}

// One Wyckoff position of a listing: x -> M x + t, moment Mm applied to the
// site's moment parameters.
struct Listed {
  I3 m, mm;
  V3 t{};
};

// The positions of site `label` ("4c") in a listing written one position a
// line: "   Wyckoff site #  2:    4   4c", then "   #  1: (x,1/4,z;0,v,0)".
inline std::vector<Listed> site_positions(const std::string& listing, const std::string& label) {
  std::vector<Listed> out;
  std::istringstream in(listing);
  bool in_site = false;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.rfind("   Wyckoff site #", 0) == 0) {
      const std::size_t end = l.find_last_not_of(' ');
      const std::size_t start = l.find_last_of(' ', end);
      in_site = l.substr(start + 1, end - start) == label;
      continue;
    }
    const std::size_t open = l.find('(');
    if (!in_site || l.rfind("   #", 0) != 0 || open == std::string::npos) {
      if (in_site && l.find_first_not_of(' ') != std::string::npos && l.rfind("   #", 0) != 0) in_site = false;
      continue;
    }
    const std::string text = l.substr(open + 1, l.rfind(')') - open - 1);
    const std::size_t semi = text.find(';');
    Listed p;
    qv::symmetry::Read_SymOp_String(text.substr(0, semi), 1, p.m, &p.t, false);
    std::string moment = text.substr(semi + 1);
    for (char& c : moment) c = c == 'u' ? 'x' : c == 'v' ? 'y' : c == 'w' ? 'z' : c;
    qv::symmetry::Read_SymOp_String(moment, 1, p.mm, nullptr, false);
    out.push_back(p);
  }
  return out;
}

// q lies on the locus M xi + t of a listed position, modulo whole cells.
inline bool on_locus(const Listed& p, const V3& q) {
  const auto basis = column_basis(as_double(p.m));
  for (int a = -2; a <= 2; ++a)
    for (int b = -2; b <= 2; ++b)
      for (int c = -2; c <= 2; ++c) {
        const std::array<double, 3> d{static_cast<double>(q[0]) - p.t[0] - a, static_cast<double>(q[1]) - p.t[1] - b,
                                      static_cast<double>(q[2]) - p.t[2] - c};
        if (in_span(basis, d)) return true;
      }
  return false;
}

// The listed positions are the orbit of the case, as sets: each orbit point
// lies, up to a lattice translation of the new cell, on a listed position
// whose moment freedom is that of the point, and every listed position holds
// one orbit point; as many positions as orbit points per lattice translation.
inline void expect_listing_matches(const Case& c, const std::vector<Listed>& listed) {
  SCOPED_TRACE(c.name());
  ASSERT_EQ(listed.size() * c.lattice.size(), c.points.size());
  auto matches = [&](const Listed& p, const Point& q) {
    for (const V3& L : c.lattice) {
      const V3 x{q.x[0] - L[0], q.x[1] - L[1], q.x[2] - L[2]};
      if (on_locus(p, x) && same_freedom(q.projector, as_double(p.mm))) return true;
    }
    return false;
  };
  for (std::size_t k = 0; k < c.points.size(); ++k) {
    bool found = false;
    for (const Listed& p : listed) found = found || matches(p, c.points[k]);
    EXPECT_TRUE(found) << "orbit point " << k + 1 << " (" << c.points[k].x[0] << ", " << c.points[k].x[1] << ", "
                       << c.points[k].x[2] << ") is on no listed position with its moment freedom";
  }
  for (std::size_t j = 0; j < listed.size(); ++j) {
    bool found = false;
    for (const Point& q : c.points) found = found || matches(listed[j], q);
    EXPECT_TRUE(found) << "listed position " << j + 1 << " holds no orbit point";
  }
}

}  // namespace setting_orbits
