// What the strain, size and shift models share: the derivative vector of 21
// entries, the pattern-unit scale factors, the spherical and cubic
// harmonics of a unit direction, the direction of a reflection in the frame
// of the phase's cell, and the trigonal hkl forms.
// Uses: the cell record's Cartesian conversion, the run tables.
#pragma once
#include <array>
#include <cmath>

#include "library/structure/cell.h"
#include "refinement/reflections/reciprocal_form.h"

namespace qv::cycle {

using Microstructure_Derivatives = std::array<float, 21>;  // entry i at [i - 1]
using reflections::Reciprocal_Form;

// The harmonics by name (Y.. spherical, K.. cubic).
enum class Harmonic {
  Y00, Y20, Y21p, Y21m, Y22p, Y22m, Y40, Y42p, Y42m, Y43p, Y43m, Y44p, Y44m, Y60, Y63m, Y64p, Y64m, Y66p, Y66m,
  K00, K41, K61, K62, K81
};

// The value of harmonic `y` at the unit direction (x, y, z).
float Harmonic_Value(Harmonic y, float x, float yy, float z);

// The unit direction of (h, k, l) in the Cartesian frame of `cell`
// (reciprocal components turned Cartesian, divided by sqrt(SQ)).
std::array<float, 3> Reflection_Direction(const cell::Cell_Type& cell, float h, float k, float l, float SQ);

// The -3m harmonic lists (Y43-, Y63-, Y66+ ...) need the mirror normal along
// x. With x along a that holds for -3m1 and -3m R and fails for -31m; with
// z along c and x along a* the other way round. `class_31m` names the
// class (-31m true, -3m1 or -3m R false); true when the direction must be
// turned by 90 degrees about z in the frame of `cell`.
bool Trigonal_Mirror_Turn(const cell::Cell_Type& cell, bool class_31m);

// (x, y, z) turned by 90 degrees about z.
inline void Turn_90_About_Z(float& x, float& y) {
  const float t = x;
  x = -y;
  y = t;
}

// The trigonal quartic form h^2 kl - h k^2 l + (2/3)(h^3 - k^3) l, the same
// on every reflection equivalent under -3 and -3m on hexagonal axes.
inline float Trigonal_211(float h, float k, float l) {
  return h * h * k * l - h * k * k * l + (2.0f / 3.0f) * (h * h * h - k * k * k) * l;
}

// m^2 = h^2 + hk + k^2 of the hexagonal forms.
inline float Hex_M2(float h, float k) { return h * h + h * k + k * k; }

// Nearest integer, halves away from zero.
inline int Nint(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace qv::cycle
