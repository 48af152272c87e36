// The pseudo-Voigt calculation modes of constant-wavelength patterns (modes
// 10 and above, every contributing phase of profile 7): one reflection
// prepared once per cycle (position with its shifts, the squared Gaussian
// and the Lorentzian width with strain, size and the special-reflection
// terms, the TCH width and mixing, the intensity and its derivative vector
// in the reflection's row of the derivative ring), and the profile sum of
// one point through the axially asymmetric pseudo-Voigt and
// Calc_Point_Derivs. Also the reflections beyond 2 theta = 180 degrees that
// the faster modes leave out of a pass, with the line that counts them.
// Uses: the run tables and arrays, the strain, size and shift models, the
// peak shapes, the point derivatives, the kernels and the shared end of a
// point of this folder, the preferred-orientation correction, the edit
// formats.
#pragma once

namespace qv::cycle {

// Reflection i of pattern n. A negative squared Gaussian or Lorentzian width
// is set to 1.0e-10 with a line on the main listing and its flag set. A
// reflection beyond 2 theta = 180 degrees is absent for the pass (no
// intensity, no derivatives) and counted. A width or an intensity that is
// not a finite number ends the program through the stop box.
void Calc_Reflections_PV(int i, int n, bool& negative_gauss, bool& negative_lorentz);

// Point i of pattern n at abscissa x (degrees 2 theta): YC, DERIV and, for a
// refinement, the weight and the normal equations (Finish_Profile_Point).
void Calc_Profile_Sum_PV(int& i, int n, float x);

// Reflections left out of the current pass of pattern n because sin^2 theta
// exceeds 1 (their position cannot be formed).
void Set_Reflection_Absent(int i, int n, bool absent);
bool Reflection_Absent(int i, int n);
// After the pass of pattern n: one line on the main listing with the count
// of absent reflections, when there were any; the count restarts.
void End_Fast_Mode_Pass(int n);

}  // namespace qv::cycle
