/*
 * Turns Cartesian or fractional points into density values and adds sampled sections into the
 * shared Section_Values grid. A Cartesian point goes through the cell matrix to fractions, is
 * wrapped into one cell, placed in a grid interval and interpolated between the stored nodes
 * around it. Both samplers add to Section_Values instead of assigning, and add nothing when the
 * grid is too small or the map is empty, so the caller has to size and zero the grid first.
 * Section_Point_Value later reads that grid back, rebuilding its origin and steps from the view
 * state.
 */
#include "fourier/map_sections.h"

#include <algorithm>
#include <cmath>

#include "library/math/math3d.h"

namespace qv::fourier {

namespace {

// One absolute tolerance serves Cartesian coordinates, cell fractions and offsets in grid steps,
// so its weight depends on the use: on an axis of 100 intervals, 1e-4 of a fraction is 0.01 of a
// grid step.
constexpr float Near = 1.0e-4f;
constexpr float Deg = 3.14159265358979f / 180.0f;
constexpr double Deg_D = 3.14159265358979323846 / 180.0;

bool near0(float t) { return std::fabs(t) <= Near; }

// The matrix is indexed from 1 and the points from 0. Each component is cleaned because a rounding
// residue such as -3e-6 would otherwise wrap to 0.999997, the far end of the cell.
Point3 mul(const cell::Matrix3& m, const Point3& x) {
  Point3 r{};
  for (int i = 1; i <= 3; ++i)
    r[static_cast<std::size_t>(i - 1)] = Clean(m(i, 1) * x[0] + m(i, 2) * x[1] + m(i, 3) * x[2]);
  return r;
}

// Node index of a lower node i + k (1-based) on a periodic axis of n nodes.
int node(int i, int n) {
  // One subtraction is enough up to 2n; the modulo form serves very short axes. With n = 1 the
  // upper neighbour can be node 3, and (3 - 1) % 1 + 1 gives 1, where a single subtraction would
  // leave 2.
  if (i > n) return i - n > n ? (i - 1) % n + 1 : i - n;
  return i;
}

// Zero counts as positive, and with all three flags off no value passes.
bool sum_filter(float value) {
  const auto& v = Map_View;
  return v.Sum_All || (v.Sum_Positive && value >= 0.0f) || (v.Sum_Negative && value < 0.0f);
}

// The cell interval of t (0 <= t < 1 after wrap()) on an axis of n = fn
// intervals: the first i with (i - 1)/n < t <= i/n, the next one when t lies
// within 1e-4 of i/n, 1 when t is near 0; the offset in grid steps.
inline void interval(float t, int n, float fn, float h, int& lower, float& offset) {
  if (near0(t)) {
    lower = 1;
    offset = 0.0f;
    return;
  }
  const float tn = t * fn;
  // The range test keeps a huge or undefined value away from the integer conversion; such a value
  // starts at 0 and is raised to interval 1 below.
  int i = tn >= 0.0f && tn < 1.0e9f ? static_cast<int>(tn) : 0;
  if (static_cast<float>(i) < tn) ++i;  // the ceiling of tn
  if (i < 1) i = 1;
  if (i > n + 1) i = n + 1;
  // A point on a node starts the next interval at offset 0 instead of ending this one at offset 1.
  // With n = 10, t = 0.23 gives i = 3 and offset 0.3, while t = 0.3 gives i = 4 and offset 0. Just
  // below a node the offset turns slightly negative: t = 0.99995 gives i = 11 and -0.0005, and
  // node() later maps 11 to 1.
  if (std::fabs(t - static_cast<float>(i) * h) <= Near) ++i;
  const float off = tn - static_cast<float>(i - 1);
  offset = near0(off) ? 0.0f : off;
  lower = i;
}

// The first digit of a corner runs along fu, the second along fv. Corners c00 = 0, c10 = 2, c01 =
// 4 and c11 = 10 at fu = fv = 0.5 give 0 + 1 + 2 + 1 = 4, their mean.
float bilinear(float c00, float c10, float c01, float c11, float fu, float fv) {
  return c00 + fu * (c10 - c00) + fv * (c01 - c00) + fu * fv * (c11 - c01 - c10 + c00);
}

// The plane sampler's chain (plane frame, fractions, interval, trilinear
// value) in double precision, so that the 2500 points of a plane keep the
// accuracy of the map's own values.
using P3d = std::array<double, 3>;

double clean_d(double t) { return std::fabs(t) <= Near ? 0.0 : t; }

double wrap_d(double t) {
  const double s = t + 10.0;
  const double f = s >= 0.0 && s < 1.0e9 ? static_cast<double>(static_cast<int>(s)) : std::floor(s);
  const double r = s - f;
  return r >= 1.0 || !(r >= 0.0) ? 0.0 : r;
}

// Follows interval(), except that t within the tolerance of 0 keeps its offset: t = 0.00005 with n
// = 100 gives node 1 and offset 0.005, where interval() gives 0.
void interval_d(double t, int n, int& lower, double& offset) {
  const double h = 1.0 / n;
  int i = 1;
  if (std::fabs(t) > Near) {
    const double tn = t * n;
    i = tn >= 0.0 && tn < 1.0e9 ? static_cast<int>(tn) : 0;
    if (i < tn) ++i;  // the ceiling of tn
    i = std::clamp(i, 1, n + 1);
    if (std::fabs(t - i * h) <= Near) ++i;
  }
  lower = i;
  offset = clean_d(t * n - (i - 1));
}

// Double-precision twin of Rho_At. A change to the interpolation has to be made in both, or the
// two give different values for the same point.
double rho_at_d(const P3d& frac) {
  const auto& d = Density;
  const int nx = d.Rho_Dims[0], ny = d.Rho_Dims[1], nz = d.Rho_Dims[2];
  int i, j, k;
  double fx, fy, fz;
  interval_d(wrap_d(frac[0]), nx, i, fx);
  interval_d(wrap_d(frac[1]), ny, j, fy);
  interval_d(wrap_d(frac[2]), nz, k, fz);
  const int i0 = node(i, nx), i1 = node(i + 1, nx), j0 = node(j, ny), j1 = node(j + 1, ny);
  const int k0 = node(k, nz), k1 = node(k + 1, nz);
  const auto z = [&](int a, int b) { return (1.0 - fz) * d.rho(a, b, k0) + fz * d.rho(a, b, k1); };
  const double y0 = (1.0 - fy) * z(i0, j0) + fy * z(i0, j1);
  const double y1 = (1.0 - fy) * z(i1, j0) + fy * z(i1, j1);
  return (1.0 - fx) * y0 + fx * y1;
}

}  // namespace

float Clean(float t) { return near0(t) ? 0.0f : t; }

float Wrap(float t) {
  const float s = t + 10.0f;
  // Truncation is the floor of a positive number (and much cheaper than
  // floorf on the baseline instruction set); far-out values take floor.
  const float f = s >= 0.0f && s < 1.0e9f ? static_cast<float>(static_cast<int>(s)) : std::floor(s);
  const float r = s - f;
  // The negated comparison is also true for a NaN, so a non-finite coordinate becomes 0 and never
  // reaches the interval search.
  return r >= 1.0f || !(r >= 0.0f) ? 0.0f : r;
}

// Does no wrapping itself: t has to be in [0, 1) already and n has to be positive, since 1/n is
// taken.
void Cell_Interval(float t, int n, int& lower, float& offset) {
  interval(t, n, static_cast<float>(n), 1.0f / static_cast<float>(n), lower, offset);
}

// Both directions clean their result, so a round trip can lose a component smaller than 1e-4.
Point3 Frac_To_Cart(const Point3& x) { return mul(Model.Cell.Cr_Orth_cel, x); }
Point3 Cart_To_Frac(const Point3& c) { return mul(Model.Cell.Orth_Cr_cel, c); }

// Turns by Plane_Phi about z, then by Plane_Theta about the new y axis, which makes the third
// component the distance along the plane's normal. With phi = 0 and theta = 90 the point (1, 0, 0)
// becomes (0, 0, 1).
Point3 To_Plane_Frame(const Point3& r) {
  const float c1 = std::cos(Map_View.Plane_Phi * Deg), s1 = std::sin(Map_View.Plane_Phi * Deg);
  const float c2 = std::cos(Map_View.Plane_Theta * Deg), s2 = std::sin(Map_View.Plane_Theta * Deg);
  const float m = c1 * r[0] + s1 * r[1];
  const float n = -s1 * r[0] + c1 * r[1];
  return {c2 * m - s2 * r[2], n, s2 * m + c2 * r[2]};
}

// The transposed matrix of To_Plane_Frame, undoing the two turns in reverse order.
// Sample_Plane_Section writes the same formulas out in double precision, so the sign conventions
// have to change together.
Point3 From_Plane_Frame(const Point3& p) {
  const float c1 = std::cos(Map_View.Plane_Phi * Deg), s1 = std::sin(Map_View.Plane_Phi * Deg);
  const float c2 = std::cos(Map_View.Plane_Theta * Deg), s2 = std::sin(Map_View.Plane_Theta * Deg);
  const float m = c2 * p[0] + s2 * p[2];
  return {c1 * m - s1 * p[1], s1 * m + c1 * p[1], -s2 * p[0] + c2 * p[2]};
}

// All three turns rotate the axes by w degrees, which moves the vector the opposite way: about x
// by 90, (0, 1, 0) becomes (0, 0, -1).
Point3 Rotate_About_X(const Point3& v, float w) {
  const float c = std::cos(w * Deg), s = std::sin(w * Deg);
  return {v[0], c * v[1] + s * v[2], -s * v[1] + c * v[2]};
}
Point3 Rotate_About_Y(const Point3& v, float w) {
  const float c = std::cos(w * Deg), s = std::sin(w * Deg);
  return {c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]};
}
Point3 Rotate_About_Z(const Point3& v, float w) {
  const float c = std::cos(w * Deg), s = std::sin(w * Deg);
  return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}

float Rho_At(const Point3& frac) {
  const auto& d = Density;
  const int nx = d.Rho_Dims[0], ny = d.Rho_Dims[1], nz = d.Rho_Dims[2];
  int i, j, k;
  float fx, fy, fz;
  Cell_Interval(Wrap(frac[0]), nx, i, fx);
  Cell_Interval(Wrap(frac[1]), ny, j, fy);
  Cell_Interval(Wrap(frac[2]), nz, k, fz);
  // The map stores no repeated end node, so the neighbour past the last node is node 1. With nx =
  // 10, a fraction of 0.95 lies halfway between nodes 10 and 1.
  const int i0 = node(i, nx), i1 = node(i + 1, nx), j0 = node(j, ny), j1 = node(j + 1, ny);
  const int k0 = node(k, nz), k1 = node(k + 1, nz);
  // Along z first, then y, then x.
  const auto z = [&](int a, int b) { return (1.0f - fz) * d.rho(a, b, k0) + fz * d.rho(a, b, k1); };
  const float y0 = (1.0f - fy) * z(i0, j0) + fy * z(i0, j1);
  const float y1 = (1.0f - fy) * z(i1, j0) + fy * z(i1, j1);
  return (1.0f - fx) * y0 + fx * y1;
}

std::optional<float> Section_Point_Value(float u, float v) {
  const auto& s = Section_Values;
  const auto& mv = Map_View;
  const auto& f = Section_Frame;
  const auto& g = Density.Rho_Dims;
  float uo, vo, du, dv;
  int nu, nv;
  if (mv.Plane_Mode) {
    uo = mv.Plane_Window[0];
    vo = mv.Plane_Window[2];
    // 50 points span 49 intervals, so a window from 0 to 9.8 has a step of 0.2.
    du = std::fabs(mv.Plane_Window[1] - mv.Plane_Window[0]) / 49.0f;
    dv = std::fabs(mv.Plane_Window[3] - mv.Plane_Window[2]) / 49.0f;
    nu = nv = Plane_Nodes;
  } else {
    // A normal section repeats its first node at the far edge, hence one node more than the stored
    // map has on each axis.
    const int kh = mv.View_Axis == 1 ? g[0] + 1 : mv.View_Axis == 2 ? g[1] + 1 : g[2] + 1;
    const int kv = mv.View_Axis == 1 ? g[1] + 1 : mv.View_Axis == 2 ? g[2] + 1 : g[0] + 1;
    if (mv.Oblique_Axes[static_cast<std::size_t>(mv.View_Axis - 1)]) {
      uo = Oblique_Box.Box_X_Min;
      vo = Oblique_Box.Box_Y_Min;
      du = Oblique_Box.Box_X_Step;
      dv = Oblique_Box.Box_Y_Step;
      // The oblique grid has twice as many intervals as the map: 10 intervals give 11 normal nodes
      // and 21 oblique ones.
      nu = 2 * kh - 1;
      nv = 2 * kv - 1;
    } else {
      uo = f.H_Min;
      vo = f.V_Min;
      du = f.H_Step;
      dv = f.V_Step;
      nu = kh;
      nv = kv;
    }
  }
  // Refuses when the stored grid has other counts than the current view implies, and when a step
  // is zero, negative or NaN, before anything is divided by it.
  if (nu != s.nu || nv != s.nv || nu < 2 || nv < 2 || !(du > 0.0f) || !(dv > 0.0f)) return std::nullopt;
  const auto find = [](float t, float o, float d, int n) {
    for (int i = 1; i <= n - 1; ++i) {
      const float lo = o + static_cast<float>(i - 1) * d, hi = o + static_cast<float>(i) * d;
      // Only n - 1 intervals are tried, so node i + 1 exists. A point on a shared node falls to
      // the interval below it, and the tolerance admits a point just before the origin.
      if ((t >= lo && t <= hi) || std::fabs(t - lo) <= Near) return i;
    }
    return 0;
  };
  const int i = find(u, uo, du, nu), j = find(v, vo, dv, nv);
  if (i == 0 || j == 0) return std::nullopt;
  const float fu = (u - (uo + static_cast<float>(i - 1) * du)) / du;
  const float fv = (v - (vo + static_cast<float>(j - 1) * dv)) / dv;
  return bilinear(s(i, j), s(i + 1, j), s(i, j + 1), s(i + 1, j + 1), fu, fv);
}

std::array<int, 2> Sample_Oblique_Layer(int m) {
  const auto& d = Density;
  const auto& f = Section_Frame;
  const auto& b = Oblique_Box;
  const int axis = Map_View.View_Axis;
  const auto& g = d.Rho_Dims;
  const int nh = axis == 1 ? g[0] : axis == 2 ? g[1] : g[2];
  const int nv = axis == 1 ? g[1] : axis == 2 ? g[2] : g[0];
  const int nl = axis == 1 ? g[2] : axis == 2 ? g[0] : g[1];
  // Layer nl + 1 is the periodic image of layer 1: its values come from layer 1, while lc below
  // keeps the position of the far face.
  const int layer = m > nl ? 1 : m;
  const float lc = f.L_Min + static_cast<float>(m - 1) * f.L_Step;
  Point3 corner{};
  if (axis == 1) corner = {f.H_Min, f.V_Min, lc};
  else if (axis == 2) corner = {lc, f.H_Min, f.V_Min};
  else corner = {f.V_Min, lc, f.H_Min};
  const Point3 p0 = Frac_To_Cart(corner);
  const int cu = 2 * (nh + 1) - 1, cv = 2 * (nv + 1) - 1;
  auto& s = Section_Values;
  // A grid that is too small is left untouched, but the counts are still returned, so a caller can
  // learn the size needed.
  if (s.nu < cu || s.nv < cv || d.Rho.empty()) return {cu, cv};
  // The stored layer as a plane of nh x nv values with its two strides.
  const std::ptrdiff_t nx = g[0], nxy = static_cast<std::ptrdiff_t>(g[0]) * g[1];
  // Node (h, v), counted from 0, is at base + h * sh + v * sv, with x running fastest in the
  // store. For dimensions 4 x 5 x 6, view axis 3 and layer 2, base is 4, h steps along z by 20 and
  // v along x by 1.
  std::ptrdiff_t base = 0, sh = 1, sv = 1;
  if (axis == 1) base = (layer - 1) * nxy, sh = 1, sv = nx;
  else if (axis == 2) base = layer - 1, sh = nx, sv = nxy;
  else base = (layer - 1) * nx, sh = nxy, sv = 1;
  const float* rho = d.Rho.data() + base;
  const auto& mi = Model.Cell.Orth_Cr_cel;
  // The two in-section rows of the Cartesian-to-fraction matrix.
  const int rh = axis == 1 ? 1 : axis == 2 ? 2 : 3, rv = axis == 1 ? 2 : axis == 2 ? 3 : 1;
  const float fnh = static_cast<float>(nh), fnv = static_cast<float>(nv), hh = 1.0f / fnh, hv = 1.0f / fnv;
  const bool all = Map_View.Sum_All;
  for (int i = 1; i <= cu; ++i) {
    const float fh = b.Box_X_Min + static_cast<float>(i - 1) * b.Box_X_Step;
    for (int j = 1; j <= cv; ++j) {
      const float gv = b.Box_Y_Min + static_cast<float>(j - 1) * b.Box_Y_Step;
      Point3 c{};
      if (axis == 1) c = {fh, gv, p0[2]};
      else if (axis == 2) c = {p0[0], fh, gv};
      else c = {gv, p0[1], fh};
      // Box points outside the cell take the value of their periodic image through the wrap.
      const float a = Wrap(Clean(mi(rh, 1) * c[0] + mi(rh, 2) * c[1] + mi(rh, 3) * c[2]));
      const float e = Wrap(Clean(mi(rv, 1) * c[0] + mi(rv, 2) * c[1] + mi(rv, 3) * c[2]));
      int ih, iv;
      float fu, fv;
      interval(a, nh, fnh, hh, ih, fu);
      interval(e, nv, fnv, hv, iv, fv);
      const std::ptrdiff_t h0 = node(ih, nh) - 1, h1 = node(ih + 1, nh) - 1;
      const std::ptrdiff_t v0 = node(iv, nv) - 1, v1 = node(iv + 1, nv) - 1;
      const float val = bilinear(rho[h0 * sh + v0 * sv], rho[h1 * sh + v0 * sv], rho[h0 * sh + v1 * sv],
                                 rho[h1 * sh + v1 * sv], fu, fv);
      // The sign filter judges the value of this one layer, not the sum so far.
      if (all || sum_filter(val)) s(i, j) += val;
    }
  }
  return {cu, cv};
}

int Plane_Offsets(std::array<float, Max_Parallel_Planes>& w) {
  const auto& v = Map_View;
  if (!v.Add_Layers) {
    w[0] = v.Plane_Offset;
    return 1;
  }
  // Sum_From and Sum_To act as distances to either side, whatever their signs. An offset of 2 with
  // both at 1 gives planes from 1 to 3 in steps of 0.2, 11 in all.
  const float w0 = v.Plane_Offset - std::fabs(v.Sum_From), w1 = v.Plane_Offset + std::fabs(v.Sum_To);
  float step = std::fabs(w1 - w0) / 10.0f;
  // With both distances 0, a step of 1 puts the second plane past w1, so the loop ends with a
  // single plane instead of eleven equal ones.
  if (near0(step)) step = 1.0f;
  int n = 0;
  for (int k = 0; k < Max_Parallel_Planes; ++k) {
    const float t = w0 + static_cast<float>(k) * step;
    // The margin keeps rounding from dropping the last plane.
    if (t > w1 + Near) break;
    w[static_cast<std::size_t>(n++)] = t;
  }
  return n;
}

void Sample_Plane_Section() {
  const auto& v = Map_View;
  auto& s = Section_Values;
  if (s.nu < Plane_Nodes || s.nv < Plane_Nodes || Density.Rho.empty()) return;
  float du = std::fabs(v.Plane_Window[1] - v.Plane_Window[0]) / 49.0f;
  float dv = std::fabs(v.Plane_Window[3] - v.Plane_Window[2]) / 49.0f;
  if (near0(du)) du = 1.0f;
  if (near0(dv)) dv = 1.0f;
  std::array<float, Max_Parallel_Planes> w{};
  const int nw = Plane_Offsets(w);
  const double c1 = std::cos(double{v.Plane_Phi} * Deg_D), s1 = std::sin(double{v.Plane_Phi} * Deg_D);
  const double c2 = std::cos(double{v.Plane_Theta} * Deg_D), s2 = std::sin(double{v.Plane_Theta} * Deg_D);
  const auto& m = Model.Cell.Orth_Cr_cel;
  for (int k = 0; k < nw; ++k)
    for (int ju = 1; ju <= Plane_Nodes; ++ju) {
      const double u = double{v.Plane_Window[0]} + (ju - 1) * double{du};
      for (int jv = 1; jv <= Plane_Nodes; ++jv) {
        const double t = double{v.Plane_Window[2]} + (jv - 1) * double{dv};
        const double wk = w[static_cast<std::size_t>(k)];
        const double mm = c2 * u + s2 * wk;
        const P3d r = {c1 * mm - s1 * t, s1 * mm + c1 * t, -s2 * u + c2 * wk};
        P3d f{};
        for (int a = 1; a <= 3; ++a)
          f[static_cast<std::size_t>(a - 1)] = clean_d(m(a, 1) * r[0] + m(a, 2) * r[1] + m(a, 3) * r[2]);
        // Parallel planes add up as a plain sum, without the sign filter used for oblique layers.
        s(ju, jv) += static_cast<float>(rho_at_d(f));
      }
    }
}

}  // namespace qv::fourier
