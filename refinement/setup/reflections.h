// The reflections of a phase in a pattern: the work state handed to the
// generators, the choice of generator or reader by Cry and Irf, the listing
// of the reflection list (Ls1 1) and the multiplicity folded into the stored
// Lorentz factor.
// Uses: the run tables, the run services, the run arrays, the generators and
// readers of the reflection lists.
#pragma once
#include <array>

namespace qv::setup {

// Packed reflection indices: v = |packed|; h, k, l = bytes 2, 1, 0 of v less
// 128; the reflection code = (v div 2^24) mod 8.
struct Reflection_Indices {
  int h = 0, k = 0, l = 0, code = 0;
};
Reflection_Indices Unpack_IREFS(int packed);

// What the generators take for the phase and pattern being treated.
struct Reflection_Work_State {
  std::array<float, 3> UVW1{}, UVW2{};  // half-width parameters per wavelength
  std::array<float, 2> Shape{};         // slots 15 and 16 with profile 7
  std::array<std::array<float, 3>, 3> Metric{};
};
inline Reflection_Work_State Reflection_Work;

// The work state and the acquisition by the generators and
// readers of the reflection lists, each call reported to the stage trace
// (" Illegal IRF value " stops the program).
void Set_Phase_Reflections(int p, int n);
// After the scattering data: the listing when Ls1 is 1 and REFS(3) x MLT.
// `nvk` is the phase's number of propagation vectors.
void List_Phase_Reflections(int p, int n, int nvk);

}  // namespace qv::setup
