// Test support: a built SpaceGroup_Type against reference operator sets, and
// the order rule of its operator list.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"
#include "reference_data.h"

namespace qv::sg_test {

// The group of a Hall symbol, built in mode "HAL"; a symbol that fails to
// build fails the calling test.
inline symmetry::SpaceGroup_Type from_hall(std::string_view hall) {
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << hall;
  return g;
}

// The operator in the test's exact form; `ok` false when a translation is
// not within 1e-4 of a multiple of 1/24.
inline Op exact_op(const symmetry::Symmetry_Operator_Type& s, bool& ok) {
  Op op;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) op.r[static_cast<std::size_t>(3 * (i - 1) + j - 1)] = s.Rotation(i, j);
    const double t24 = 24.0 * s.Translation[static_cast<std::size_t>(i - 1)];
    const double n = std::round(t24);
    if (std::fabs(t24 - n) > 2.4e-3) ok = false;
    op.t[static_cast<std::size_t>(i - 1)] = mod24(static_cast<int>(n));
  }
  return op;
}

inline symmetry::Symmetry_Operator_Type record_op(const Op& op) {
  symmetry::Symmetry_Operator_Type s;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) s.Rotation(i, j) = op.r[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
    s.Translation[static_cast<std::size_t>(i - 1)] = static_cast<float>(op.t[static_cast<std::size_t>(i - 1)]) / 24.0f;
  }
  return s;
}

inline Op_Set op_set(const symmetry::SpaceGroup_Type& g, bool& ok) {
  std::vector<Op> ops;
  for (const auto& s : g.Ops) ops.push_back(exact_op(s, ok));
  return canonical(ops);
}

// The first fault of the order rule, or "": reduced set (identity first),
// its inversion block, then the centring copies, translations after the
// first block in [0, 1) and equal to the rule's values; Op_Texts(i) the
// text of Ops(i).
inline std::string order_rule_fault(const symmetry::SpaceGroup_Type& g) {
  const int n = g.Num_Reduced_Ops;
  const bool centric = g.Centrosymmetry != 1;
  const int o = centric ? 2 * n : n;
  if (static_cast<int>(g.Ops.size()) != g.Multiplicity || static_cast<int>(g.Op_Texts.size()) != g.Multiplicity)
    return "Ops or Op_Texts not of Multiplicity entries";
  if (g.Multiplicity != o * g.Num_Lattice_Points) return "Multiplicity is not the product of its blocks";
  if (n < 1 || g.Ops[0].Rotation != math3d::Matrix3<int>::identity()) return "the identity is not first";
  auto close = [](float a, float b) {
    float d = std::fabs(a - b);
    d = std::fmin(d, std::fabs(d - 1.0f));
    return d < 1.0e-4f;
  };
  for (int k = n; k < g.Multiplicity; ++k) {
    const auto& op = g.Ops[static_cast<std::size_t>(k)];
    for (float t : op.Translation)
      if (!(t >= 0.0f && t < 1.0f)) return "translation of operator " + std::to_string(k + 1) + " outside [0, 1)";
    const int block = k / o, m = k % o;
    const auto& src = g.Ops[static_cast<std::size_t>(m < n ? m : m - n)];
    math3d::Vector3<float> want = src.Translation;
    math3d::Matrix3<int> rot = src.Rotation;
    if (m >= n) {
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) rot(i, j) = -rot(i, j);
      for (int i = 0; i < 3; ++i)
        want[static_cast<std::size_t>(i)] = g.Centrosymmetry == 0 ? 2.0f * g.Centre_Coord[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]
                                                                  : -want[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < 3; ++i)
      want[static_cast<std::size_t>(i)] += g.Centring_Vectors[static_cast<std::size_t>(block)][static_cast<std::size_t>(i)];
    if (op.Rotation != rot) return "rotation of operator " + std::to_string(k + 1) + " breaks the order";
    for (int i = 0; i < 3; ++i)
      if (!close(op.Translation[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)] - std::floor(want[static_cast<std::size_t>(i)])))
        return "translation of operator " + std::to_string(k + 1) + " breaks the order";
  }
  for (int k = 0; k < g.Multiplicity; ++k) {
    runtime::Fixed_Text<symmetry::Op_Text_Length> t;
    symmetry::Write_SymOp_Triplet(g.Ops[static_cast<std::size_t>(k)].Rotation, g.Ops[static_cast<std::size_t>(k)].Translation, t);
    if (!(t == g.Op_Texts[static_cast<std::size_t>(k)])) return "Op_Texts(" + std::to_string(k + 1) + ") is not its operator's text";
  }
  return "";
}

}  // namespace sg_test
