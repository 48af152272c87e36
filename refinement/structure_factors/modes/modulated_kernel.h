// The nuclear structure factor of a commensurate modulated structure (Jbt
// 15 and -15): the supercell the propagation vectors define, every atom copy
// of every cell of it at its average position plus its displacement waves,
// summed and normalised to one average cell; Friedel and Bijvoet forms, the
// stored structure factor, its phase angle and the derivatives of the
// positions, Biso, Occ, the betas and the seven parameters of every wave.
// Uses: the phase, symmetry, atom and scattering tables, the rotation table
// of the symmetry module, the tolerances and number theory of the
// mathematics, the run arrays and the slot derivative of the dimensions.
#pragma once
#include <array>
#include <vector>

#include "refinement/structure_factors/sf_kernel.h"

namespace qv::modes {

// The supercell factors N1, N2, N3 of phase ph from its first nvk vectors:
// per component the denominator of its fractional part (1 for an integral
// component or a vector that a magnetic atom refers to), by the first
// numerator 1..500 and denominator 2..1000 within 0.001; the least common
// multiple over the vectors. A fraction too close to 1 for the search
// counts as integral.
std::array<int, 3> Get_Supercell_Factors(int ph, int nvk);
// The denominator of one component as above (1 for an integral one).
int Component_Denominator(float k);

// The displacement of atom k (of the job) under operator s (1..Nsym) of
// phase ph at cell translation L, in fractional units: the sum over the
// atom's waves with Dep not 0 of D(Dep, s)(R cos(alpha + theta) +
// I sin(alpha + theta)) / (a, b, c), alpha = 2 pi k.L, theta = 2 pi (Ph +
// Ph(Dep, s)); a, b, c the cell of the phase in pattern n.
std::array<double, 3> Calc_Modulation_Displacement(int n, int ph, int k, int s, const std::array<int, 3>& L);

// For the reflection x (the nuclear kernels' form; x.cen 1 or 2, x.h =
// hkl + k): F2 the Friedel average, or |F(h)|^2 for |Irf| 4 with |iPow| < 2;
// normalised to one average cell, without the centring factor. ASFA + i BSFA = F(h) (with Irf
// 3 or -4 the values there are added to F and kept), FHASEN when Fou is
// not 0; m dF2/dslot added to DERIV for refined slots when parameters are
// refined and |Cry| < 2 (betas: slots 13 to 18 only). Once per phase and
// cycle a refined item 12 is reduced to its fractional part.
void Calc_SF_Jbt15(const structure_factors::Nuclear_Reflection& x, float& F2);
// The same in double precision for checks: writes no run array, the
// derivatives go to deriv[L]; A, B the real and imaginary parts of F(h).
void Calc_SF_Jbt15_Double(const structure_factors::Nuclear_Reflection_Double& x, double& F2, double& A, double& B,
                          std::vector<double>& deriv);

// The form the per-reflection routines call; the magnetic part of the
// phase (MagMat > 0, a reflection whose vector a magnetic atom refers to)
// is added from the magnetic kernel and returned in `magnetic` too.
void Modulated_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic);

void Clear_Modulated_Prepared(int p);

}  // namespace qv::modes
