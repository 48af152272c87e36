// The structure factor of a Jbt 6 phase: the nuclear kernel on positions
// built from the reference positions and the phase's symmetry modes
// (polarisation vectors times amplitudes), with the derivatives of the
// amplitudes through the atoms whose coordinates are not refined.
//
// The mode-shifted positions and their derivatives by amplitude are built
// once per phase and cycle, at the first call after Phase_Modes_Ready was
// cleared or Job_Controls.Current_Cycle changed; amplitudes changed within
// a cycle move the atoms from the next cycle on.
// Uses: the mode, phase and atom tables, the nuclear kernel, the slot
// derivative of the dimensions.
#pragma once
#include <array>
#include <utility>
#include <vector>

#include "refinement/structure_factors/sf_kernel.h"

namespace qv::modes {

// As Calc_SF_Jbt0 (same arguments, results and stores), with the positions
// of the phase's atoms taken from Mode_Positions. A refined coordinate takes
// its own derivative and passes nothing to the amplitudes; an unrefined one
// passes dF2/dx_k times dx_k/dA_m to every refined amplitude m of the
// phase's A_MODES block, through the amplitude's multiplier.
void Calc_SF_Jbt6(const structure_factors::Nuclear_Reflection& x, float& F2);

// The same sums in double precision for checks (no run array written; the
// derivatives m dF2/dparameter go to deriv[L]).
void Calc_SF_Jbt6_Double(const structure_factors::Nuclear_Reflection_Double& x, double& F2,
                         std::vector<double>& deriv);

// The form the per-reflection routines call: the phase's operators,
// centring and atoms from the run tables; no magnetic part (0).
void Mode_Phase_Kernel(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic);

// The shifted position of atom k of the job (1..830) as last built, and
// the derivatives of atom k's position by the refined amplitudes that move
// it: pairs (amplitude number j, dx/dA_j).
std::array<float, 3> Mode_Position(int k);
const std::vector<std::pair<int, std::array<float, 3>>>& Mode_Position_Derivs(int k);

// Builds the shifted positions of phase ph (atoms off+1..off+nat) unless
// they are ready for this cycle.
void Prepare_Mode_Positions(int ph, int nat, int off);

// The per-phase ready flag; the cycle driver and the searches clear it.
bool Phase_Modes_Ready(int p);
void Clear_Phase_Modes_Ready(int p);

}  // namespace qv::modes
