// The reflections of a phase in a pattern: the work state handed to the
// generators, the choice of generator or reader by Cry and Irf, the listing
// of the reflection list (Ls1 1) and the multiplicity folded into the stored
// Lorentz factor.
// Uses: the run tables, the run services, the run arrays.
#pragma once
#include <array>
#include <optional>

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

// The generators and readers of reflections and intensities, called through
// these entry points until their stages land.
void Generate_Reflections(int n, int max_reflections, int p);
void Read_Reflections(int n, int max_reflections, int p);
void Generate_Reflections_Dmin(int max_reflections, int p,
                               std::optional<std::array<std::array<float, 3>, 3>> orientation);
void Read_Laue_Intensities(int n, int p);
void Read_Int_Data(int n, int p);

// Steps 1 and 2: the work state and the acquisition ( " Illegal IRF value "
// stops the program).
void Set_Phase_Reflections(int p, int n);
// After the scattering data: the listing when Ls1 is 1 and REFS(3) x MLT.
// `nvk` is the phase's number of propagation vectors.
void List_Phase_Reflections(int p, int n, int nvk);

}  // namespace qv::setup
