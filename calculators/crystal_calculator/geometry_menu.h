// The geometry menu of the calculator (option [5] of the principal menu) and
// the current cell that its options work on.
// Uses: the calculator's console layer, the cell and its listing, the loaded
// structure of the atomistics menu.
#pragma once
#include "library/structure/cell.h"

namespace qv::crystal_calculator {

// The current cell of the geometry options: built by option [1] or copied
// from the structure loaded in the atomistics menu; only an accepted cell
// ever becomes current. The frame choice is the answer of the last cell
// entry ('A' or 'a': x along a; anything else 'C': z along c).
inline thread_local cell::Cell_Type Geometry_Cell;
inline thread_local bool Geometry_Cell_Given = false;
inline thread_local char Cartesian_Frame_Choice = 'C';

// All three back to their state at program start.
void Reset_Geometry_State();

// The twelve options; on entry the loaded structure's cell becomes current
// when no cell is given yet.
void Geometry_Menu();

// Option [1]: enter a cell, or show the current one.
void Unit_Cell_Menu();

}  // namespace qv::crystal_calculator
