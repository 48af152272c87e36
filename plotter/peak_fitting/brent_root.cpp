/*
 * Finds a root by keeping b as the best estimate and c across the sign change from it; the two
 * equations below are the functions whose roots split a peak's width.
 */
#include "plotter/peak_fitting/brent_root.h"

#include <cmath>

namespace qv::peak_fitting {

double Brent_Root(const std::function<double(double)>& f, double x1, double x2, double tol, bool& bracketed) {
  constexpr double eps = 3e-8;
  double a = x1, b = x2, c = x2, d = 0, e = 0;
  double fa = f(a), fb = f(b);
  int calls = 2;
  bracketed = (fa > 0 && fb < 0) || (fa < 0 && fb > 0) || fa == 0 || fb == 0;
  double fc = fb;
  while (calls < 100) {
    // b and c on one side hold no root between them, so c returns to a; fc starting as fb forces
    // this on the first pass.
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2 * eps * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || std::fabs(fb) < eps) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2 * xm * s;
        q = 1 - s;
      } else {
        const double qq = fa / fc, r = fb / fc;
        p = s * (2 * xm * qq * (qq - r) - (b - a) * (r - 1));
        q = (qq - 1) * (r - 1) * (s - 1);
      }
      // The sign moves into q, so the test below also rejects a step pointing away from c.
      if (p > 0) q = -q;
      p = std::fabs(p);
      const double min1 = 3 * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
      if (2 * p < (min1 < min2 ? min1 : min2)) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // A step of at least tol1 keeps b from stalling beside the root.
    b += std::fabs(d) > tol1 ? d : (xm >= 0 ? tol1 : -tol1);
    fb = f(b);
    ++calls;
  }
  return b;
}

// At q = 1 the coefficients sum to 1, so for eta in [0, 1] the ends 0 and 1 give -eta and 1 - eta,
// a valid bracket.
double Eta_Ratio_Equation(double q, double eta) { return ((0.11116 * q - 0.47719) * q + 1.36603) * q - eta; }

double TCH_Width_Equation(double hg, double hl, double h) {
  const double g2 = hg * hg, l2 = hl * hl;
  const double s = g2 * g2 * hg + 2.69269 * g2 * g2 * hl + 2.42843 * g2 * hg * l2 + 4.47163 * g2 * l2 * hl +
                   0.07842 * hg * l2 * l2 + l2 * l2 * hl;
  // A negative sum would make pow return NaN.
  return std::pow(s > 0 ? s : 0.0, 0.2) - h;
}

}  // namespace qv::peak_fitting
