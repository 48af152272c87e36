// The prepared state the kernels of this folder share: clearing a phase's
// flag starts a new generation of it, and every work area prepares the
// phase again at its next call (the full kernels' and, apart, the search
// cost's).
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::magnetic_sf::detail {

// The current generation of phase p (1..Max_Phases; 0 outside).
unsigned Full_Generation(int p);
unsigned Cost_Generation(int p);

}  // namespace qv::magnetic_sf::detail
