// Test support shared by the magnetic tests of several folders: magnetic
// space groups read from the committed spglib fixtures (blocks "group
// <uni>|<BNS>|<type>|<n>..." followed by n operator lines "R11 ... R33 t1 t2
// t3 tr", R row by row, t in 24ths, tr 1 with time reversal) and filled into
// a Magnetic_Space_Group_Type as the magnetic builders fill it.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/magnetic/magnetic.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"

namespace mag_fixtures {

using qv::magnetic::Magnetic_Space_Group_Type;
using qv::symmetry::Symmetry_Operator_Type;

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> f;
  std::stringstream ss(s);
  std::string x;
  while (std::getline(ss, x, sep)) f.push_back(x);
  return f;
}

inline bool is_identity(const qv::math3d::Matrix3<int>& r) { return r == qv::math3d::Matrix3<int>::identity(); }

// The record as the magnetic builders fill it: the reduced set (one operator
// per rotation, identity first) ahead of the others, moment matrices
// theta det(R) R, centrings and anti-centrings from the pure translations.
inline Magnetic_Space_Group_Type build(int type, const std::vector<Symmetry_Operator_Type>& ops,
                                       const std::vector<int>& tr) {
  Magnetic_Space_Group_Type g;
  g.Group_Type = type;
  std::vector<std::size_t> first, rest;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    bool seen = false;
    for (std::size_t j : first) seen = seen || ops[j].Rotation == ops[i].Rotation;
    (seen ? rest : first).push_back(i);
  }
  for (std::size_t k = 0; k < first.size(); ++k)
    if (is_identity(ops[first[k]].Rotation)) std::swap(first[0], first[k]);
  g.Centring_Vectors.push_back({0, 0, 0});
  auto add = [&](std::size_t i) {
    const auto& o = ops[i];
    const int theta = tr[i] ? -1 : 1;
    const int det = qv::math3d::Determinant_3x3_Int(o.Rotation);
    qv::magnetic::Magnetic_Operator_Type m;
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q) m.Rotation(p, q) = theta * det * o.Rotation(p, q);
    m.Phase = static_cast<float>(theta);
    g.Operators.push_back(o);
    g.Magnetic_Operators.push_back(m);
    if (is_identity(o.Rotation)) {
      const bool null = o.Translation == qv::math3d::Vector3<float>{0, 0, 0};
      if (tr[i])
        g.Anticentring_Vectors.push_back(o.Translation);
      else if (!null)
        g.Centring_Vectors.push_back(o.Translation);
    }
  };
  for (std::size_t i : first) add(i);
  for (std::size_t i : rest) add(i);
  g.Reduced_Count = static_cast<int>(first.size());
  g.Multiplicity = static_cast<int>(ops.size());
  g.Centring_Count = static_cast<int>(g.Centring_Vectors.size());
  g.Anticentring_Count = static_cast<int>(g.Anticentring_Vectors.size());
  return g;
}

// One block of a fixture file: the fields of its "group" line after the
// word, its operators (the time reversals in `tr`), and the record built
// from them.
struct Fixture_Group {
  std::vector<std::string> fields;  // uni, BNS, type, number of operators, then any further fields
  int uni = 0;
  std::string bns;
  std::vector<Symmetry_Operator_Type> ops;
  std::vector<int> tr;
  Magnetic_Space_Group_Type group;
};

// Reads the operator lines of the block whose "group" line is `line`;
// lines starting with another word between the group line and the operators
// go to `extra` (when given) in order.
inline Fixture_Group read_group_block(std::istream& in, const std::string& line,
                                      std::vector<std::string>* extra = nullptr) {
  Fixture_Group c;
  c.fields = split(line.substr(6), '|');  // after "group "
  c.uni = std::stoi(c.fields.at(0));
  c.bns = c.fields.at(1);
  const int type = std::stoi(c.fields.at(2)), nops = std::stoi(c.fields.at(3));
  std::string op_line;
  while (static_cast<int>(c.ops.size()) < nops && std::getline(in, op_line)) {
    if (!op_line.empty() && (op_line[0] < '0' || op_line[0] > '9') && op_line[0] != '-') {
      if (extra != nullptr) extra->push_back(op_line);
      continue;
    }
    std::istringstream s(op_line);
    int r[3][3], t[3], rev;
    for (auto& row : r)
      for (int& x : row) s >> x;
    for (int& x : t) s >> x;
    s >> rev;
    Symmetry_Operator_Type o;
    o.Rotation = qv::math3d::Matrix3<int>::from_rows(r);
    o.Translation = {t[0] / 24.0f, t[1] / 24.0f, t[2] / 24.0f};
    c.ops.push_back(o);
    c.tr.push_back(rev);
  }
  EXPECT_EQ(static_cast<int>(c.ops.size()), nops) << c.bns;
  c.group = build(type, c.ops, c.tr);
  return c;
}

}  // namespace mag_fixtures
