/*
 * Adds linear restraints, and the distance, angle and moment restraints of each phase, to the
 * normal equations as extra observations. For each one the calculated value, the weight W/sigma^2
 * and delta = target - calculated are formed, and its derivatives become a list of terms that
 * add_to_normal_equations sums into VX and RJAC. Those arrays are added to and not cleared here,
 * so they must be set up before either Apply routine runs. Gradients found at a symmetry image are
 * carried back to the listed atom before they are used. A restraint without a usable weight is
 * skipped with a warning, while a soft one without a gradient still counts in the phase summary.
 */
#include "refinement/cycle/restraints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"

namespace qv::cycle {

namespace {

constexpr double Degrees_Per_Radian = 57.29577951308232;

using R3 = Restraint_Rotation;
// Indexed by the absolute symmetry code: 1 to 24 are the rotations on cubic axes, 25 to 36 those
// on hexagonal axes, and 0 is an all-zero placeholder. A negative code multiplies the matrix by
// -1. Restraint codes refer to these positions, so the order must not change.
constexpr std::array<Restraint_Rotation, 37> rotations = {{
    R3{},
    R3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},     R3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    R3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},   R3{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
    R3{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},     R3{{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
    R3{{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},   R3{{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
    R3{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},     R3{{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},
    R3{{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}},   R3{{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},
    R3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},    R3{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},
    R3{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},    R3{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    R3{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},    R3{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
    R3{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},  R3{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
    R3{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},    R3{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
    R3{{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},    R3{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},
    R3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},     R3{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},
    R3{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},   R3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
    R3{{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},    R3{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    R3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},    R3{{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}},
    R3{{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}},  R3{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},
    R3{{{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}},   R3{{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}},
}};

Restraint_Vector sub(const Restraint_Vector& a, const Restraint_Vector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Restraint_Vector scale(const Restraint_Vector& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// s R^T g: the gradient with respect to an image carried back to its atom.
Restraint_Vector back_to_atom(int code, const Restraint_Vector& g) {
  // The indices are swapped against Restraint_Image, which gives the transpose. Code 5 maps (x, y,
  // z) to (z, x, y), so a gradient (1, 0, 0) at the image becomes (0, 0, 1) at the atom. The code
  // must already be valid, since it indexes the table unchecked.
  const double s = code < 0 ? -1.0 : 1.0;
  const auto& r = rotations[static_cast<std::size_t>(std::abs(code))];
  Restraint_Vector out{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[static_cast<std::size_t>(i)] += s * r[k][i] * g[static_cast<std::size_t>(k)];
  return out;
}

// Coordinates are in elements 1 to 3 of Value; element 0 is not part of them.
Restraint_Vector position(int atom) {
  const auto& a = tables::Atom_Tables(atom);
  return {a.Value[1], a.Value[2], a.Value[3]};
}

// One restraint's derivative by coordinate: refined-parameter number,
// multiplier and derivative of the calculated value.
struct Term {
  int p = 0;
  double mu = 0.0, g = 0.0;
};

// Adds omega Delta J_p to VX(p) and omega J_p J_p' to RJAC(p, p') (p <= p')
// with J_p the sum of mu_q g_q over the coordinates q driven by p.
void add_to_normal_equations(const std::vector<Term>& terms, double omega, double delta, int npar) {
  auto& R = dimensions::Refinement_Arrays;
  std::array<int, 16> ps{};
  std::array<double, 16> js{};
  int n = 0;
  // Coordinates driven by one parameter are joined before any product is formed, otherwise their
  // cross terms would be lost. For a position x, -x with multipliers 1 and -1 and derivatives 0.3
  // and -0.2, J is 0.5.
  for (const Term& t : terms) {
    // A number below 1 belongs to a coordinate that is not refined, so it adds nothing.
    if (t.p < 1 || t.p > npar) continue;
    int k = 0;
    while (k < n && ps[static_cast<std::size_t>(k)] != t.p) ++k;
    if (k == n) {
      if (n == static_cast<int>(ps.size())) continue;
      ps[static_cast<std::size_t>(n)] = t.p;
      js[static_cast<std::size_t>(n++)] = 0.0;
    }
    js[static_cast<std::size_t>(k)] += t.mu * t.g;
  }
  for (int a = 0; a < n; ++a) {
    const int pa = ps[static_cast<std::size_t>(a)];
    const double ja = js[static_cast<std::size_t>(a)];
    R.VX(pa) += static_cast<float>(omega * delta * ja);
    for (int b = 0; b < n; ++b) {
      const int pb = ps[static_cast<std::size_t>(b)];
      // Only the triangle p <= p' is filled. The list is in order of first appearance, so the test
      // is on parameter numbers: with parameters 7 and 3, the pair (7, 3) is skipped and (3, 7) is
      // stored.
      if (pb < pa) continue;
      if (pb == pa && b != a) continue;
      R.RJAC(pa, pb) += static_cast<float>(omega * ja * js[static_cast<std::size_t>(b)]);
    }
  }
}

// Number and Code are indexed like Value, so first_slot 1 addresses the coordinates and 6 the
// moment components.
void atom_terms(std::vector<Term>& terms, int atom, const Restraint_Vector& g, int first_slot = 1) {
  const auto& a = tables::Atom_Tables(atom);
  for (int q = 0; q < 3; ++q) {
    const auto s = static_cast<std::size_t>(first_slot + q);
    terms.push_back({a.Number[s], a.Code[s], g[static_cast<std::size_t>(q)]});
  }
}

// One warning line of 80 characters.
void warn(std::string_view head, int row, std::string_view tail) {
  std::string line = runtime::Format_Text("(a,i3,a)", {head, row, tail});
  // Pads a short line with blanks and cuts a long one.
  line.resize(80, ' ');
  run_services::Write_Message(line);
}

// The weight W/sigma^2, or 0 when it is not a finite positive number.
double weight(float W, float sigma) {
  // A zero sigma gives infinity, or not a number when W is zero too, and both become weight 0,
  // which the callers take as not applied. With W = 1 and sigma = 0.02 the weight is 2500.
  const double w = static_cast<double>(W) / (static_cast<double>(sigma) * sigma);
  return std::isfinite(w) && w > 0.0 ? w : 0.0;
}

// Gathers count, weighted and plain squares of one kind of restraint in one phase. With nothing
// added the summary keeps its default values, which avoids a division by zero.
struct Sums {
  int n = 0;
  double weighted = 0.0, squared = 0.0;
  void add(double omega, double delta) {
    ++n;
    weighted += omega * delta * delta;
    squared += delta * delta;
  }
  tables::Restraint_Summary summary() const {
    tables::Restraint_Summary s;
    s.Count = n;
    if (n > 0) {
      s.Mean_Weighted = static_cast<float>(weighted / n);
      s.Rms = static_cast<float>(std::sqrt(squared / n));
    }
    return s;
  }
};

}  // namespace

const std::array<Restraint_Rotation, 37>& Point_Rotation_Table() { return rotations; }

// Code 0 is refused because its table entry is the zero matrix, which would collapse an atom onto
// the translation.
bool Valid_Symmetry_Code(int code) { return code != 0 && std::abs(code) <= 36; }

double Restraint_Metric::Length2(const Restraint_Vector& r) const { return Bilinear(r, r); }

// Forms u G v with the metric tensor G, by way of Gradient(u).
double Restraint_Metric::Bilinear(const Restraint_Vector& u, const Restraint_Vector& v) const {
  const Restraint_Vector g = Gradient(u);
  return g[0] * v[0] + g[1] * v[1] + g[2] * v[2];
}

// Returns G r, which is half the gradient of the squared length. The gradient of the length itself
// is this vector divided by the length, a step left to the caller.
Restraint_Vector Restraint_Metric::Gradient(const Restraint_Vector& r) const {
  const double u = a * r[0], v = b * r[1], w = c * r[2];
  return {a * (u + v * cos_gamma + w * cos_beta), b * (v + u * cos_gamma + w * cos_alpha),
          c * (w + u * cos_beta + v * cos_alpha)};
}

Restraint_Metric Phase_Restraint_Metric(int ph) {
  const auto& cell = tables::Phase_Line_Tables(ph, 1).Pattern_Cell;
  Restraint_Metric m;
  m.a = cell[0];
  m.b = cell[1];
  m.c = cell[2];
  m.cos_alpha = math::Cos_Degrees(static_cast<double>(cell[3]));
  m.cos_beta = math::Cos_Degrees(static_cast<double>(cell[4]));
  m.cos_gamma = math::Cos_Degrees(static_cast<double>(cell[5]));
  return m;
}

// The image is the rotated, optionally inverted position plus the translation. Code -1 with x =
// (0.2, 0.3, 0.4) and t = (1, 0, 0) gives (0.8, -0.3, -0.4). An invalid code applies the
// translation alone.
Restraint_Vector Restraint_Image(int code, const Restraint_Vector& x, const std::array<float, 3>& t) {
  Restraint_Vector y{t[0], t[1], t[2]};
  if (!Valid_Symmetry_Code(code)) return {x[0] + t[0], x[1] + t[1], x[2] + t[2]};
  const double s = code < 0 ? -1.0 : 1.0;
  const auto& r = rotations[static_cast<std::size_t>(std::abs(code))];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) y[static_cast<std::size_t>(i)] += s * r[i][k] * x[static_cast<std::size_t>(k)];
  return y;
}

// The two gradients are still multiplied by d, so that a zero distance causes no division here;
// Apply_Soft_Restraints divides by d after testing it. Rows count from 1.
void Calc_Restraint_Distance(const Restraint_Vector& xi, const Restraint_Vector& xj, double& d,
                             Restraint_Vector& grad_i, Restraint_Vector& grad_j, int ph, int row) {
  const auto& r = tables::Soft_Constraints[static_cast<std::size_t>(ph)].Distances[static_cast<std::size_t>(row - 1)];
  const Restraint_Metric m = Phase_Restraint_Metric(ph);
  const Restraint_Vector diff = sub(xi, Restraint_Image(r.Code, xj, r.T));
  // Rounding can leave the square slightly below zero, which the square root must not see.
  d = std::sqrt(std::max(m.Length2(diff), 0.0));
  grad_i = m.Gradient(diff);
  grad_j = scale(back_to_atom(r.Code, grad_i), -1.0);
}

void Calc_Restraint_Angle(const Restraint_Vector& xi, const Restraint_Vector& xj, const Restraint_Vector& xk,
                          double& angle, Restraint_Vector& grad_i, Restraint_Vector& grad_j,
                          Restraint_Vector& grad_k, bool& defined, int ph, int row) {
  const auto& r = tables::Soft_Constraints[static_cast<std::size_t>(ph)].Angles[static_cast<std::size_t>(row - 1)];
  const Restraint_Metric m = Phase_Restraint_Metric(ph);
  const Restraint_Vector xj1 = Restraint_Image(r.Code2, xj, r.T2);
  const Restraint_Vector xk1 = Restraint_Image(r.Code3, xk, r.T3);
  const Restraint_Vector U = sub(xi, xj1), V = sub(xk1, xj1);
  const double lu = std::sqrt(std::max(m.Length2(U), 0.0)), lv = std::sqrt(std::max(m.Length2(V), 0.0));
  grad_i = grad_j = grad_k = Restraint_Vector{};
  defined = false;
  angle = 0.0;
  if (lu < 1.0e-6 || lv < 1.0e-6) return;
  // Rounding can push the cosine just past 1 in size, where the arc cosine is undefined.
  const double cosa = std::clamp(m.Bilinear(U, V) / (lu * lv), -1.0, 1.0);
  angle = math::Acos_Degrees(cosa);
  const double sin2 = std::fabs(1.0 - cosa * cosa);
  // The gradient contains 1/sin, which has no finite value for a straight or zero angle.
  if (sin2 < 1.0e-12) return;
  defined = true;
  const Restraint_Vector gu = m.Gradient(U), gv = m.Gradient(V);
  Restraint_Vector dU{}, dV{};
  for (int q = 0; q < 3; ++q) {
    const auto s = static_cast<std::size_t>(q);
    dU[s] = gv[s] / (lu * lv) - cosa * gu[s] / (lu * lu);
    dV[s] = gu[s] / (lu * lv) - cosa * gv[s] / (lv * lv);
  }
  // Turns a derivative of the cosine into one of the angle in degrees: d(angle) = -57.3 d(cos) /
  // sin.
  const double f = -Degrees_Per_Radian / std::sqrt(sin2);
  // The image of J is subtracted in both U and V, so its gradient is minus the sum of theirs.
  const Restraint_Vector dJ = {-(dU[0] + dV[0]), -(dU[1] + dV[1]), -(dU[2] + dV[2])};
  grad_i = scale(dU, f);
  grad_j = scale(back_to_atom(r.Code2, dJ), f);
  grad_k = scale(back_to_atom(r.Code3, dV), f);
}

// The calculated value is the sum of coefficient times current parameter value. With two
// coefficients of 1, values 0.45 and 0.60, target 1, sigma 0.01 and W = 1, delta is -0.05, the
// weight 10000 and the contribution to the sum 25.
void Apply_Linear_Restraints(float W, int NPAR) {
  // Reset before the early return, so that a run without linear restraints does not keep an old
  // total.
  tables::Linear_Restraint_Sum = 0.0f;
  const int nli = std::min(tables::Job_Controls.NLI, tables::Max_Linear_Restraints);
  if (nli < 1) return;
  const auto& R = dimensions::Refinement_Arrays;
  double sum = 0.0;
  std::vector<Term> terms;
  for (int k = 1; k <= nli; ++k) {
    auto& lr = tables::Linear_Restraints[static_cast<std::size_t>(k)];
    terms.clear();
    double v = 0.0;
    for (int t = 1; t <= std::clamp(lr.Terms, 0, tables::Max_Restraint_Terms); ++t) {
      const int p = lr.Parameter[static_cast<std::size_t>(t)];
      if (p < 1 || p > NPAR) continue;
      const double c = lr.Coefficient[static_cast<std::size_t>(t)];
      v += c * R.VALX(p);
      terms.push_back({p, 1.0, c});
    }
    // Set before the weight is tested, so the current value is available even for a restraint that
    // is not applied.
    lr.Current = static_cast<float>(v);
    const double omega = weight(W, lr.Sigma);
    if (omega == 0.0) {
      warn(" => Warning linear restraint: ", k, " not applied (standard deviation 0)!");
      continue;
    }
    const double delta = lr.Value - v;
    sum += omega * delta * delta;
    // The multiplier in these terms is 1, because a coefficient acts on the parameter itself and
    // not through a coordinate.
    add_to_normal_equations(terms, omega, delta, NPAR);
  }
  tables::Linear_Restraint_Sum = static_cast<float>(sum);
}

// Handles the phases in order, each with distances, then angles, then moments, and writes one
// summary per phase. Rows are refused before any calculation when an atom is 0 or a symmetry code
// is invalid, as the geometry routines do not check this themselves.
void Apply_Soft_Restraints(float W, int NPAR) {
  int offset = 0;
  std::vector<Term> terms;
  for (int ph = 1; ph <= std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); ++ph) {
    const auto& phase = tables::Phase_Tables(ph);
    auto& set = tables::Soft_Constraints[static_cast<std::size_t>(ph)];
    auto& summary = tables::Restraint_Summaries[static_cast<std::size_t>(ph)];
    summary = tables::Phase_Restraint_Summaries{};
    // Taken before this phase's atoms are added, so atoms here + 1 to here + Nat are its own. The
    // moment loop depends on this range.
    const int here = offset;
    offset += phase.Nat;
    Sums dist, ang, mom;

    // Takes the smaller of the declared count and the stored rows, so a count that is too large
    // cannot index past the end.
    const int ndis = std::min(std::max(phase.Dis, 0), static_cast<int>(set.Distances.size()));
    for (int i = 1; i <= ndis; ++i) {
      auto& r = set.Distances[static_cast<std::size_t>(i - 1)];
      if (r.I == 0 || r.J == 0 || !Valid_Symmetry_Code(r.Code)) {
        warn(" => Warning distance constraint: ", i, " not applied!");
        continue;
      }
      double d = 0.0;
      Restraint_Vector gi, gj;
      Calc_Restraint_Distance(position(r.I), position(r.J), d, gi, gj, ph, i);
      r.Calculated = static_cast<float>(d);
      const double omega = weight(W, r.Sigma), delta = r.Target - d;
      if (omega == 0.0) {
        warn(" => Warning distance constraint: ", i, " not applied (standard deviation 0)!");
        continue;
      }
      dist.add(omega, delta);
      // Coinciding atoms give no direction for the gradient, and the division by d below would
      // fail. The deviation has already been counted in the summary.
      if (d < 1.0e-6) {
        warn(" => Warning distance constraint: ", i, " has a zero distance: no derivatives");
        continue;
      }
      terms.clear();
      // Dividing by d turns the metric product from Calc_Restraint_Distance into the true
      // derivative of the distance.
      atom_terms(terms, r.I, scale(gi, 1.0 / d));
      atom_terms(terms, r.J, scale(gj, 1.0 / d));
      add_to_normal_equations(terms, omega, delta, NPAR);
    }

    const int nang = std::min(std::max(tables::Phase_Tables.kept[static_cast<std::size_t>(ph)].Ang, 0),
                              static_cast<int>(set.Angles.size()));
    for (int i = 1; i <= nang; ++i) {
      auto& r = set.Angles[static_cast<std::size_t>(i - 1)];
      if (r.I == 0 || r.J == 0 || r.K == 0 || !Valid_Symmetry_Code(r.Code2) || !Valid_Symmetry_Code(r.Code3)) {
        warn(" => Warning angle constraint: ", i, " not applied!");
        continue;
      }
      double a = 0.0;
      bool defined = false;
      Restraint_Vector gi, gj, gk;
      Calc_Restraint_Angle(position(r.I), position(r.J), position(r.K), a, gi, gj, gk, defined, ph, i);
      r.Calculated = static_cast<float>(a);
      const double omega = weight(W, r.Sigma), delta = r.Target - a;
      if (omega == 0.0) {
        warn(" => Warning angle constraint: ", i, " not applied (standard deviation 0)!");
        continue;
      }
      ang.add(omega, delta);
      if (!defined) {
        warn(" => Warning angle constraint: ", i, " at 0 or 180 degrees: no derivatives");
        continue;
      }
      terms.clear();
      atom_terms(terms, r.I, gi);
      atom_terms(terms, r.J, gj);
      atom_terms(terms, r.K, gk);
      add_to_normal_equations(terms, omega, delta, NPAR);
    }

    if (phase.Mom != 0) {
      const int jbt = phase.Jbt;
      // For these phase types slots 6 to 8 hold three moment components; for the others slot 6
      // holds the restrained value itself, with derivative 1.
      const bool components = jbt == 1 || jbt == 10 || jbt == 15;
      const Restraint_Metric m = Phase_Restraint_Metric(ph);
      for (int at = here + 1; at <= std::min(here + phase.Nat, tables::Max_Atoms); ++at) {
        const auto& atom = tables::Atom_Tables(at);
        if (atom.N_t == 0 || atom.N_t == 2) continue;
        for (std::size_t i = 0; i < set.Moments.size(); ++i) {
          const auto& r = set.Moments[i];
          // Rows are matched to atoms by label, ignoring trailing blanks. One row applies to each
          // atom of the phase with that label, so the summary's count can exceed the number of
          // rows.
          if (runtime::Trim_Right(r.Label.view()) != runtime::Trim_Right(atom.Label.view())) continue;
          const double omega = weight(W, r.Sigma);
          if (omega == 0.0) {
            warn(" => Warning moment constraint: ", static_cast<int>(i) + 1, " not applied (standard deviation 0)!");
            continue;
          }
          terms.clear();
          double delta = 0.0;
          bool derivatives = true;
          if (components) {
            const double mx = atom.Value[6], my = atom.Value[7], mz = atom.Value[8];
            // The components lie along the cell axes but are not scaled by the axis lengths, so
            // only the cosines enter and Length2 would be wrong here. Components 3, 4, 0 give a
            // modulus of 5 for gamma = 90 degrees and sqrt(13), about 3.61, for 120 degrees.
            const double m2 = mx * mx + my * my + mz * mz + 2.0 * mx * my * m.cos_gamma + 2.0 * mx * mz * m.cos_beta +
                              2.0 * my * mz * m.cos_alpha;
            const double mod = std::sqrt(std::max(m2, 0.0));
            delta = r.Target - mod;
            // The derivatives divide by the modulus, so a vanishing moment has none. It still
            // enters the summary below.
            derivatives = mod >= 1.0e-6;
            if (derivatives)
              atom_terms(terms, at,
                         {(mx + my * m.cos_gamma + mz * m.cos_beta) / mod, (my + mx * m.cos_gamma + mz * m.cos_alpha) / mod,
                          (mz + mx * m.cos_beta + my * m.cos_alpha) / mod},
                         6);
          } else {
            delta = r.Target - atom.Value[6];
            terms.push_back({atom.Number[6], atom.Code[6], 1.0});
          }
          mom.add(omega, delta);
          if (!derivatives) {
            warn(" => Warning moment constraint: ", static_cast<int>(i) + 1, " has a zero moment: no derivatives");
            continue;
          }
          add_to_normal_equations(terms, omega, delta, NPAR);
        }
      }
    }
    // Written for each phase, also when it has no restraints, so values of the previous cycle do
    // not remain.
    summary.Distance = dist.summary();
    summary.Angle = ang.summary();
    summary.Moment = mom.summary();
  }
}

}  // namespace qv::cycle
