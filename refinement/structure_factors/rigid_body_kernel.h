// The structure-factor kernel of rigid-body phases (Jbt 4): the phase's
// groups are expanded once per cycle, then the structure factor of one
// reflection is summed over the expanded atoms (free atoms with their betas,
// TLS atoms with U = T + A L A^T + A S + S^T A^T carried to crystal axes),
// with its derivatives by atom parameter, group origin, orientation,
// internal coordinate and TLS value.
// Uses: the rigid-body groups of this folder, the run tables and run arrays,
// the object form-factor hook.
#pragma once
#include <vector>

#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/structure_factors/sf_kernel.h"

namespace qv::structure_factors {

// For the reflection x (the nuclear kernels' form; x.cen 1 when the sine
// sums are evaluated): f2 = m^2 F^2 with F^2 the Friedel average, or
// |F(h)|^2 when |Irf| = 4 and |iPow| < 2. Stores ASFA + i BSFA = m F (read
// as the fixed part for Irf 3 and -4), FHASEN when Fou is not 0 or Rpa is
// -1, -4 or -5, and adds m m^2 dF^2/dslot to DERIV for every refined slot
// when parameters are refined, |Cry| < 2 and the structure is not fixed.
void Calc_SF_Jbt4(const Nuclear_Reflection& x, float& f2);

// Calc_SF_Jbt4 as the per-reflection routines of the cycle take a phase's
// kernel: pattern n, reflection i, phase p with its own operators, centring
// and atoms (those of the phases before it skipped). No magnetic part.
void Rigid_Body_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic);

// The same sums in double precision over the same expansion, for checks:
// F2, A, B (times m) and the derivatives added to deriv[L]; writes no run
// array.
void Calc_SF_Jbt4_Double(const Nuclear_Reflection_Double& x, double& f2, double& A, double& B,
                         std::vector<double>& deriv);

// The reduced kernel of the searches: the same expansion flags, no TLS
// factors, objects, phase angle or derivatives.
void Calc_SF_Jbt4_Cost(const Nuclear_Reflection& x, float& f2);

// w[t] = -2 pi^2 d(q^T U q)/dt for the 21 TLS values t (block order), q =
// M^T h', U the TLS tensor at Cartesian position r from the TLS origin. The
// three diagonal S values get their own partial derivatives here.
void Calc_TLS_Exponent_Derivatives(const float hp[3], const Mat3f& M, const Vec3f& r, float w[21]);

// D(:, 1..3) = dX/d(theta, phi, chi) and D(:, 4..6) = dX/d(rho, vartheta,
// psi) of X = Rz(phi) Ry(theta) (rho sin vt cos(psi + chi), rho sin vt
// sin(psi + chi), rho cos vt); D[k] is column k + 1.
void Calc_Orientation_Derivatives(float theta, float phi, float chi, float rho, float vt, float psi,
                                  std::array<Vec3f, 6>& D);

}  // namespace qv::structure_factors
