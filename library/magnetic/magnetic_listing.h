// Listing of a magnetic space group, as the refinement listing prints each
// magnetic phase: numbers and symbols in the BNS and OG notations, the
// parent group and settings, the lattice, centring and anti-centring
// vectors, and the operators with their moment parts, time-inversion signs
// and geometric symbols.
// Uses: the magnetic record, the magnetic operator texts and geometric
// symbols of the symmetry module, the fraction texts, and the edit-format
// layer and units.
#pragma once
#include "library/magnetic/magnetic.h"

namespace qv::magnetic {

// Writes the block
//
//           Information on Magnetic Space Group:
//           ------------------------------------
//
//    =>              Shubnikov Number:  500
//    =>                    BNS Number: 62.441
//    ...
//    =>         General Multiplicitiy:   8
//
// (the label spelt as listings have always had it), the centre line, the centring and
// anti-centring vectors two per 100-character line (" => Latt( 1): ...",
// " => aLatt( 1): ..."), then the reduced operators, or all Multiplicity of
// them with `full`, one a line:
//   " => SYMM(  2): -x+1/2,-y,z+1/2 -mx,-my,mz +1" and from column 60
//   "Symbol: 2 (0,0,1/2) 1/4,0,z", the symbol primed ("2'") for an operator
// whose Phase is negative; the sign +1 when the moment matrix is det(R) R,
// else -1. The header reads " => List of all Symmetry Operators and
// Symmetry Symbols" whenever the operators listed are Multiplicity many.
//
// The line " =>                     Centre at: (1/4,0,0)" appears for a group
// whose inversion centre lies off the origin. For a database record
// (Shubnikov_Number 1..1651, whose Centre_Code 1 means just that) it is
// Centre_Code 1 with Centre_Point. For any other record, whose Centre_Code
// follows its builder's own assignment, it is read from the operators: an
// inversion with Phase +1 and none of them at the origin modulo the
// centrings; the centre is t/2 of the first such inversion, in [0, 1).
//
// Counts larger than the arrays held are cut to what is held; an operator
// text that does not read back keeps the symbol made of what was read. The
// generator count, which the record does not carry, is listed as 0. Writes
// on `unit` (standard output, unit 6, by default) and returns the status of
// the first write that failed, or Io_Ok; nothing is written after it.
int Print_Magnetic_SpaceGroup_Info(const Magnetic_Space_Group_Type& group, int unit = 6, bool full = false);

}  // namespace qv::magnetic
