// Test support for the symbol interpreters: their operators as exact test
// operators, the completion of a reduced set into the whole group as
// Set_SpaceGroup makes it, and the standard IT rows of the 230 types.
#pragma once
#include <array>
#include <cmath>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/tests/reference_data.h"

namespace qv::sg_test {

// The operator in 24ths; `exact` turns false when a component is not a
// multiple of 1/24 (within 1e-4).
inline Op to_op(const math3d::Matrix3<int>& r, const math3d::Vector3<float>& t, bool* exact = nullptr) {
  Op op;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) op.r[static_cast<std::size_t>(3 * i + j)] = r(i + 1, j + 1);
  for (int k = 0; k < 3; ++k) {
    const double x = 24.0 * static_cast<double>(t[static_cast<std::size_t>(k)]);
    const double n = std::nearbyint(x);
    if (exact != nullptr && std::fabs(x - n) > 1e-3) *exact = false;
    op.t[static_cast<std::size_t>(k)] = mod24(static_cast<int>(n));
  }
  return op;
}

inline Op op_of(std::string_view text) {
  const auto op = read_op(text);
  return op ? *op : Op{};
}

// The whole group of a reduced set: code 2 adds (-R, -t), code 0 adds
// (-R, 2c - t), then every centring vector of Current_Lattice is added.
inline Op_Set complete(int n, std::span<const math3d::Matrix3<int>> rots,
                       std::span<const math3d::Vector3<float>> trans, int code,
                       const math3d::Vector3<float>& centre, bool* exact = nullptr) {
  std::vector<Op> ops;
  for (int k = 0; k < n; ++k) ops.push_back(to_op(rots[static_cast<std::size_t>(k)], trans[static_cast<std::size_t>(k)], exact));
  if (code == 0 || code == 2) {
    const std::size_t m = ops.size();
    Op c = to_op(math3d::Matrix3<int>::identity(), centre, exact);
    for (std::size_t k = 0; k < m; ++k) {
      Op inv = ops[k];
      for (int& v : inv.r) v = -v;
      for (int i = 0; i < 3; ++i) {
        const int twice_c = code == 0 ? 2 * c.t[static_cast<std::size_t>(i)] : 0;
        inv.t[static_cast<std::size_t>(i)] = mod24(twice_c - ops[k].t[static_cast<std::size_t>(i)]);
      }
      ops.push_back(inv);
    }
  }
  const std::size_t m = ops.size();
  const auto& lat = symmetry::Current_Lattice;
  for (int j = 1; j < lat.Num_Lattice_Points; ++j) {
    const Op l = to_op(math3d::Matrix3<int>::identity(), lat.Centring_Vectors[static_cast<std::size_t>(j)], exact);
    for (std::size_t k = 0; k < m; ++k) {
      Op o = ops[k];
      for (int i = 0; i < 3; ++i) o.t[static_cast<std::size_t>(i)] = mod24(o.t[static_cast<std::size_t>(i)] + l.t[static_cast<std::size_t>(i)]);
      ops.push_back(o);
    }
  }
  return canonical(ops);
}

// The number of operators before duplicates are removed, for the order check.
inline std::size_t raw_count(int n, int code) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(code == 1 ? 1 : 2) *
         static_cast<std::size_t>(symmetry::Current_Lattice.Num_Lattice_Points);
}

// The group moved by the origin shift v (24ths): (R, t) becomes
// (R, t + v - R v), as V G V^-1 with V the translation v.
inline Op_Set shifted(const Op_Set& ops, const std::array<int, 3>& v) {
  std::vector<Op> out;
  for (const Op& op : ops) {
    Op o = op;
    for (int i = 0; i < 3; ++i) {
      int rv = 0;
      for (int j = 0; j < 3; ++j) rv += op.r[static_cast<std::size_t>(3 * i + j)] * v[static_cast<std::size_t>(j)];
      o.t[static_cast<std::size_t>(i)] = mod24(op.t[static_cast<std::size_t>(i)] + v[static_cast<std::size_t>(i)] - rv);
    }
    out.push_back(o);
  }
  return canonical(out);
}

// True when the set is closed under products (translations mod 1).
inline bool is_closed(const Op_Set& ops) {
  for (const Op& a : ops)
    for (const Op& b : ops)
      if (!std::binary_search(ops.begin(), ops.end(), multiply(a, b))) return false;
  return true;
}

// Crystal-system number (Crystal_System_Names) of a cctbx system name.
inline int system_number(const std::string& name) {
  static const char* names[7] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                 "Trigonal",  "Hexagonal",  "Cubic"};
  for (int k = 0; k < 7; ++k)
    if (name == names[k]) return k + 1;
  return 0;
}

// The lattice letter of a Hall symbol: its first character after a "-".
inline char hall_letter(const std::string& hall) {
  for (char c : hall)
    if (c != ' ' && c != '-') return c;
  return ' ';
}

// The settings row of the IT setting of each type (it_standard_rows.txt):
// entry n-1 for type n.
inline const std::vector<int>& it_standard_rows() {
  static const std::vector<int> rows = [] {
    std::vector<int> v(230, 0);
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/it_standard_rows.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      int n = 0, row = 0;
      s >> n >> row;
      if (n >= 1 && n <= 230) v[static_cast<std::size_t>(n - 1)] = row;
    }
    return v;
  }();
  return rows;
}

inline const Ref_Row* reference_row(int row) {
  const auto& rows = reference_rows();
  for (const Ref_Row& r : rows)
    if (r.row == row) return &r;
  return nullptr;
}

}  // namespace sg_test
