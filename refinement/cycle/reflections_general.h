// One reflection of a constant-wavelength pattern prepared for the profile
// sum of the general calculation mode: the Bragg angle, the strain, size
// and shift terms, the Gaussian and Lorentzian widths with their fix-ups,
// the position, the squared structure factor by phase type, the intensity
// corrections and the derivative vector of every refined parameter, stored
// in the reflection's slot of the derivative ring.
// Uses: the run tables and arrays, the strain, size and shift models and
// the peak shapes of this folder, the nuclear structure-factor kernel, the
// preferred-orientation correction, the edit formats and the stop box.
#pragma once
#include <string>
#include <vector>

#include "refinement/reflections/reciprocal_form.h"

namespace qv::cycle {

// The reflection last prepared: integer and real indices and the phase's form.
struct Reflection_Work_Type {
  int h = 0, k = 0, l = 0;
  float hr[3] = {0, 0, 0};
  reflections::Reciprocal_Form metric{};
};
inline thread_local Reflection_Work_Type Reflection_Work;

// The magnetic part of each reflection's squared structure factor (kept
// apart from the background), per pattern, reflections 1..MaxREFLX; 0 for
// a reflection without one. Sized by Calc_Reflections_General.
float Magnetic_Intensity(int i, int n);
void Set_Magnetic_Intensity(int i, int n, float value);

// The derivative vector of ring slot sigma (1..MaxOVERL) as the point
// routine reads it: the same numbers as DERSTO(sigma, 1..NPAR), held
// contiguously (NPAR floats per slot).
const float* Slot_Derivatives(int sigma);

// Reflection i of pattern n. Negative widths are set to 1.0e-10 with a line
// on the main listing and the flag set. A reflection beyond the wavelength
// limit (sin^2 theta > 1), or of a phase that does not contribute to the
// pattern, is left untouched. A phase type without a kernel here, and a
// width or a correction that is not a finite number, end the program
// through the stop box with a line naming the phase (and hkl).
void Calc_Reflections_General(int i, int n, bool& negative_gauss, bool& negative_lorentz);

// Set-up check of the phases of pattern n for the general mode: false with
// one line naming the first phase whose Jbt has no kernel in this build.
bool Check_General_Mode_Phases(int n, std::string& why);

// A structure-factor kernel of the phase types the reflection routine has
// none of its own for: pattern n, reflection i, phase p, the real indices,
// (sin theta / lambda)^2; returns F^2 (nuclear plus magnetic) and the
// magnetic part of it that the reflection keeps apart (0 where the phase
// type keeps none), and adds the derivatives of its parameters to DERIV
// through their multipliers. Registering a kernel for a Jbt makes its
// phases computable (a kernel for Jbt 0 replaces the nuclear one); nullptr
// removes it.
using Structure_Kernel = void (*)(int n, int i, int p, const float h[3], float s2, float& F2, float& magnetic);
void Register_Structure_Kernel(int jbt, Structure_Kernel kernel);
// Removes every registered kernel (the nuclear kernel of Jbt 0 and the
// intensities of Jbt +-2 and +-3 stay).
void Reset_Structure_Kernels();
// The kernel registered for a Jbt, or nullptr.
Structure_Kernel Registered_Structure_Kernel(int jbt);


}  // namespace qv::cycle
