// The profile-parameter block of a phase for each pattern it contributes to:
// the heading, the cell volume, the scale-factor or time-of-flight or
// constant-wavelength listing with the extra shape lines, the size, strain,
// shift and preferred-orientation models, the codewords, the Laue-class line
// and, at the first pattern, the cell metrics; with the corrections made
// before the cycles (fixed profile-matching scale, March-Dollase 1 moved to
// 0.999, negative X or Y of profile 7 raised to 0.001, the time-of-flight
// absorption coefficients).
// Uses: the run tables, the set-up's phase state, the cell listing, the
// absorption coefficients, the run messages, the edit-format layer.
#pragma once
#include "library/structure/cell.h"

namespace qv::setup {

// The size and strain model lines of phase p in pattern n (Str <= 1).
void List_Size_Strain_Models(int p, int n);

// The multi-axial March-Dollase table of phase p in pattern n.
void List_March_Dollase_Table(int p, int n);

// The rotation to the local Cartesian axes of each atom of phase p whose
// species is an orbital or multipole model (MULT, DIPO, QUAD, HXAP, DISP):
// from the record's frame atoms, or the rotation by -angle about its axis
// in the crystal axes of `cell`; stored as the record's Local_Frame_Matrix
// and listed (" => Rotation matrix to local cartesian axis for atom: ").
void Set_Orbital_Frames(int p, const cell::Cell_Type& cell);

}  // namespace qv::setup
