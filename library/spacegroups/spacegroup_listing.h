// Listings of a space group and of its special positions, as the refinement
// listing, the calculators and the symmetry programs print them: labelled
// lines, the centring vectors, the operators (with their geometric symbols
// in the full form) and the Wyckoff positions.
// Uses: the symmetry records, the operator reader and geometric symbols,
// the fraction texts, the index sort and the edit-format layer and units.
//
// Both write formatted records on `unit` (standard output, unit 6, by
// default) and return the I/O status of the first write that failed, or
// Io_Ok; nothing is written after a failed line. They report nothing else:
// counts that disagree with the arrays held (Multiplicity above the Ops
// held, Num_Reduced_Ops above them, more lattice points than vectors, more
// orbits or positions than a Wyckoff_Info_Type holds) are cut to what is
// held, and an operator text that does not read back gets the symbol
// Make_Text_SymOp_Symbol makes of what was read.
#pragma once
#include <string_view>

#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

// The block
//
//           Information on Space Group:
//           ---------------------------
//
//    =>   Number of Space group:  14
//    =>  Hermann-Mauguin Symbol: P 1 21/c 1
//    ...
//    =>         Asymmetric unit:  0.000 <= x <=  1.000
//
// then " =>               Centre at: (1/4,1/4,0)" for a centre off the origin
// (Centrosymmetry 0). The generalized Hall symbol and the setting code are
// listed only when they hold 2 or more characters. Centring vectors, two
// per line (" => Latt( 1): (1/2,1/2,0)"), appear for a Z lattice or with
// `full`. Without `full`: the reduced operators two per line, at most 191
// lines of them, then "   <= Maximum number of lines exhausted!" when the
// 192nd line is reached. With `full`: every operator on its own line,
// " => SYMM(  2): -x,y+1/2,-z+1/2", its symbol from column 50 ("Symbol: 2
// (0,1/2,0) 0,y,1/4"; one blank after a longer operator text instead), then
// the special positions in table order.
int Print_SpaceGroup_Info(const SpaceGroup_Type& group, int unit = 6, bool full = false);

// The special positions, titled " => Special Wyckoff Positions for " and
// `symbol_text`: orbits are written from the last of their order to the
// first, the first written taking the Num_Orbits-th letter, so the orbit
// first in order is "a"; the order is the table order, or with `sorted`
// the ascending order of the position counts (SORT). Each line holds the
// multiplicity (I3, after four blanks), the letter from column 15 and up to
// three 40-character positions from columns 30, 50 and 70 (a later one
// starts at its column even over a longer one before it), continuation lines
// without multiplicity and letter, and a line of one blank after each
// orbit. Nothing is written for Num_Orbits 0 (or below).
int Print_Wyckoff_Positions(const Wyckoff_Info_Type& wyckoff, std::string_view symbol_text, int unit = 6,
                            bool sorted = false);

}  // namespace qv::symmetry
