/*
 * Evaluates harmonics at a direction given as Cartesian components and supplies that direction for
 * a reflection. A caller gets the components from Reflection_Direction, turns them by 90 degrees
 * about z where Trigonal_Mirror_Turn says so, and passes them to Harmonic_Value. The polynomials
 * do not normalise their input, so the components must already have unit length. No state is kept
 * between calls.
 */
#include "refinement/cycle/microstructure_forms.h"

#include "library/structure/cell_conversions.h"

namespace qv::cycle {
namespace {

// The three polynomials are Legendre forms in z that equal 1 at z = 1; P2 falls to -0.5 at z = 0.
float P2(float t) { return (3.0f * t * t - 1.0f) / 2.0f; }
float P4(float t) {
  const float t2 = t * t;
  return (35.0f * t2 * t2 - 30.0f * t2 + 3.0f) / 8.0f;
}
float P6(float t) {
  const float t2 = t * t;
  return (231.0f * t2 * t2 * t2 - 315.0f * t2 * t2 + 105.0f * t2 - 5.0f) / 16.0f;
}

}  // namespace

float Harmonic_Value(Harmonic h, float x, float y, float z) {
  const float x2 = x * x, y2 = y * y, z2 = z * z;
  switch (h) {
    case Harmonic::Y00:
    case Harmonic::K00:
      return 1.0f;
    case Harmonic::Y20:
      return P2(z);
    case Harmonic::Y21p:
      return 2.0f * x * z;
    case Harmonic::Y21m:
      return 2.0f * y * z;
    case Harmonic::Y22p:
      return x2 - y2;
    case Harmonic::Y22m:
      return 2.0f * x * y;
    case Harmonic::Y40:
      return P4(z);
    case Harmonic::Y42p:
      return 0.77778f * (x2 - y2) * (7.0f * z2 - 1.0f);
    case Harmonic::Y42m:
      return 0.77778f * 2.0f * x * y * (7.0f * z2 - 1.0f);
    case Harmonic::Y43p:
      return 3.0792f * x * (x2 - 3.0f * y2) * z;
    case Harmonic::Y43m:
      return 3.0792f * y * (3.0f * x2 - y2) * z;
    case Harmonic::Y44p:
      return x2 * x2 - 6.0f * x2 * y2 + y2 * y2;
    case Harmonic::Y44m:
      return 4.0f * x * y * (x2 - y2);
    case Harmonic::Y60:
      return P6(z);
    case Harmonic::Y63m:
      return 1.41685f * y * (3.0f * x2 - y2) * (11.0f * z2 - 3.0f) * z;
    case Harmonic::Y64p:
      return 0.81675f * (x2 * x2 - 6.0f * x2 * y2 + y2 * y2) * (11.0f * z2 - 1.0f);
    case Harmonic::Y64m:
      return 0.81675f * 4.0f * x * y * (x2 - y2) * (11.0f * z2 - 1.0f);
    case Harmonic::Y66p:
      return (x2 - y2) * (x2 * x2 - 14.0f * x2 * y2 + y2 * y2);
    case Harmonic::Y66m:
      return 2.0f * x * y * (3.0f * (x2 * x2 + y2 * y2) - 10.0f * x2 * y2);
    case Harmonic::K41: {
      const float S4 = x2 * x2 + y2 * y2 + z2 * z2;
      // Uses x^2 + y^2 + z^2 = 1: along an axis S4 = 1 gives 1, along a body diagonal S4 = 1/3
      // gives about -0.667.
      return 2.5f * S4 - 1.5f;
    }
    case Harmonic::K61: {
      const float S4 = x2 * x2 + y2 * y2 + z2 * z2;
      const float S6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
      return 21.65625f * S6 + 8.4375f - 29.53125f * S4;
    }
    case Harmonic::K62: {
      const float x4 = x2 * x2, y4 = y2 * y2, z4 = z2 * z2;
      // Swapping two axes reverses the sign, and the value is zero wherever two of the squares are
      // equal.
      return 10.392304f * ((x4 - z4) * y2 + (z4 - y4) * x2 + (y4 - x4) * z2);
    }
    case Harmonic::K81: {
      const float x4 = x2 * x2, y4 = y2 * y2, z4 = z2 * z2;
      const float S4 = x4 + y4 + z4, S6 = x4 * x2 + y4 * y2 + z4 * z2, S8 = x4 * x4 + y4 * y4 + z4 * z4;
      return (97.5f * S8 - 17.5f - 182.0f * S6 + 105.0f * S4) / 3.0f;
    }
  }
  return 0.0f;
}

std::array<float, 3> Reflection_Direction(const cell::Cell_Type& cell, float h, float k, float l, float SQ) {
  const cell::Vector3 v = cell::Make_Cartesian_Vector("r", {h, k, l}, cell);
  // SQ has to be the squared length of the same reciprocal vector. A zero or negative SQ yields
  // the zero vector instead of a division by zero, so the result then has no unit length.
  const float r = SQ > 0.0f ? 1.0f / std::sqrt(SQ) : 0.0f;
  return {v[0] * r, v[1] * r, v[2] * r};
}

bool Trigonal_Mirror_Turn(const cell::Cell_Type& cell, bool class_31m) {
  // Frame codes other than A or a are taken as x along a*. With code A the turn is needed for -31m
  // and not for -3m1.
  const bool x_along_a = cell.Frame_Code == 'A' || cell.Frame_Code == 'a';
  return x_along_a ? class_31m : !class_31m;
}

}  // namespace qv::cycle
