// The symmetry section of a phase in a listing: the space group set up from
// its symbol, the operators read from the control file (with their magnetic
// or displacement matrices, or the basis functions of irreducible
// representations), or the operator lines of a Shubnikov group; for
// magnetic phases a last line on the centrosymmetry of the magnetic
// structure. (List_Phase_Symmetry elsewhere.)
// Uses: the run tables, the symmetry module's rotation tables, lattice and
// Laue-class look-up, the stop box, the edit-format layer.
#pragma once
#include <string_view>

namespace qv::setup {

// Writes the section of phase p on `unit` (7 the output listing, 3 the
// symmetry file). For a phase given by its symbol it also sets the phase's
// Laue-class number and Cen (at least 1), the current lattice and the
// hexagonal-axes switch of the symmetry module. A symbol that no space group
// answers stops the run (" Space Group Symbol <symbol> is illegal:
// reflections cannot be generated!").
void Write_Symmetry_Listing(int p, int unit);

// The 25-character centrosymmetry text of the last phase listed.
std::string_view Centrosymmetry_Text();

}  // namespace qv::setup
