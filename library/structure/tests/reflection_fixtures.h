// Fixtures of the reflection tests: operators written as matrices and small
// groups built by hand, with the operator order the reflection routines rely
// on (reduced set, inversion copies, centring copies).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"

namespace qv::fixtures {

using symmetry::SpaceGroup_Type;
using symmetry::Symmetry_Operator_Type;

// x' = R x + t, R written row by row.
inline Symmetry_Operator_Type op(const int (&rows)[3][3], math3d::Vector3<float> t = {0, 0, 0}) {
  Symmetry_Operator_Type o;
  o.Rotation = math3d::Matrix3<int>::from_rows(rows);
  o.Translation = t;
  return o;
}

inline Symmetry_Operator_Type inverted(const Symmetry_Operator_Type& o, math3d::Vector3<float> t0) {
  Symmetry_Operator_Type x = o;
  for (auto& col : x.Rotation.e)
    for (int& v : col) v = -v;
  for (int i = 0; i < 3; ++i) x.Translation[i] = t0[i] - o.Translation[i];
  return x;
}

// A group from its reduced operators: the inversion copies (inversion at
// t0/2, so x -> -x + t0) when centre_code is 0 or 2, then the centrings.
inline SpaceGroup_Type make_group(int number, std::string_view laue, std::string_view setting,
                                  const std::vector<Symmetry_Operator_Type>& reduced,
                                  int centre_code, math3d::Vector3<float> t0 = {0, 0, 0},
                                  const std::vector<math3d::Vector3<float>>& centrings = {}) {
  SpaceGroup_Type g;
  g.Number = number;
  g.Laue_Class.assign(laue);
  g.Setting_Choice.assign(setting);
  g.Centrosymmetry = centre_code;
  g.Num_Reduced_Ops = static_cast<int>(reduced.size());
  g.Ops = reduced;
  if (centre_code != 1)
    for (const auto& o : reduced) g.Ops.push_back(inverted(o, t0));
  g.Centring_Vectors.push_back({0, 0, 0});
  const auto base = g.Ops;
  for (const auto& c : centrings) {
    g.Centring_Vectors.push_back(c);
    for (auto o : base) {
      for (int i = 0; i < 3; ++i) o.Translation[i] += c[i];
      g.Ops.push_back(o);
    }
  }
  g.Num_Lattice_Points = static_cast<int>(g.Centring_Vectors.size());
  g.Multiplicity = static_cast<int>(g.Ops.size());
  return g;
}

constexpr int I3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr int Two_X[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
constexpr int Two_Y[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
constexpr int Two_Z[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};

inline SpaceGroup_Type p1() { return make_group(1, "-1", "", {op(I3)}, 1); }
inline SpaceGroup_Type p_1() { return make_group(2, "-1", "", {op(I3)}, 2); }
inline SpaceGroup_Type p2() { return make_group(3, "2/m", "b", {op(I3), op(Two_Y)}, 1); }
inline SpaceGroup_Type p2m() { return make_group(10, "2/m", "b", {op(I3), op(Two_Y)}, 2); }
inline SpaceGroup_Type i222() {
  return make_group(23, "mmm", "", {op(I3), op(Two_Z), op(Two_Y), op(Two_X)}, 1, {0, 0, 0},
                    {{0.5f, 0.5f, 0.5f}});
}
// P n n n: origin choice 1 (inversion at 1/4,1/4,1/4, code 0) and 2 (code 2).
inline SpaceGroup_Type pnnn_1() {
  return make_group(48, "mmm", "1", {op(I3), op(Two_Z), op(Two_Y), op(Two_X)}, 0,
                    {0.5f, 0.5f, 0.5f});
}
inline SpaceGroup_Type pnnn_2() {
  return make_group(
      48, "mmm", "2",
      {op(I3), op(Two_Z, {0.5f, 0.5f, 0}), op(Two_Y, {0.5f, 0, 0.5f}), op(Two_X, {0, 0.5f, 0.5f})},
      2);
}
// P -3 m 1: 3-fold about c, 2-folds along a, b and a+b.
inline SpaceGroup_Type p_3m1() {
  return make_group(
      164, "-3m1", "",
      {op(I3), op({{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}), op({{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}),
       op({{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}), op({{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}),
       op({{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}})},
      2);
}

inline cell::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  cell::Cell_Type cl;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cl);
  EXPECT_FALSE(cell::Cell_Error_State.flag);
  return cl;
}

// Fields of a reference line.
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace fixtures
