// The structure-plot file of a phase (.sch, unit 18) for an outside drawing
// program: with Jvi 1 the layout of ATOM, SYMM and DUPL lines, with Jvi 2
// the block of drawing commands followed by the atoms with their labels
// split into element and number; any other Jvi leaves the file empty.
// Uses: the run tables (phase, symmetry and atom tables, the phase's cell),
// the space-group library (rotation table, centring vectors), the run
// services (files, stop box), the edit formats.
#pragma once
#include <string>
#include <string_view>

namespace qv::cycle {

// Phase k (1..16). An open failure ends the run through the stop box.
void Write_Schakal_File(int k);

// The element and number parts of an atom label as the drawing layout
// writes them: "O1" gives "O" and "1  ", "Cu12" "Cu" and "12", "Fe" "Fe"
// and " 1".
void Split_Atom_Label(std::string_view label, std::string& element, std::string& number);

}  // namespace qv::cycle
