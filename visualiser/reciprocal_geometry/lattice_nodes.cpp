/*
 * Lists the reciprocal-lattice nodes of cell 1 inside the sphere |h| <= 1/d_min, for one plane or
 * for the whole lattice. Both generators first size a box of index ranges and have its size
 * accepted; only then do they build the frame matrix and rewrite the node tables, so a refusal
 * changes neither. The tables keep the size of the box, and NRef tells how many leading entries
 * are nodes. The lattice generator then makes the shown points, from the held reflections if there
 * are some and otherwise from the nodes.
 */
#include "visualiser/reciprocal_geometry/lattice_nodes.h"

#include <cmath>

#include "platform/guikit/graphics.h"
#include "visualiser/reciprocal_geometry/node_limits.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_geometry {
namespace {

using namespace reciprocal_input;

// The reciprocal metric G of a cell, copied once so that the loops get |h| straight from the
// indices, without forming a Cartesian vector.
struct Metric {
  double g[3][3];
  explicit Metric(const cell::Cell_Type& c) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] = c.GR(i + 1, j + 1);
  }
  // h.G.h from the upper triangle alone: the off-diagonal terms are doubled, which relies on G
  // being symmetric.
  double norm2(double h, double k, double l) const {
    return g[0][0] * h * h + g[1][1] * k * k + g[2][2] * l * l +
           2.0 * (g[0][1] * h * k + g[0][2] * h * l + g[1][2] * k * l);
  }
  // The lower bound 0 keeps a rounding error below zero out of the square root.
  double norm(const Vector3& v) const { return std::sqrt(std::max(norm2(v[0], v[1], v[2]), 0.0)); }
};

// Init_Reflection_List's result (n zero entries, count n) in the storage the
// list already has: a redraw then takes no fresh pages.
void init_nodes(int n) {
  Node_List.NRef = n;
  Node_List.Ref.assign(static_cast<std::size_t>(n), reflections::Hkl_Reflection_Type{});
}

Vector3 apply(const Matrix3& m, float h, float k, float l) {
  return {m(1, 1) * h + m(1, 2) * k + m(1, 3) * l, m(2, 1) * h + m(2, 2) * k + m(2, 3) * l,
          m(3, 1) * h + m(3, 2) * k + m(3, 3) * l};
}

}  // namespace

int Generate_Plane_Nodes(const Vector3& u1, const Vector3& u2, float d_min) {
  const cell::Cell_Type& c = Cells[0];
  const Metric g(c);
  const double s_max = 1.0 / d_min;
  // The ranges stay real numbers until the estimate is accepted: a d_min of zero makes s_max
  // infinite, which must not reach the casts to int further down.
  const double n1 = Node_Range(s_max, g.norm(u1)), n2 = Node_Range(s_max, g.norm(u2));
  if (!Accept_Estimate(d_min, (2 * n1 + 1) * (2 * n2 + 1))) return 0;
  Matrix3 frame;
  Plane_Frame_Matrix(u1, u2, 0.0f, c, frame);
  const int N1 = static_cast<int>(n1), N2 = static_cast<int>(n2);
  const int estimate = (2 * N1 + 1) * (2 * N2 + 1);
  init_nodes(estimate);
  Node_Coordinates.assign(static_cast<std::size_t>(estimate), Vector3{});
  int k = 0;
  for (int i = -N1; i <= N1; ++i)
    for (int j = -N2; j <= N2; ++j) {
      if (i == 0 && j == 0) continue;
      const Vector3 h{i * u1[0] + j * u2[0], i * u1[1] + j * u2[1], i * u1[2] + j * u2[2]};
      const double len = g.norm(h);
      // Parallel u1 and u2 give zero vectors away from i = j = 0 (for u1 = u2 at i = -j); they
      // have no d-spacing and are dropped.
      if (!(len > 0)) continue;
      const double d = 1.0 / len;
      if (d < d_min) continue;
      auto& e = Node_List.Ref[static_cast<std::size_t>(k)];
      e.H = {static_cast<int>(std::lround(h[0])), static_cast<int>(std::lround(h[1])),
             static_cast<int>(std::lround(h[2]))};
      e.S = static_cast<float>(d);
      // The position comes from the unrounded h, so a fractional u1 or u2 is still placed exactly
      // although H holds rounded indices.
      Node_Coordinates[static_cast<std::size_t>(k)] = apply(frame, h[0], h[1], h[2]);
      ++k;
    }
  Node_List.NRef = k;
  return k;
}

void Generate_Lattice_Nodes(const std::optional<Matrix3>& rotation) {
  const cell::Cell_Type& c = Cells[0];
  const Metric g(c);
  const float d_min = D_Min;
  const double s_max = 1.0 / d_min;
  const double nh = Node_Range(s_max, g.norm({1, 0, 0})), nk = Node_Range(s_max, g.norm({0, 1, 0})),
               nl = Node_Range(s_max, g.norm({0, 0, 1}));
  if (!Accept_Estimate(d_min, (2 * nh + 1) * (2 * nk + 1) * (2 * nl + 1))) return;
  Matrix3 frame;
  // This also sets Axis_Arrow_Length to 0.7 |a*|, as a side effect of the frame routine.
  Plane_Frame_Matrix({1, 0, 0}, {0, 1, 0}, 0.0f, c, frame);
  const int Nh = static_cast<int>(nh), Nk = static_cast<int>(nk), Nl = static_cast<int>(nl);
  const int estimate = (2 * Nh + 1) * (2 * Nk + 1) * (2 * Nl + 1);
  init_nodes(estimate);
  Node_Coordinates.assign(static_cast<std::size_t>(estimate), Vector3{});
  // 1/|v| >= d_min, tested as |v|^2 <= s_max^2 with the bound rounded as the
  // quotient is.
  int n = 0;
  // For each (h, k) only the l of the chord through the sphere |v| <= s_max,
  // one more on either side, are tested: the nodes and their order are those
  // of the whole box.
  const double s2 = s_max * s_max;
  for (int h = -Nh; h <= Nh; ++h)
    for (int k = -Nk; k <= Nk; ++k) {
      // With h and k fixed, |v|^2 - s_max^2 is the quadratic a l^2 + b l + c in l, and its roots
      // are the ends of the chord. This c is the constant term and hides the cell c inside the
      // loop.
      const double a = g.g[2][2], b = 2.0 * (g.g[0][2] * h + g.g[1][2] * k);
      const double c = g.g[0][0] * h * h + g.g[1][1] * k * k + 2.0 * g.g[0][1] * h * k - s2;
      const double disc = b * b - 4.0 * a * c;
      // A negative discriminant means that the line of this (h, k) misses the sphere.
      if (!(a > 0) || disc < 0) continue;
      const double root = std::sqrt(disc);
      // For a cubic cell of 5 and D_Min 2.4, h = k = 0 gives a = 0.04, b = 0 and roots at -2.08
      // and 2.08. Widened by one they become -4 and 4, and the clamp to Nl = 3 leaves -3 to 3.
      const int l_lo = std::max(-Nl, static_cast<int>(std::floor((-b - root) / (2.0 * a))) - 1);
      const int l_hi = std::min(Nl, static_cast<int>(std::ceil((-b + root) / (2.0 * a))) + 1);
      for (int l = l_lo; l <= l_hi; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double len = std::sqrt(std::max(g.norm2(h, k, l), 0.0));
        // This test alone decides what is a node; the chord only spares most of the l outside the
        // sphere.
        if (!(len > 0) || 1.0 / len < d_min) continue;
        auto& e = Node_List.Ref[static_cast<std::size_t>(n)];
        e.H = {h, k, l};
        // S holds |h| here, while the plane list keeps the d-spacing in the same field.
        e.S = static_cast<float>(len);
        Node_Coordinates[static_cast<std::size_t>(n)] =
            apply(frame, static_cast<float>(h), static_cast<float>(k), static_cast<float>(l));
        ++n;
      }
    }
  Node_List.NRef = n;

  // The count of entries really held decides, not NRef, which may be larger than the list.
  const int m = Held_Reflections();
  if (m <= 0) {
    // No reflection list: the shown points are the lattice nodes themselves,
    // coloured by their reciprocal length, with their d-spacings.
    Resize_Shown_Tables(n);
    for (int i = 0; i < n; ++i) {
      const auto& e = Node_List.Ref[static_cast<std::size_t>(i)];
      Vector3 p = Node_Coordinates[static_cast<std::size_t>(i)];
      if (rotation) p = apply(*rotation, p[0], p[1], p[2]);
      // The division needs no guard, as nodes of zero length were dropped above.
      Shown_Points[static_cast<std::size_t>(i)] = {p[0], p[1], p[2], e.S, 1.0f / e.S};
      Shown_Hkl[static_cast<std::size_t>(i)] = e.H;
      Shown_Flags[static_cast<std::size_t>(i)] = true;
    }
    Shown_Count = n;
    return;
  }
  Resize_Shown_Tables(m);
  for (int i = 0; i < m; ++i) {
    const auto& e = Reflection_List.Ref[static_cast<std::size_t>(i)];
    // Reflections are placed by their indices in the frame of cell 1 and are not tested against
    // D_Min.
    Vector3 p = apply(frame, static_cast<float>(e.H[0]), static_cast<float>(e.H[1]), static_cast<float>(e.H[2]));
    if (rotation) p = apply(*rotation, p[0], p[1], p[2]);
    const float value = Intensity_Mode == 0 ? e.Fobs : Intensity_Mode == 1 ? e.Fc : e.Aux_Real;
    Shown_Points[static_cast<std::size_t>(i)] = {p[0], p[1], p[2], value, e.S > 0 ? 1.0f / e.S : 0.0f};
    Shown_Hkl[static_cast<std::size_t>(i)] = e.H;
    Shown_Flags[static_cast<std::size_t>(i)] = true;
  }
  Shown_Count = m;
}

void Reset_Drawing_Area() {
  guikit::set_graphics_area(0.0, 0.0, 1.0, 1.0);
  guikit::set_graphics_units(0.0, 0.0, 1.0, 1.0);
}

}  // namespace qv::reciprocal_geometry
