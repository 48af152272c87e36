// Soft restraints in the normal equations: the general linear restraints
// between refined parameters and, per phase, the distance, angle and
// moment-modulus restraints of its soft-constraint lines. Each restraint is
// one more observation with weight W/sigma^2 (W the cycle's chi-square):
// its residual and its gradient with respect to the refined parameters go
// into VX and the upper triangle of RJAC.
// Uses: the math core's degree functions, the run arrays and run tables,
// the run services' messages.
#pragma once
#include <array>

namespace qv::cycle {

using Restraint_Vector = std::array<double, 3>;
using Restraint_Rotation = std::array<std::array<int, 3>, 3>;

// The 36 proper rotations a symmetry code of a restraint names (1..24 the
// cubic ones, 25..36 the hexagonal ones), rows applied to (x, y, z); entry 0
// is unused. A code -m means -R(m).
const std::array<Restraint_Rotation, 37>& Point_Rotation_Table();
// True for the codes that name a rotation: 1..36 and -36..-1.
bool Valid_Symmetry_Code(int code);

// The metric of the phase's cell in its first pattern.
struct Restraint_Metric {
  double a = 1.0, b = 1.0, c = 1.0, cos_alpha = 0.0, cos_beta = 0.0, cos_gamma = 0.0;
  double Length2(const Restraint_Vector& r) const;                      // L^2
  double Bilinear(const Restraint_Vector& u, const Restraint_Vector& v) const;
  Restraint_Vector Gradient(const Restraint_Vector& r) const;           // of L^2/2: G r
};
Restraint_Metric Phase_Restraint_Metric(int ph);

// s R(|code|) x + t.
Restraint_Vector Restraint_Image(int code, const Restraint_Vector& x, const std::array<float, 3>& t);

// The distance of distance row `row` of phase `ph` for the given fractional
// positions of its atoms, with the gradients of d^2/2 (G r for atom i,
// -s R^T G r for atom j).
void Calc_Restraint_Distance(const Restraint_Vector& xi, const Restraint_Vector& xj, double& d,
                             Restraint_Vector& grad_i, Restraint_Vector& grad_j, int ph, int row);
// The angle (degrees) of angle row `row` of phase `ph` at the image of atom
// j, with its gradients with respect to the three positions. `defined` is
// false when an arm has length 0 or the angle is 0 or 180 degrees: the
// gradients are then zero.
void Calc_Restraint_Angle(const Restraint_Vector& xi, const Restraint_Vector& xj, const Restraint_Vector& xk,
                          double& angle, Restraint_Vector& grad_i, Restraint_Vector& grad_j,
                          Restraint_Vector& grad_k, bool& defined, int ph, int row);

// The restraints of the cycle with weight factor W; only parameters 1..NPAR
// take part. The calculated values go to the restraint tables, the sums to
// Restraint_Summaries and Linear_Restraint_Sum.
void Apply_Linear_Restraints(float W, int NPAR);
void Apply_Soft_Restraints(float W, int NPAR);

}  // namespace qv::cycle
