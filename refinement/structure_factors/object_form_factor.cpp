/*
 * Computes the complex form factor of an atom that stands for an object, with its derivatives
 * stored by atom slot. The dispatch routine sends a call to the SASH expansion or to
 * Calc_Object_Form_Factor, which settles the simple kinds (one-species sphere, free anomalous
 * terms, solid sphere, magnetic models) from the atom's slots alone. A shaped object goes further:
 * its parameters and orientation matrices come from a cache shared by all calls, the scattering
 * vector is turned into the object frame, and the shape formula is evaluated for that direction.
 * Derivatives by the orientation angles then follow from those by polar angle and azimuth. The
 * cache is emptied when the cycle number changes, so parameters altered within a cycle are not
 * seen until the next one or a reset.
 */
#include "refinement/structure_factors/object_form_factor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/math/special_functions.h"
#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

constexpr double Four_Pi = 12.566370614359172;
constexpr double Four_Pi_Thirds = 4.1887903;
constexpr int Max_Objects = 100;
constexpr int Listing_Unit = 7;
using Mat = std::array<std::array<double, 3>, 3>;

// The cache of the shaped objects, renewed every cycle.
struct Object_Entry {
  // False makes the next call for this atom copy its slots and rebuild the matrices. The other
  // members are meaningful only while it is true.
  bool set = false;
  // Slot s sits at index s - 19, so the angles Phi, Th. and Chi of slots 26, 27 and 28 are p[7],
  // p[8] and p[9].
  std::array<float, 13> p{};  // slots 19..31 by slot - 19 (25 unused)
  Mat O{};
  Mat dO[3]{};  // dO/d(Phi, Th., Chi)
};
struct Object_Cache {
  // Cycle for which the entries hold. The start value -1 differs from any cycle number of 0 or
  // more, so the first call of a run clears the entries.
  int cycle = -1;
  // Indexed directly by atom number, with element 0 unused, hence the one extra element.
  std::vector<Object_Entry> entry = std::vector<Object_Entry>(Max_Objects + 1);
};
Object_Cache cache;

// Sines and cosines of four doubles.
void sincos4(const double x[4], double s[4], double c[4]) {
  for (int i = 0; i < 4; ++i) {
    s[i] = std::sin(x[i]);
    c[i] = std::cos(x[i]);
  }
}

// J1 of any real argument (J1 is odd; the library's takes x >= 0).
double bessel_j1(double x) { return x < 0.0 ? -std::cyl_bessel_j(1.0, -x) : std::cyl_bessel_j(1.0, x); }

float slot(const tables::Atom_Entry& a, int s) { return a.Value[static_cast<std::size_t>(s)]; }

// When this is false the callers leave the derivative arrays cleared and can take shorter paths
// for fo alone.
bool derivatives_wanted(int ph) {
  const auto& J = tables::Job_Controls;
  return J.Number_Of_Refined_Parameters != 0 && std::abs(J.Cry) < 2 && !tables::Phase_Tables(ph).Fixed_Structure;
}

// The scattering factor of species |j| of pattern n with f' (converted to
// electrons when the phase's Jtyp is 4 in magnitude), and its f''.
[[gnu::always_inline]] inline void species_factor(int n, int ph, int j, float s2, bool with_fp, bool electrons_ok,
                                                  double& fx, double& g) {
  // The species number arrives negative as the mark of an object, and its magnitude indexes the
  // scattering table. A number outside the table gives fx = 0 and g = 0 instead of a read past its
  // end.
  const int s = std::abs(j);
  fx = 0.0;
  g = 0.0;
  if (s < 1 || s > tables::Max_Scattering_Entries) return;
  const auto& e = tables::Scattering_Tables(s, n);
  const auto& c = e.Coeff;
  const double q = s2;
  // Four Gaussians in q plus a constant: amplitudes in the odd elements 1 to 7, exponents in the
  // even elements 2 to 8, the constant in element 9. At q = 0 the sum is c[1] + c[3] + c[5] + c[7]
  // + c[9].
  fx = c[1] * std::exp(-double(c[2]) * q) + c[3] * std::exp(-double(c[4]) * q) + c[5] * std::exp(-double(c[6]) * q) +
       c[7] * std::exp(-double(c[8]) * q) + c[9];
  if (with_fp) fx += e.Real1;
  // The Mott-Bethe relation, with c[11] in the place of the nuclear charge. It divides by q, so s2
  // = 0 keeps the unconverted value.
  if (electrons_ok && std::abs(tables::Phase_Pattern_Tables(ph, n).Jtyp) == 4 && s2 > 0.0f)
    fx = 0.023934 * (double(c[11]) - fx) / q;
  g = e.Real2;
}

// Rotation by Euler angles a (Phi), b (Th.) and c (Chi), used as q' = O q. The third row is the
// object's z axis in the Cartesian frame, with polar angle b and azimuth a. All angles zero give
// the identity. At b = 0 the elements depend on a + c only, for example O[0][0] = cos(a + c), so
// the derivatives by Phi and Chi coincide there and the two angles cannot be told apart.
Mat orientation(double a, double b, double c) {
  const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
               cc = std::cos(c);
  Mat O{};
  O[0][0] = ca * cb * cc - sa * sc;
  O[1][0] = -ca * cb * sc - sa * cc;
  O[2][0] = ca * sb;
  O[0][1] = sa * cb * cc + ca * sc;
  O[1][1] = ca * cc - sa * cb * sc;
  O[2][1] = sa * sb;
  O[0][2] = -sb * cc;
  O[1][2] = sb * sc;
  O[2][2] = cb;
  return O;
}

// dO/d(angle) for angle 0 (Phi), 1 (Th.), 2 (Chi).
Mat orientation_derivative(double a, double b, double c, int which) {
  const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
               cc = std::cos(c);
  // Elements not assigned below stay zero because they do not contain the angle: the third column
  // of O is free of Phi and the third row free of Chi. A change of convention in orientation() has
  // to be carried into all three branches.
  Mat D{};
  if (which == 0) {
    D[0][0] = -sa * cb * cc - ca * sc;
    D[1][0] = sa * cb * sc - ca * cc;
    D[2][0] = -sa * sb;
    D[0][1] = ca * cb * cc - sa * sc;
    D[1][1] = -sa * cc - ca * cb * sc;
    D[2][1] = ca * sb;
  } else if (which == 1) {
    D[0][0] = -ca * sb * cc;
    D[1][0] = ca * sb * sc;
    D[2][0] = ca * cb;
    D[0][1] = -sa * sb * cc;
    D[1][1] = sa * sb * sc;
    D[2][1] = sa * cb;
    D[0][2] = -cb * cc;
    D[1][2] = cb * sc;
    D[2][2] = -sb;
  } else {
    D[0][0] = -ca * cb * sc - sa * cc;
    D[1][0] = -ca * cb * cc + sa * sc;
    D[0][1] = -sa * cb * sc + ca * cc;
    D[1][1] = -ca * sc - sa * cb * cc;
    D[0][2] = sb * sc;
    D[1][2] = sb * cc;
  }
  return D;
}

std::array<double, 3> mat_vec(const Mat& M, const double q[3]) {
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i) r[i] = M[i][0] * q[0] + M[i][1] * q[1] + M[i][2] * q[2];
  return r;
}

// The direction of the scattering vector in the object frame as the sines
// and cosines of its polar angle theta and azimuth phi.
struct Direction {
  double st = 0, ct = 1, sp = 0, cp = 1;
};

Direction direction_of_angles(double theta, double phi) {
  return {std::sin(theta), std::cos(theta), std::sin(phi), std::cos(phi)};
}

// Of a vector v: theta in [0, pi] from the z axis (0 when x0 or v
// vanishes), phi from the x axis; a vector within 1e-8 of the y-z plane
// takes phi = +-pi/2. The sines and cosines come from the components
// themselves, with no angle formed.
Direction direction(const std::array<double, 3>& v, double x0) {
  // The defaults st = 0 and ct = 1 stand for theta = 0 and survive when x0 or v vanishes. Only
  // ratios of components enter, so the length of v matters just for the thresholds. Example: v =
  // (3, 0, 4) has rho = 3 and r = 5, giving ct = 0.8, st = 0.6, cp = 1 and sp = 0.
  Direction d;
  const double rho2 = v[0] * v[0] + v[1] * v[1];
  const double r = std::sqrt(rho2 + v[2] * v[2]);
  const double rho = std::sqrt(rho2);
  if (x0 > 1e-8 && r > 0.0) {
    // The clamp keeps rounding in the square root from giving a cosine or sine slightly above 1.
    d.ct = std::clamp(v[2] / r, -1.0, 1.0);
    d.st = std::min(rho / r, 1.0);
  }
  if (std::fabs(v[0]) > 1e-8) {
    d.cp = v[0] / rho;
    d.sp = v[1] / rho;
  } else {
    // The cosine of the double nearest pi/2 is about 6e-17, not exactly 0, which matches what
    // direction_of_angles gives for phi = pi/2.
    static const double c_half = std::cos(M_PI / 2);
    d.cp = c_half;
    d.sp = v[1] > 0.0 ? 1.0 : -1.0;
  }
  return d;
}

// Phi(X) = 3 (sin X - X cos X) / X^3 and its derivative, given sin X and
// cos X.
void sphere_term(double X, double s, double c, double& f, double& df) {
  // The derivative is by X itself, so callers multiply by dX/dR, dX/de or dX/dtheta. The function
  // is 1 at X = 0, and volume factors are applied outside.
  if (std::fabs(X) <= 1e-8) {
    f = 1.0;
    df = 0.0;
    return;
  }
  if (std::fabs(X) < 1e-2) {
    // The series keeps the digits the difference would lose.
    f = 1.0 - X * X / 10.0 + X * X * X * X / 280.0;
    // The term-by-term derivative of the series above: -2X/10 + 4X^3/280. The two must be changed
    // together.
    df = -X / 5.0 + X * X * X / 70.0;
    return;
  }
  f = 3.0 * (s - X * c) / (X * X * X);
  df = 9.0 / (X * X) * (s / 3.0 + c / X - s / (X * X));
}

void sincos1(double x, double& s, double& c) {
  s = std::sin(x);
  c = std::cos(x);
}

void sphere_term(double X, double& f, double& df) {
  double s, c;
  sincos1(X, s, c);
  sphere_term(X, s, c, f, df);
}

// Derivatives go out in the order Lx, Ly, Lz, theta, phi, cleared first so that an early return
// leaves zeros. For small arguments the sines become a, b and c, and F tends to 8 Lx Ly Lz, the
// volume of a box with these half-lengths: 1, 2 and 3 give 48.
double box(double x0, double Lx, double Ly, double Lz, const Direction& u, bool want, double d[5]) {
  for (int i = 0; i < 5; ++i) d[i] = 0.0;
  const double st = u.st, ct = u.ct, sp = u.sp, cp = u.cp;
  const double s2p = 2.0 * sp * cp;
  const double Q = x0 * x0 * x0 * st * st * ct * s2p;
  if (std::fabs(Lx) < 1e-8 || std::fabs(Ly) < 1e-8 || std::fabs(Lz) < 1e-8 || std::fabs(Q) < 1e-8) return 1.0;
  const double a = x0 * Lx * st * cp, b = x0 * Ly * st * sp, c = x0 * Lz * ct;
  // The last element only fills the group of four that sincos4 takes.
  const double arg[4] = {a, b, c, 0.0};
  double sv[4], cv[4];
  sincos4(arg, sv, cv);
  const double sa = sv[0], sb = sv[1], sc = sv[2];
  const double F = 16.0 * sa * sb * sc / Q;
  if (!want) return F;
  const double ca = cv[0], cb = cv[1], cc = cv[2];
  // The derivative of a by Lx is a / Lx, since a is proportional to Lx; likewise for b and c. The
  // guard above has already excluded lengths near 0, so the divisions hold.
  d[0] = 16.0 * ca * (a / Lx) * sb * sc / Q;
  d[1] = 16.0 * sa * cb * (b / Ly) * sc / Q;
  d[2] = 16.0 * sa * sb * cc * (c / Lz) / Q;
  // Derivatives of a, b, c and Q by theta, combined by the quotient rule as (numerator' - F Q') /
  // Q. The phi block below has no term for c, which does not depend on phi.
  const double a_t = x0 * Lx * ct * cp, b_t = x0 * Ly * ct * sp, c_t = -x0 * Lz * st;
  const double Q_t = x0 * x0 * x0 * s2p * (2 * st * ct * ct - st * st * st);
  d[3] = 16.0 * (ca * a_t * sb * sc + sa * cb * b_t * sc + sa * sb * cc * c_t) / Q - F * Q_t / Q;
  const double a_p = -x0 * Lx * st * sp, b_p = x0 * Ly * st * cp;
  const double Q_p = 2.0 * x0 * x0 * x0 * st * st * ct * (cp * cp - sp * sp);
  d[4] = 16.0 * (ca * a_p * sb * sc + sa * cb * b_p * sc) / Q - F * Q_p / Q;
  return F;
}

// fo of one shape and its derivatives by theta_q, phi_q and the parameters
// (P19..P24 in dp[0..5], w1..w3 in dw[0..2]).
double shape(std::string_view typ, double x0, const double p[6], double e, const double w[3], const Direction& u,
             bool want, double& dt, double& dph, double dp[6], double dw[3]) {
  // Everything is zeroed before the kind is looked at, so a kind that lacks a parameter, or a path
  // that returns early, reports a zero derivative for it.
  dt = dph = 0.0;
  for (int i = 0; i < 6; ++i) dp[i] = 0.0;
  for (int i = 0; i < 3; ++i) dw[i] = 0.0;
  if (typ == "ELLI") {
    const double st = u.st, ct = u.ct;
    // An axis ratio e stretches the spheroid along its z axis, and R sqrt(g) is the radius of the
    // sphere that scatters alike in this direction. With e = 1, g is 1 for every theta and the
    // angular dependence disappears.
    const double g = st * st + e * e * ct * ct, rg = std::sqrt(g);
    double fo = 0.0, sum_e = 0.0;
    const double Xs[4] = {p[0] * x0 * rg, p[1] * x0 * rg, p[2] * x0 * rg, 0.0};
    double sX[4], cX[4];
    sincos4(Xs, sX, cX);
    for (int i = 0; i < 3; ++i) {
      const double R = p[i], X = Xs[i];
      double f, df;
      sphere_term(X, sX[i], cX[i], f, df);
      const double R3 = R * R * R;
      // Volume times weight times the normalised sphere function, summed over three concentric
      // spheroids that share e. With x0 = 0, R = 2, e = 1.5 and w = 1 a term is 4.18879 * 1.5 * 8
      // = 50.27. A radius or weight of 0 drops its spheroid out of the sum.
      fo += Four_Pi_Thirds * e * w[i] * R3 * f;
      sum_e += w[i] * R3 * f;
      if (!want) continue;
      dp[i] = Four_Pi_Thirds * e * w[i] * (3.0 * R * R * f + R3 * df * x0 * rg);
      dw[i] = Four_Pi_Thirds * e * R3 * f;
      if (rg > 0.0) {
        // The ratio e acts twice: through X, collected here for each spheroid, and through the
        // volume factor, added after the loop from sum_e. The division needs rg > 0, which fails
        // only when e and st both vanish.
        dp[3] += Four_Pi_Thirds * e * w[i] * R3 * df * R * x0 * (e * ct * ct) / rg;
        dt += Four_Pi_Thirds * e * w[i] * R3 * df * R * x0 * (st * ct * (1.0 - e * e)) / rg;
      }
    }
    if (want) dp[3] += Four_Pi_Thirds * sum_e;
    return fo;
  }
  if (typ == "CYLI") {
    const double st = u.st, ct = u.ct, s2t = 2.0 * st * ct;
    if (!(x0 > 1e-8 && std::fabs(s2t) > 1e-8)) return 0.0;
    // Inner radius, outer radius and height of the tube. Both radial terms are added with their
    // own weights, so the inner one is subtracted only if its weight has the opposite sign.
    const double Ri = p[0], Re = p[1], H = p[2];
    const double yi = x0 * Ri * st, ye = x0 * Re * st, z = x0 * H * ct;
    const double J1i = bessel_j1(yi), J1e = bessel_j1(ye);
    const double pre = Four_Pi / (x0 * x0);
    // pre / s2t runs beside the Bessel functions, off the chain of
    // dependent operations.
    const double pre_s2t = pre / s2t;
    double sz, cz;
    sincos1(z, sz, cz);
    const double A = w[0] * Ri * J1i + w[1] * Re * J1e;
    const double fo = pre_s2t * A * sz;
    if (!want || !(std::fabs(x0 * st) > 1e-8 && std::fabs(yi) > 1e-8)) return fo;
    // Derivative of J1, from J1'(y) = J0(y) - J1(y)/y. Near y = 0 the quotient tends to 1/2 and J0
    // to 1, hence the limit 0.5.
    auto dJ1 = [](double y) {
      return std::fabs(y) > 1e-8 ? math::Bessel_J0(static_cast<float>(y)) - bessel_j1(y) / y
                                 : 0.5;
    };
    const double dJi = dJ1(yi), dJe = dJ1(ye);
    dp[0] = pre * w[0] * (J1i + Ri * dJi * x0 * st) * sz / s2t;
    dp[1] = pre * w[1] * (J1e + Re * dJe * x0 * st) * sz / s2t;
    dp[2] = pre * A * cz * x0 * ct / s2t;
    dw[0] = pre * Ri * J1i * sz / s2t;
    dw[1] = pre * Re * J1e * sz / s2t;
    const double dA = w[0] * Ri * dJi * x0 * Ri * ct + w[1] * Re * dJe * x0 * Re * ct;
    // Product rule over the three factors that contain theta: the Bessel sum, sin z and 1 / sin(2
    // theta). The last contributes -2 cos(2 theta) / sin(2 theta)^2.
    dt = pre * (dA * sz / s2t + A * cz * (-x0 * H * st) / s2t - A * sz * 2.0 * (ct * ct - st * st) / (s2t * s2t));
    return fo;
  }
  // Two boxes with the same centre and orientation, with lengths in p[0..2] and p[3..5]. Since fo
  // is linear in the weights, the derivative by a weight is just the factor of its box.
  if (typ == "PARA") {
    double d1[5], d2[5];
    const double F1 = box(x0, p[0], p[1], p[2], u, want, d1);
    const double F2 = box(x0, p[3], p[4], p[5], u, want, d2);
    if (want) {
      for (int i = 0; i < 3; ++i) {
        dp[i] = w[0] * d1[i];
        dp[3 + i] = w[1] * d2[i];
      }
      dt = w[0] * d1[3] + w[1] * d2[3];
      dph = w[0] * d1[4] + w[1] * d2[4];
      dw[0] = F1;
      dw[1] = F2;
    }
    return w[0] * F1 + w[1] * F2;
  }
  // A kind without a shape formula acts as a constant factor 1 with zero derivatives.
  return 1.0;
}

// The shape factor with its twelve derivatives, the angle ones by the chain
// rule through q' = O(Phi, Th., Chi) q (dO the derivatives of O by the three
// angles).
double shape_with_angles(std::string_view typ, const Mat& O, const Mat dO[3], double x0, const double p[6], double e,
                         const double w[3], const double q[3], bool want, double D[12]) {
  const auto qp = mat_vec(O, q);
  const Direction u = direction(qp, x0);
  double dt, dph, dp[6], dw[3];
  const double fo = shape(typ, x0, p, e, w, u, want, dt, dph, dp, dw);
  if (!want) return fo;  // D untouched: the caller reads it only with derivatives
  for (int i = 0; i < 3; ++i) D[i] = 0.0;
  for (int i = 0; i < 6; ++i) D[3 + i] = dp[i];
  for (int i = 0; i < 3; ++i) D[9 + i] = dw[i];
  // A rotation changes the direction of q' but not its length, so the object's angles reach fo
  // only through theta and phi of q'. With q' = 0 there is no direction and the three angle
  // derivatives stay 0.
  const double r2 = qp[0] * qp[0] + qp[1] * qp[1] + qp[2] * qp[2];
  const double rho2 = qp[0] * qp[0] + qp[1] * qp[1];
  if (r2 <= 0.0) return fo;
  const double r = std::sqrt(r2), rho = std::sqrt(rho2);
  for (int which = 0; which < 3; ++which) {
    const auto dq = mat_vec(dO[which], q);
    double dtheta = 0.0, dphi = 0.0;
    if (rho > 1e-12 * r && x0 > 1e-8) {
      // theta = acos(q3 / r): d theta = (q3 (q . dq) / r^2 - dq3) / rho.
      const double qdq = qp[0] * dq[0] + qp[1] * dq[1] + qp[2] * dq[2];
      dtheta = (qp[2] * qdq / r2 - dq[2]) / rho;
    }
    // From phi = atan2(q'1, q'0). On the z axis the azimuth is undefined and its share is left
    // out.
    if (rho2 > 1e-24) dphi = (qp[0] * dq[1] - qp[1] * dq[0]) / rho2;
    D[which] = dt * dtheta + dph * dphi;
  }
  return fo;
}

// Th. (slot 27) is printed before Phi (slot 26), so the argument order differs from the slot order
// and has to stay in step with the format texts. Other kinds print nothing.
void list_object(const tables::Atom_Entry& a, std::string_view typ, const Object_Entry& o) {
  auto P = [&](int s) { return o.p[static_cast<std::size_t>(s - 19)]; };
  const float x = slot(a, 1), y = slot(a, 2), z = slot(a, 3);
  if (typ == "ELLI") {
    runtime::Write_Formatted(
        Listing_Unit,
        "(/,' ==> ',A,'    ',3F8.5,/,'       R1=',F6.3,'   R2=',F6.3,'   R3=',F6.3,'   Exc.=',F7.3,/,'       Th.=',"
        "F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'       D.sh1.=',F8.3,'   D.sh2=',F8.3,'   D.sh3=',F8.3)",
        {a.Label, x, y, z, P(19), P(20), P(21), P(22), P(27), P(26), P(28), P(29), P(30), P(31)});
  } else if (typ == "CYLI") {
    runtime::Write_Formatted(
        Listing_Unit,
        "(/,' ==> ',A,'    ',3F8.5,/,'         Rint.=',F7.3,'   Rext.=',F7.3,'   Height=',F7.3,/,'         Th.=',F6.3,"
        "'   Phi=',F6.3,'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   D.sh2=',F8.3)",
        {a.Label, x, y, z, P(19), P(20), P(21), P(27), P(26), P(28), P(29), P(30)});
  } else if (typ == "PARA") {
    runtime::Write_Formatted(
        Listing_Unit,
        "(/,' ==> ',A,'    ',3F8.5,/,'         XL1=',F6.3,'   YL1=',F6.3,'   ZL1=',F6.3,/,'         XL2=',F6.3,'   "
        "YL2=',F6.3,'   ZL2=',F6.3,/,'         Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   "
        "D.sh2=',F8.3)",
        {a.Label, x, y, z, P(19), P(20), P(21), P(22), P(23), P(24), P(27), P(26), P(28), P(29), P(30)});
  }
}

bool shaped_banner_written = false;

// Fills one cache entry from the atom's current slots, builds O and its three derivative matrices,
// and lists the object. The matrices are built once per set-up, so the many reflections of a cycle
// need no further trigonometry of the object's angles.
void setup_object(int k, std::string_view typ) {
  auto& o = cache.entry[static_cast<std::size_t>(k)];
  if (!shaped_banner_written) {
    runtime::Write_Formatted(Listing_Unit, "(/,33X,A,/,/,15X,A,/,15X,A,/)",
                             {"Form factor option",
                              "Form factors of objects, Quorvane structure factors, version 1.0, 2026-12-19",
                              std::string(52, '=')});
    shaped_banner_written = true;
  }
  o.set = true;
  const auto& a = tables::Atom_Tables(k);
  // Slots that the kind does not use must read as 0: the shape formulas are given all six sizes
  // and three weights, and an entry may be refilled after having held another kind.
  o.p.fill(0.0f);
  auto copy = [&](int s) { o.p[static_cast<std::size_t>(s - 19)] = slot(a, s); };
  for (int s : {19, 20, 26, 27, 28}) copy(s);
  if (typ == "CYLI") {
    for (int s : {21, 29, 30}) copy(s);
  } else if (typ == "PARA") {
    for (int s : {21, 22, 23, 24, 29, 30}) copy(s);
  } else if (typ == "ELLI") {
    for (int s : {21, 22, 29, 30, 31}) copy(s);
  }
  o.O = orientation(o.p[7], o.p[8], o.p[9]);
  for (int which = 0; which < 3; ++which) o.dO[which] = orientation_derivative(o.p[7], o.p[8], o.p[9], which);
  list_object(a, typ, o);
}

// Only the first four characters of Typ decide the kind. Trailing blanks are trimmed so that
// shorter texts compare correctly.
std::string_view kind_of(const tables::Atom_Entry& a) { return runtime::Trim_Right(a.Typ.view().substr(0, 4)); }

bool magnetic_model(std::string_view t) {
  return t == "DIPO" || t == "DISP" || t == "HXAP" || t == "MPOL" || t == "MULT" || t == "OCTU" || t == "QUAD";
}

// Keeps a derivative only if the slot has a parameter number, that is, if it is refined. A null
// array is accepted and ignored, so callers need no test of their own.
void store(float* d, const tables::Atom_Entry& a, int s, double v) {
  if (d != nullptr && a.Number[static_cast<std::size_t>(s)] != 0) d[s] = static_cast<float>(v);
}

// SPHS: F sin(x)/x, F the species factor times slot 20, x = x0 R (R slot
// 19), x0 = 4 pi sqrt(s2) kept in single precision; f'' the imaginary part.
// Without derivatives it is the sine alone, its chain of dependent
// operations as short as it goes; the exponentials of F run beside it.
[[gnu::always_inline]] inline void sphere_of_species(int n, int ph, int j, const tables::Atom_Entry& a, float s2,
                                                     float& fr, float& fi, float* dfr, float* dfi) {
  // The general routine branches here before its own clearing, so both arrays have to be cleared
  // in this function.
  if (dfr != nullptr) std::fill(dfr, dfr + tables::N_Atom_Slots + 1, 0.0f);
  if (dfi != nullptr) std::fill(dfi, dfi + tables::N_Atom_Slots + 1, 0.0f);
  const double x0 = static_cast<double>(static_cast<float>(Four_Pi * std::sqrt(double(std::max(s2, 0.0f)))));
  const double R = slot(a, 19), x = x0 * R;
  const bool want = derivatives_wanted(ph);
  double fx, g;
  species_factor(n, ph, j, s2, true, true, fx, g);
  const double F = fx * slot(a, 20);
  fi = static_cast<float>(g);
  if (!want) {
    // F sin(x) / x.
    const double sx = std::sin(x);
    // Computed even for x = 0, where the floating-point quotient is infinite or not a number. The
    // selection on the next line then discards it and takes the limit F.
    const double F_over_x = F / x;
    fr = static_cast<float>(x != 0.0 ? F_over_x * sx : F);
    return;
  }
  double sx, cx;
  sincos1(x, sx, cx);
  const double inv_x = 1.0 / x;
  const double sinc = x != 0.0 ? sx * inv_x : 1.0;
  fr = static_cast<float>(F * sinc);
  // With x = x0 R, the derivative of F sin(x)/x by R is F (cos x - sin(x)/x) / R, which needs no
  // separate factor x0. At R = 0 it is 0.
  store(dfr, a, 19, R != 0.0 ? (F * cx - F * sinc) / R : 0.0);
  store(dfr, a, 20, fx * sinc);
}

}  // namespace

void Reset_Object_Form_Factors() {
  for (auto& o : cache.entry) o.set = false;
  // Also forgets the cycle number, so a new job that starts at the same number is not taken for a
  // continuation.
  cache.cycle = -1;
}

std::array<std::array<float, 3>, 3> Object_Orientation_Matrix(float phi, float th, float chi) {
  const Mat O = orientation(phi, th, chi);
  std::array<std::array<float, 3>, 3> out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = static_cast<float>(O[i][j]);
  return out;
}

float Calc_Box_Factor(float x0, float Lx, float Ly, float Lz, float theta, float phi, bool want, float d[5]) {
  double dd[5];
  const double F = box(x0, Lx, Ly, Lz, direction_of_angles(theta, phi), want, dd);
  for (int i = 0; i < 5; ++i) d[i] = static_cast<float>(dd[i]);
  return static_cast<float>(F);
}

// The single-spheroid counterpart of the "ELLI" branch, without volume or weight. Example: R = 2,
// x0 = 0.5 and e = 1 give X = 1 and value 3 (sin 1 - cos 1) = 0.9035, with dtheta = 0 because 1 -
// e^2 vanishes.
Spheroid_Term Calc_Spheroid_Term(float R, float x0, float e, float theta) {
  const double st = std::sin(double(theta)), ct = std::cos(double(theta));
  const double g = st * st + double(e) * e * ct * ct, rg = std::sqrt(g);
  double f, df;
  sphere_term(double(R) * x0 * rg, f, df);
  Spheroid_Term t;
  t.value = static_cast<float>(f);
  t.dR = static_cast<float>(df * x0 * rg);
  if (rg > 0.0) {
    t.de = static_cast<float>(df * R * x0 * e * ct * ct / rg);
    t.dtheta = static_cast<float>(df * R * x0 * st * ct * (1.0 - double(e) * e) / rg);
  }
  return t;
}

void Calc_Object_Shape_Factor(std::string_view typ, float phi, float th, float chi, float x0, float p19, float p20,
                              float p21, float p22, float p23, float p24, float e, float w1, float w2, float w3,
                              float theta_q, float phi_q, int want, const float q[3], float& fo, float D[12]) {
  for (int i = 0; i < 12; ++i) D[i] = 0.0f;
  const double p[6] = {p19, p20, p21, p22, p23, p24};
  const double w[3] = {w1, w2, w3};
  const std::string_view t = runtime::Trim_Right(typ.substr(0, std::min<std::size_t>(4, typ.size())));
  // For any other kind D is returned cleared and fo is not written, so the caller's value stands.
  if (t != "ELLI" && t != "CYLI" && t != "PARA") return;
  // Without derivatives the direction is taken from theta_q and phi_q, and q and the orientation
  // angles are not used. With derivatives it is the reverse: the direction is computed from q and
  // the angles, and theta_q and phi_q are ignored. The caller has to supply the set that matches
  // `want`.
  if (want == 0) {
    double dt, dph, dp[6], dw[3];
    fo = static_cast<float>(shape(t, x0, p, e, w, direction_of_angles(theta_q, phi_q), false, dt, dph, dp, dw));
    return;
  }
  const double qq[3] = {q[0], q[1], q[2]};
  const Mat O = orientation(phi, th, chi);
  const Mat dO[3] = {orientation_derivative(phi, th, chi, 0), orientation_derivative(phi, th, chi, 1),
                     orientation_derivative(phi, th, chi, 2)};
  double DD[12];
  fo = static_cast<float>(shape_with_angles(t, O, dO, x0, p, e, w, qq, true, DD));
  for (int i = 0; i < 12; ++i) D[i] = static_cast<float>(DD[i]);
}

// Ignores atom numbers outside the cache. The stored cycle number is not touched, so an entry made
// here is used by a later call only if that call's cycle equals the stored one.
void Setup_Form_Factor_Object(int k, std::string_view typ) {
  if (k < 1 || k > Max_Objects) return;
  shaped_banner_written = false;
  setup_object(k, runtime::Trim_Right(typ.substr(0, std::min<std::size_t>(4, typ.size()))));
}

void Calc_Object_Form_Factor(int n, int ph, int j, int k, float s2, const float hp[3], float& fr, float& fi,
                             float* dfr, float* dfi) {
  const auto& a = tables::Atom_Tables(k);
  // The sphere of one species first, the most common object.
  if (std::memcmp(a.Typ.data(), "SPHS", 4) == 0) {
    sphere_of_species(n, ph, j, a, s2, fr, fi, dfr, dfi);
    return;
  }
  if (dfr != nullptr) std::fill(dfr, dfr + tables::N_Atom_Slots + 1, 0.0f);
  if (dfi != nullptr) std::fill(dfi, dfi + tables::N_Atom_Slots + 1, 0.0f);
  // These values are the final result for the magnetic models, which return with them unchanged.
  fr = 1.0f;
  fi = 0.0f;
  const std::string_view t = kind_of(a);
  const bool want = derivatives_wanted(ph);
  const double x0 = static_cast<double>(static_cast<float>(Four_Pi * std::sqrt(double(std::max(s2, 0.0f)))));
  if (t == "ANOM") {
    double fx, g;
    // Called without f' and without the electron conversion; the tabulated f'' in g is not used
    // either. Slots 19 and 20 supply the two anomalous terms, so each has derivative 1, one in the
    // real and one in the imaginary part.
    species_factor(n, ph, j, s2, false, false, fx, g);
    fr = static_cast<float>(fx + slot(a, 19));
    fi = slot(a, 20);
    if (want) {
      store(dfr, a, 19, 1.0);
      store(dfi, a, 20, 1.0);
    }
    return;
  }
  if (t == "SPHE") {
    const double R = slot(a, 19), u = slot(a, 20), x = x0 * R;
    // Selects the radial profile: 1 is the homogeneous sphere, 2 the graded one. Any other value
    // leaves f = 1 with zero derivatives.
    const int profile = static_cast<int>(slot(a, 21));
    double f = 1.0, dR = 0.0, du = 0.0;
    if (profile == 1) {
      double phi, dphi;
      sphere_term(x, phi, dphi);
      f = u * phi;
      du = phi;
      dR = x != 0.0 ? u * dphi * x0 : 0.0;
    } else if (profile == 2) {
      if (x == 0.0) {
        f = u;
        du = 1.0;
      } else {
        double sx, cx;
        sincos1(x, sx, cx);
        // Numerator of the normalised transform of a density falling as (1 - r/R)^2 from the
        // centre to 0 at R. Divided by x^5 it tends to 1 at x = 0, so slot 20 is the value of f
        // there.
        const double G = 60.0 * (x * cx - 3.0 * sx + 2.0 * x);
        const double x5 = x * x * x * x * x;
        // Near 0 the bracket cancels to x^5: its series keeps the digits.
        const double ratio = std::fabs(x) < 0.05 ? 1.0 - x * x / 21.0 + x * x * x * x / 1008.0 : G / x5;
        f = u * ratio;
        du = ratio;
        // Derivative of the ratio by x, from the series or the quotient rule on the same threshold
        // as the ratio itself, so value and derivative always belong to the same formula.
        const double dG = std::fabs(x) < 0.05 ? -2.0 * x / 21.0 + x * x * x / 252.0
                                              : (60.0 * (2.0 - 2.0 * cx - x * sx) - 5.0 * G / x) / x5;
        dR = u * x0 * dG;
      }
    }
    fr = static_cast<float>(f);
    if (dfr != nullptr) {
      store(dfr, a, 19, dR);
      store(dfr, a, 20, du);
    }
    return;
  }
  if (magnetic_model(t)) return;
  // Shaped objects (and any other text, which keeps fo = 1).
  const int cycle = tables::Job_Controls.Current_Cycle;
  // The first shaped object met in a new cycle invalidates the entries of all atoms, and each is
  // then refilled when it is first needed.
  if (cycle != cache.cycle) {
    for (auto& o : cache.entry) o.set = false;
    cache.cycle = cycle;
  }
  // Has to come before the entry is indexed. The return leaves fr = 1 and fi = 0.
  if (k > Max_Objects) {
    run_services::Write_Message(runtime::Format_Text("(A,I3)", {" => Number of objects greater than the maximum:", Max_Objects}));
    run_services::Stop_Warning_Box(" Too many form factors ", 1);
    return;
  }
  shaped_banner_written = false;
  auto& o = cache.entry[static_cast<std::size_t>(k)];
  if (!o.set) setup_object(k, t);
  // The Cartesian scattering vector: the rows of the Cartesian-to-lattice
  // matrix are the reciprocal cell vectors.
  const auto& C = tables::Phase_Matrix_Tables[static_cast<std::size_t>(ph)].Orth_Cr_Copy;
  // Formed anew on each call, since it depends on the indices and the phase's cell, which the
  // cache does not hold. It supplies only the direction; the magnitude enters as x0 from s2.
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = double(C[0][i]) * hp[0] + double(C[1][i]) * hp[1] + double(C[2][i]) * hp[2];
  auto P = [&](int s) { return double(o.p[static_cast<std::size_t>(s - 19)]); };
  // Slot 22 has two roles: for "ELLI" it is the axis ratio, handed over again as the argument e,
  // and for "PARA" it is the first length of the second box. Its derivative comes back in the same
  // place, dp[3], for both.
  const double p[6] = {P(19), P(20), P(21), P(22), P(23), P(24)};
  const double w[3] = {P(29), P(30), P(31)};
  double D[12];
  // fo of a shaped object is real, so only dfr receives derivatives, while fi and dfi stay 0. If
  // want_d is false D is never filled, and the return below comes before it would be read.
  const bool want_d = want && dfr != nullptr;
  fr = static_cast<float>(shape_with_angles(t, o.O, o.dO, x0, p, P(22), w, q, want_d, D));
  if (!want_d) return;
  // Atom slot of each element of D, in the order in which shape_with_angles fills it: three
  // angles, six sizes, three weights. For example D[0] (Phi) goes to slot 26 and D[6] to slot 22.
  static constexpr int slots[12] = {26, 27, 28, 19, 20, 21, 22, 23, 24, 29, 30, 31};
  for (int i = 0; i < 12; ++i) store(dfr, a, slots[i], D[i]);
}

void Object_Form_Factor_Dispatch(bool sash, int n, int ph, int j, int k, float s2, const float* hp, float& fr,
                                 float& fi, float* dfr, float* dfi) {
  // The caller's flag alone decides; Typ is not looked at here.
  if (sash) {
    Calc_SASH_Form_Factor(n, ph, j, k, s2, hp, fr, fi, dfr, dfi);
  } else {
    Calc_Object_Form_Factor(n, ph, j, k, s2, hp, fr, fi, dfr, dfi);
  }
}

}  // namespace qv::structure_factors
