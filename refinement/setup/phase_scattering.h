// The scattering set-up of each phase in each pattern: the working range of
// the pattern, the anomalous-dispersion slot, the scattering coefficients of
// the phase's species; and the pieces of the job-level scattering listing
// (energy-dispersive data, the low-angle scale factor, electron scattering,
// the tables for linear interpolation).
// Uses: the run tables, the scattering-coefficient routines, the run
// messages and stop box, the edit-format layer.
#pragma once

namespace qv::setup {

// The column (1 to 5, longest wavelength first) of the anomalous-dispersion
// table for wavelength `lambda` (angstrom): 1 above 2.28962 - 0.1, ...
int Anomalous_Slot(float lambda);

// The calculation range of a pattern after the scattering set-up (0 when
// not set).
struct Calculation_Range {
  float Low = 0.0f, High = 0.0f;
};
Calculation_Range& Pattern_Calculation_Range(int n);

// The data-kind line of a Uni 2 pattern: " => Energy Dispersive X-ray data".
const char* Energy_Dispersive_Line();
// The low-angle scale-factor line of pattern n when it applies (Int clear,
// t0 > 0, Ilo 0, 3 or -1, an X-ray pattern).
void List_Low_Angle_Scale(int n);

// The occupancy factor of phase p for the flipping-ratio sums, and the
// listing of the initial magnetic form factor of each atom of p with an
// orbital or multipole model in pattern n: 100 values at sin(theta)/lambda =
// 0.01 i along the local x axis, ten to a line.
void List_Initial_Form_Factors(int p, int n);
// After " => Scattering factors ==>": the Mott-formula lines of an electron
// pattern (Nsc > 0, |Job| 4; its Dfp and Dfpp cleared), or the tables for
// linear interpolation (Nsc <= 0).
void List_Electron_Scattering(int n);
void List_Interpolation_Tables(int n);

}  // namespace qv::setup
