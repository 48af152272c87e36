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

// The wavelength (angstrom) whose column phase p takes in pattern n: for an
// X-ray phase observed as integrated intensities (|Irf| 4) the wavelength of
// its data (the header of its intensity file; the single-crystal block of a
// calculation, Cry 4; Laue patterns keep that block's), for every other
// phase the pattern's first wavelength.
float Anomalous_Wavelength(int p, int n);

// Forgets the notes of pattern n; the anomalous-class stage calls it before
// the phases.
void Reset_Anomalous_Notes(int n);
// After the species of phase p in pattern n are set: when `lambda` lies more
// than 0.01 angstrom from the K-alpha1 line of `column`, a line on the output
// listing and in the message window naming the species of the phase's atoms
// that take f', f'' from that column (not those the control file's entries
// give), each once per pattern and wavelength, and at the first such line of
// a wavelength how the control file gives f', f'' of one's own. Nothing when
// every species carries its own.
void Note_Anomalous_Column(int p, int n, float lambda, int column);

// Refuses (stop box, with the line on the output listing and in the message
// window) an atom of phase p with a p, d or f orbital model ("DIPO", "QUAD",
// "HXAP") whose radial selector (0 to l) takes the tabulated <j0> .. <j2l>
// of its magnetic form-factor slot in neutron pattern n when the slot holds
// none:
// its form factor would be zero and the cycles singular. Names the atom,
// its selector and the tables.
void Check_Orbital_Radial_Tables(int p, int n);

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
