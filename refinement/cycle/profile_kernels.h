// What the reflection routines of the time-of-flight, energy-dispersive and
// faster constant-wavelength modes share: a phase's parameters with their
// derivative slots, the effective indices of a reflection (satellites
// included) with its phase's form, the special-reflection block, the squared
// structure factor by phase type, the metric, propagation-vector and shift
// derivatives, the copy into the derivative ring, and the stop on a value
// that is not a number.
// Uses: the run tables and arrays, the nuclear structure-factor kernel, the
// edit formats and the stop box.
#pragma once
#include <cstdint>
#include <string_view>

#include "refinement/cycle/microstructure_forms.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/dimensions/slot_derivative.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::cycle {

// The parameters of phase p in pattern n.
struct Profile_Phase {
  int p, n;
  float v(int slot) const { return tables::Phase_Parameters.Value(p, slot, n); }
  // DERIV += m d for the slot's refined parameter (m its multiplier).
  void add(int slot, float d) const {
    auto& P = tables::Phase_Parameters;
    dimensions::add_slot_derivative(P.Number(p, slot, n), P.Code(p, slot, n), d);
  }
};

inline void Add_Global_Derivative(int slot, int n, float d) {
  const auto& G = tables::Global_Parameters;
  dimensions::add_slot_derivative(G.Number(slot, n), G.Code(slot, n), d);
}

// A per-reflection run array entry, 0 when the array is not allocated.
template <class A>
float Run_Value(const A& a, int i, int n) {
  return a.allocated() ? a(i, n) : 0.0f;
}

// The real indices of a reflection (the propagation vector IHKL added, or
// subtracted for a negative IHKL), the vector number and sign, the integer
// indices and the phase's form.
struct Reflection_Indices {
  float h[3] = {0, 0, 0};
  int hi[3] = {0, 0, 0};
  int vector = 0;
  float vector_sign = 1.0f;
  Reciprocal_Form metric{};
};
Reflection_Indices Effective_Indices(int i, int n, int p, const reflections::Reflection_Code& rc);

// The first phase slot before the five parameters of the special reflection
// i (0 for an ordinary one).
int Special_Block(int i, int n, int p);
// Its five parameters in pattern n (all 0 for an ordinary reflection);
// returns the block.
int Special_Terms(int i, int n, int p, float terms[5]);

// What a point's pass over its reflections starts from in the optimised and
// pseudo-Voigt sums: DERIV(1..npar) cleared (deriv is DERIV(1), or nullptr
// without refined parameters) and Shape_Point_Pos = x; the point's
// reflection range, the size of the derivative ring, the pattern's zero and
// asymmetry values and Wdt^2.
struct Point_Pass {
  float* deriv;
  int npar, first, last, ring;
  float zero, sycos, sysin, wdt2;
};
Point_Pass Begin_Point_Pass(int n, float x);
// The phase of reflection k of pattern n when it reaches the pattern's
// points (a phase in range that takes part, the reflection present), else 0;
// rc its decoded code.
int Contributing_Phase(int k, int n, reflections::Reflection_Code& rc);

// Phase types whose squared structure factor these routines can form
// (registered kernels included).
bool Profile_Kernel_Known(int jbt);

// The squared structure factor of reflection i of phase p (a kernel
// registered for its Jbt; Jbt 0 through the nuclear kernel, which adds its
// derivatives into DERIV; Jbt 2, 3, -2, -3 the intensity FF held), and in
// `magnetic` the magnetic part the registered kernel keeps apart (else 0). Any other type ends the program through the stop
// box (the set-up refuses them first).
float Profile_Structure_Factor(int i, int n, int p, const Reflection_Indices& ix, float& magnetic);

// The stop on a value that cannot be used: names the phase, the pattern and
// the indices. The caller returns at once (the box ends the program).
void Stop_Reflection(std::string_view what, int p, int n, const float h[3]);

// M d(1/d^2)/d(coefficient) into Cell_A..Cell_F (when `cells`), and, for a
// satellite, M d(1/d^2)/d(component) into the refined components of its
// propagation vector.
void Add_Metric_Derivatives(const Profile_Phase& ph, const Reflection_Indices& ix, float M, bool cells);

// f d_j into the shift parameters of the phase's shift model (Shift1 for the
// uniaxial models, the quadratic and quartic slots of the Laue forms).
void Add_Shift_Derivatives(const Profile_Phase& ph, float f, const Microstructure_Derivatives& d);

// DERIV(1..npar) into row r of DERSTO, and into the same row of a copy held
// contiguously (npar floats per row) for the point loops.
void Store_Derivatives(int r, int npar);

// Row r of that contiguous copy: the numbers of DERSTO(r, 1..npar) as the
// last Store_Derivatives of the row left them.
const float* Stored_Derivatives(int r);

// A number that changes with every Store_Derivatives of row r on this
// thread (0 for a row never stored): what a copy of the row was made from.
std::uint64_t Stored_Row_Stamp(int r);

}  // namespace qv::cycle
