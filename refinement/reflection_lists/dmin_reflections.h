// The reflection list of phase c for pattern 1 of a simulation of integrated
// intensities (Cry 4): unique reflections of the phase's group between the
// pattern's angular limits (and d > Dmin_User), satellites of the
// propagation vectors, s, 2θ at the phase's wavelength and, with an
// orientation matrix, sin² of the angle between the scattering vector and
// the laboratory z axis; sorted, then copied in reverse into the top half of
// the tables as pseudo-observations.
// Uses: the run tables and arrays, the run services, the space groups and
// reflections of the library, the reflection sort.
#pragma once
#include <array>
#include <optional>

namespace qv::reflection_lists {

// ub: rows of the UB matrix. The list is cut, with a message, at
// capacity/2 - 1 reflections; indices outside -128 .. 127 are skipped and
// counted in the listing. A second phase in the pattern stops the run (the
// list of each phase starts at entry 1).
void Generate_Reflections_Dmin(int capacity, int c, const std::optional<std::array<std::array<float, 3>, 3>>& ub);

}  // namespace qv::reflection_lists
