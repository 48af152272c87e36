// Test support for the setting changes: the cases of setting_changes.txt
// (tests/data/gen_periphery_reference.py) and operator sets compared modulo
// whole cells with real translations.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "reference_data.h"

namespace qv::sg_test {

inline double fraction_value(const std::string& s) {
  const auto slash = s.find('/');
  if (slash == std::string::npos) return std::stod(s);
  return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

// An operator with real entries: rotation row by row, translation in [0, 1).
struct Real_Op {
  std::array<double, 9> r{};
  std::array<double, 3> t{};
};

inline double wrap01(double x) {
  x -= std::floor(x);
  return x > 1.0 - 1e-5 ? 0.0 : x;
}

// "r11 ... r33 t1 t2 t3" with fractions.
inline Real_Op parse_real_op(const std::string& s) {
  std::istringstream in(s);
  Real_Op op;
  std::string w;
  for (double& v : op.r) {
    in >> w;
    v = fraction_value(w);
  }
  for (double& v : op.t) {
    in >> w;
    v = wrap01(fraction_value(w));
  }
  return op;
}

// The operators of a built group (integral or real rotations) as Real_Op,
// translations wrapped into [0, 1).
template <class Group>
std::vector<Real_Op> real_ops(const Group& g) {
  std::vector<Real_Op> out;
  for (const auto& op : g.Ops) {
    Real_Op r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r.r[static_cast<std::size_t>(3 * i + j)] = op.Rotation(i + 1, j + 1);
      r.t[static_cast<std::size_t>(i)] = wrap01(op.Translation[static_cast<std::size_t>(i)]);
    }
    out.push_back(r);
  }
  return out;
}

// A real matrix written row by row.
inline math3d::Matrix3<float> rows(std::initializer_list<std::array<float, 3>> r) {
  math3d::Matrix3<float> m;
  int i = 1;
  for (const auto& row : r) {
    for (int j = 1; j <= 3; ++j) m(i, j) = row[static_cast<std::size_t>(j - 1)];
    ++i;
  }
  return m;
}

inline bool same_op(const Real_Op& a, const Real_Op& b) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a.r[static_cast<std::size_t>(i)] - b.r[static_cast<std::size_t>(i)]) > 1e-4) return false;
  for (int i = 0; i < 3; ++i) {
    const double d = std::fabs(a.t[static_cast<std::size_t>(i)] - b.t[static_cast<std::size_t>(i)]);
    if (std::min(d, 1.0 - d) > 1e-4) return false;
  }
  return true;
}

// Every operator of a occurs in b (and, with `both`, the other way round).
inline bool contained(const std::vector<Real_Op>& a, const std::vector<Real_Op>& b) {
  for (const Real_Op& x : a)
    if (std::none_of(b.begin(), b.end(), [&](const Real_Op& y) { return same_op(x, y); })) return false;
  return true;
}

struct Change_Case {
  std::string hall;
  math3d::Matrix3<float> rows;  // rows: the new basis vectors
  math3d::Vector3<float> origin{};
  bool refused = false;
  int n_ltr = 0, order = 0;
  bool centric = false, origin_centric = false;
  std::vector<Real_Op> ops;
  std::string text;  // the data line, for messages
};

inline std::vector<Change_Case> change_cases() {
  std::vector<Change_Case> out;
  for (const std::string& line : data_lines(std::string(QV_TEST_DATA_DIR) + "/setting_changes.txt")) {
    const auto f = split_tabs(line);
    Change_Case c;
    c.text = line;
    c.hall = f.at(0);
    const auto rows = split(f.at(1), ';');
    for (int i = 0; i < 3; ++i) {
      std::istringstream rs(rows.at(static_cast<std::size_t>(i)));
      for (int j = 1; j <= 3; ++j) rs >> c.rows(i + 1, j);
    }
    std::istringstream os(f.at(2));
    for (float& v : c.origin) {
      std::string w;
      os >> w;
      v = static_cast<float>(fraction_value(w));
    }
    if (f.at(3) == "refused") {
      c.refused = true;
    } else {
      std::istringstream hs(f.at(3));
      int centric = 0, origin_centric = 0;
      hs >> c.n_ltr >> c.order >> centric >> origin_centric;
      c.centric = centric != 0;
      c.origin_centric = origin_centric != 0;
      for (const std::string& op : split(f.at(4), ';')) c.ops.push_back(parse_real_op(op));
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace qv::sg_test
