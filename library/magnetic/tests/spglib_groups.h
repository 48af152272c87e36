// Test support: the 1651 magnetic space groups of spglib's database as
// data/database_reference.txt holds them (blocks "group <uni> <BNS> <OG>
// <type> <parent> <n>", then n lines "+000+000+ t1 t2 t3 tr": the rotation
// row by row as -, 0, +, the translation in 24ths, 1 with time reversal),
// and the comparison of a group record with one of them as sets of
// operators, translations modulo whole cells.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/magnetic/magnetic.h"

namespace spglib_groups {

struct Op {
  std::array<int, 9> r{};  // row by row
  std::array<int, 3> t{};  // 24ths in 0..23
  int theta = 1;
  auto key() const { return std::tie(r, t, theta); }
  bool operator<(const Op& o) const { return key() < o.key(); }
  bool operator==(const Op& o) const { return key() == o.key(); }
};

struct Group {
  int uni = 0, type = 0, parent = 0;
  std::string bns, og;
  std::vector<Op> ops;
};

inline const std::vector<Group>& all(const std::string& path) {
  static std::vector<Group> groups = [&] {
    std::vector<Group> v;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("group ", 0) != 0) continue;
      std::istringstream s(line.substr(6));
      Group g;
      int n = 0;
      s >> g.uni >> g.bns >> g.og >> g.type >> g.parent >> n;
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        Op o;
        for (int i = 0; i < 9; ++i) o.r[static_cast<std::size_t>(i)] = line[static_cast<std::size_t>(i)] == '-' ? -1 : line[static_cast<std::size_t>(i)] == '+' ? 1 : 0;
        std::istringstream t(line.substr(9));
        int tr = 0;
        t >> o.t[0] >> o.t[1] >> o.t[2] >> tr;
        o.theta = tr ? -1 : 1;
        g.ops.push_back(o);
      }
      v.push_back(g);
    }
    return v;
  }();
  return groups;
}

inline int in_24ths(float x) {
  const double y = 24.0 * static_cast<double>(x);
  const long n = std::lround(y);
  return static_cast<int>(((n % 24) + 24) % 24);
}

// Operator i of the record as an Op; `consistent` false when its moment
// matrix is not theta det(R) R.
inline Op op_of(const qv::magnetic::Magnetic_Space_Group_Type& g, std::size_t i, bool* consistent = nullptr) {
  Op o;
  const auto& R = g.Operators[i].Rotation;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) o.r[static_cast<std::size_t>(3 * (a - 1) + b - 1)] = R(a, b);
  for (int k = 0; k < 3; ++k) o.t[static_cast<std::size_t>(k)] = in_24ths(g.Operators[i].Translation[static_cast<std::size_t>(k)]);
  o.theta = g.Magnetic_Operators[i].Phase < 0 ? -1 : 1;
  if (consistent) {
    const int d = qv::math3d::Determinant_3x3_Int(R);
    bool ok = true;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) ok = ok && g.Magnetic_Operators[i].Rotation(a, b) == o.theta * d * R(a, b);
    *consistent = ok;
  }
  return o;
}

// The record's operators equal the group's, as sets, each moment matrix
// theta det(R) R.
inline ::testing::AssertionResult Same_Operators(const qv::magnetic::Magnetic_Space_Group_Type& g, const Group& ref) {
  std::multiset<Op> got, want(ref.ops.begin(), ref.ops.end());
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Multiplicity, 0)), g.Operators.size());
  for (std::size_t i = 0; i < n; ++i) {
    bool ok = false;
    got.insert(op_of(g, i, &ok));
    if (!ok) return ::testing::AssertionFailure() << ref.bns << ": moment matrix of operator " << i + 1;
  }
  if (got != want) return ::testing::AssertionFailure() << ref.bns << ": operator sets differ (" << got.size() << " vs " << want.size() << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace spglib_groups
