// The combined nuclear and magnetic kernel of phases described by a
// magnetic space group (Jbt 10 or -10 with Isy 2): for one reflection, the
// squared nuclear structure factor and the magnetic intensity, summed over
// every operator of the group with its magnetic matrix (no propagation
// vector), the stored nuclear structure factor (ASFA, BSFA, FHASEN) and
// magnetic vector (Mhv), and the derivatives of both by the atom
// parameters: positions, Biso, Occ, the moment (components, or Rm, Rphi,
// Rtheta in degrees for Jbt -10) and the betas.
//
// The moments are turned into components along the cell axes once per
// phase and cycle (at the first call after Clear_Magnetic_Prepared, or
// when the cycle number changes), with the cell of the pattern of that
// call. The search cost has an instance of its own (Calc_SF_Jbt10_Cost)
// with its own components and prepared state (Clear_Magnetic_Cost_Prepared).
// Uses: the run tables (phases, the magnetic groups, atoms, scattering,
// cells and their matrices), the run arrays (IHKL, ASFA, BSFA, FHASEN, Mhv,
// DERIV) and the slot derivative, the tabulated form factors.
#pragma once
#include <array>
#include <complex>
#include <vector>

#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"

namespace qv::magnetic_sf {

// One reflection of the phase: pattern n, reflection r, phase ph, its nat
// atoms off+1..off+nat, cen its centric factor (1 acentric, 2 centric), hkl
// the indices (three values, the caller's), s2 = (sin theta/lambda)^2.
template <class Real>
struct Jbt10_Inputs {
  int n = 0;
  int r = 0;
  int ph = 0;
  int nat = 0;
  int off = 0;
  int cen = 1;
  const Real* hkl = nullptr;
  Real s2 = 0;
};
using Jbt10_Reflection = Jbt10_Inputs<float>;
using Jbt10_Reflection_Double = Jbt10_Inputs<double>;

// For the reflection x: In: |F_N|^2 (the Friedel average, or |F(h)|^2 for
// |Irf| 4 with |iPow| < 2); Im: the squared magnetic interaction vector.
// IHKL(r, n) 0: nuclear only; 2: both; any other value: magnetic only;
// MAG_ONLY: no nuclear part. options.domain is the domain or twin matrix T
// (column order): mode 'T' uses h T; another mode turns the magnetic
// matrices M into M T and, with options.translation t, the positions into
// T x + t. Chirality and the k index of the options are not used. A phase
// without a magnetic group, or s2 <= 0, gives 0 for both and stores
// nothing. Derivatives go to DERIV when parameters are refined, |Cry| < 2
// and the phase's structure is not fixed. Not re-entrant.
void Calc_SF_Jbt10(const Jbt10_Reflection& x, float& In, float& Im, const Call_Options& options = {});

// The search cost's instance: the same values and stores, its own work area.
void Calc_SF_Jbt10_Cost(const Jbt10_Reflection& x, float& In, float& Im, const Call_Options& options = {});

// What the double-precision form returns besides the two intensities.
struct Jbt10_Double_Result {
  double A = 0, B = 0;                               // the nuclear structure factor
  std::array<std::complex<double>, 3> mhv{};         // as stored in Mhv
};

// The same sums in double precision, for checks: writes no run array; the
// derivatives m dI/dslot of In + Im go to deriv[L] (sized at least the
// highest parameter number + 1); dIn and dIm, when given, receive those of
// each part alone.
void Calc_SF_Jbt10_Double(const Jbt10_Reflection_Double& x, double& In, double& Im, Jbt10_Double_Result& out,
                          std::vector<double>& deriv, const Call_Options& options = {},
                          std::vector<double>* dIn = nullptr, std::vector<double>* dIm = nullptr);

}  // namespace qv::magnetic_sf
