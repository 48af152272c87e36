// The magnetic structure-factor kernels: for one reflection of one magnetic
// phase in one pattern, the structure-factor vector of the phase (stored in
// Mhv), the squared modulus of its magnetic interaction vector and, during
// least squares, the derivatives of that intensity by every refined atom
// parameter (positions, Biso, Occ, the moment components or their spherical
// form, MagPh and the betas).
//
// Each phase is prepared once per cycle at the first call after its
// prepared flag was cleared: refined MagPh values are reduced to their
// fractional part in Atom_Tables, and spherical moments are turned into
// components along the cell axes with their angle derivatives. A phase is
// prepared again when its flag was cleared or the cycle number
// (Job_Controls.Current_Cycle) has changed since; the annealing cost clears
// the flags of its own variant, which keeps its prepared components apart.
// Uses: the run tables (phases, symmetry, atoms, scattering, cell matrices,
// vector equivalences), the run arrays (IHKL, Mhv, DERIV) and the slot
// derivative of the dimensions, the rotation table of the symmetry module,
// the tabulated form factors of the structure factors.
#pragma once
#include <array>
#include <vector>

#include "refinement/structure_factors/reflection_inputs.h"

namespace qv::magnetic_sf {

// One reflection of one magnetic phase in one pattern as the kernels take
// it: pattern n, reflection r, phase p, its nsym reduced operators (operator
// 1 the identity), its nat atoms off+1..off+nat, cen 1 acentric or 2
// centric, h the scattering vector in reciprocal-lattice units (hkl plus k;
// three values the caller holds), s2 = (sin theta/lambda)^2.
using structure_factors::Reflection_Inputs;
using Magnetic_Reflection = Reflection_Inputs<float>;
using Magnetic_Reflection_Double = Reflection_Inputs<double>;

// The optional trailing arguments of a kernel call. `domain` is P in column
// order (P(i,j) at [(j-1)*3 + i-1]); `translation` (only with `domain`)
// replaces the positions x by P x + t; `mode` 'T' applies P to the
// scattering vector, any other character to the magnetic matrices;
// `k_index` > 0 replaces the propagation-vector index of IHKL(r, n).
struct Call_Options {
  bool chirality = false;  // the imaginary parts enter with the opposite sign
  const std::array<int, 9>* domain = nullptr;
  const std::array<float, 3>* translation = nullptr;
  char mode = 'N';
  int k_index = 0;
};

// For the reflection x (s2 > 0): returns the magnetic intensity times the phase's
// squared centring factor; Mhv(1..3, r) = centring factor x (F_R + i F_I).
// Adds m dI/dslot to DERIV for every refined slot when parameters are
// refined, |Cry| < 2 and the phase is not a fixed structure. s2 <= 0 gives 0.
void Calc_SF_Jbt1(const Magnetic_Reflection& x, float& intensity, const Call_Options& options = {});

// The helical kernel (phases with Hel 2): slots 6-10 hold Mr, Mi, Chi, Phi,
// Theta; the real part Mr u and the imaginary part Mi v of each atom's
// Fourier coefficient lie along the first two columns u, v of
// Rz(Phi) Ry(Theta) Rz(Chi) in the phase's Cartesian frame; f = 1/2 always,
// and a centre of symmetry with time reversal -1 (|Jbt| 10 or 15) makes the
// phase acentric without doubling the operators. The annealing cost calls
// it too (it has no variant of its own).
void Calc_SF_Jbt1_Hel(const Magnetic_Reflection& x, float& intensity, const Call_Options& options = {});

// Moments as combinations of the basis functions of irreducible
// representations (Isy -2): the atom's Mag names its representation set
// (numbered over the job), C1-C6 in slots 6-11 and C7-C9 in slots 13-15 the
// coefficients of the first N_Bas basis functions (at most 9), each real or
// imaginary by the phase's indicator; the chirality switch conjugates the
// imaginary parts of the basis vectors; a domain matrix acts on the moments
// or, with mode 'T', on the scattering vector (no translation is applied).
// A centric phase keeps the real parts only.
void Calc_SF_Jbt1_Isy(const Magnetic_Reflection& x, float& intensity, const Call_Options& options = {});
// Its annealing-cost variant, with the form factors of the annealing table.
void Calc_SF_Jbt1_Isy_Cost(const Magnetic_Reflection& x, int k0, float& intensity, const Call_Options& options = {});

// The annealing-cost variant: no derivatives, the magnetic form factor of
// atom i (1..nat) of the phase for reflection r read from column 2 of the
// annealing scattering table at row (k0 - r) x nat + i (k0 the highest row of
// the range, as the table is filled from it downward), its own prepared
// components and flag; the k index is always IHKL(r, n).
void Calc_SF_Jbt1_Cost(const Magnetic_Reflection& x, int k0, float& intensity, const Call_Options& options = {});

// The same sums carried in double precision (the helical sums for a phase
// with Hel 2, the basis-function sums for Isy -2), for checks of the single-precision kernels: writes no run array; the derivatives m dI/dslot go to
// deriv[L] (deriv sized at least the highest parameter number + 1), Mhv to mhv.
void Calc_SF_Jbt1_Double(const Magnetic_Reflection_Double& x, double& intensity,
                         std::array<std::array<double, 2>, 3>& mhv, std::vector<double>& deriv,
                         const Call_Options& options = {});

// One reflection of a conical phase: pattern n, reflection r, phase p, its
// nat atoms off+1..off+nat, hkl the integer indices and h the scattering
// vector (three values each, the caller's), s2 = (sin theta/lambda)^2, l the
// propagation-vector index of a satellite (0 a fundamental; below 0: taken
// from IHKL(r, n)).
template <class Real>
struct Cone_Inputs {
  int n = 0;
  int r = 0;
  int p = 0;
  int nat = 0;
  int off = 0;
  const int* hkl = nullptr;
  const Real* h = nullptr;
  Real s2 = 0;
  int l = -1;
};
using Cone_Reflection = Cone_Inputs<float>;
using Cone_Reflection_Double = Cone_Inputs<double>;

// Conical structures (Jbt 5 and -5), no symmetry operators: every atom
// carries Mom (slot 6), the cone half-angle Phic (7, degrees) and its phase
// (8, cycles); the first atom's slots 9 and 10 hold Phi and Theta of the
// common cone axis in the phase's Cartesian frame. result = R (A^2 + B^2)
// with R = (1 + t^2)/4 for satellites and |1 - t^2| for fundamentals, t the
// cosine between h and the axis. Derivatives of Occ and Mom are taken at
// unit value, so a refined 0 keeps its derivative.
void Calc_SF_Jbt5(const Cone_Reflection& x, float& result);
void Calc_SF_Jbt5_Double(const Cone_Reflection_Double& x, double& result, std::vector<double>& deriv);

// The prepared flags of phase p: the full kernels' and the cost variants'.
void Clear_Magnetic_Prepared(int p);
void Clear_Magnetic_Cost_Prepared(int p);

// The annealing table of per-(reflection, atom) scattering factors that the
// annealing set-up fills once before a search: column 1 nuclear, column 2
// magnetic form factors; rows from 1.
struct Annealing_Scattering_Table_Type {
  std::vector<std::array<float, 2>> rows;  // row k at k - 1
  void resize(int n) { rows.assign(static_cast<std::size_t>(n > 0 ? n : 0), {0.0f, 0.0f}); }
  // Column c (1 or 2) of row k; 0 outside the table.
  float value(int k, int c) const {
    if (k < 1 || static_cast<std::size_t>(k) > rows.size() || c < 1 || c > 2) return 0.0f;
    return rows[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)];
  }
};
inline Annealing_Scattering_Table_Type Annealing_Scattering_Table;

}  // namespace qv::magnetic_sf
