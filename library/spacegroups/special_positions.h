// Special positions of a space group: symbolic positions such as "x,1/4,z"
// written from a matrix and a shift, their orbits under a group, and the
// filling of a group's Wyckoff part from the Wyckoff table.
// Uses: the operator records and reader, the Wyckoff and settings tables,
// the fraction texts, and this module's error state.
#pragma once
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

using Position_Text = runtime::Fixed_Text<Position_Text_Length>;

// Coordinate i is sum_j matrix(i, j) (x, y, z)(j) + shift(i), written as
// "x,1/4,z", "0,y,-y", "-x+1/2,2x,z", "x/2,2y/3,0": coefficients of +-1
// without the digit, fractions with the letter in place of a numerator 1
// or before the "/", a coordinate with no term and no shift as "0". Blanks
// are removed; the text is blank-padded into `text` (cut at its end).
void Write_Symbolic_Position(const math3d::Matrix3<float>& matrix, const math3d::Vector3<float>& shift,
                             runtime::Text_Ref text);

// The distinct images of the symbolic position (W, w) under the operators
// of `group` that carry no centring translation (Ops 1..Multiplicity /
// Num_Lattice_Points), each written by Write_Symbolic_Position with its
// shift reduced into [0, 1). Two images are the same when their texts are
// equal, also after a centring vector is added to one. `positions` holds
// the input's own text first (`first`, as given) and receives the new
// texts after it, in operator order. At most `capacity` texts are kept:
// returns false when a further distinct image would not fit (the list then
// holds `capacity` texts).
bool expand_symbolic_position(const SpaceGroup_Type& group, const math3d::Matrix3<int>& w,
                              const math3d::Vector3<float>& shift, std::string_view first,
                              std::vector<Position_Text>& positions, int capacity);

// The Wyckoff step of the group builder: the special orbits of the Wyckoff
// table record whose symbol is the first 12 characters of HM_Symbol (in
// upper case, as the table writes it), each expanded from its
// representative over the group's operators (modulo its centring); each
// orbit's Multiplicity is Num_Lattice_Points x Num_Positions. When the
// symbol is no key, the key of a settings row with the group's Number and
// Hall_Symbol is used ("P 1 21/C 1" takes "P 21/C", "P M 3 M" takes
// "P M -3 M"); a group with no key keeps no special positions. Leaves
// Symmetry_Error_State as it was (reading a representative such as
// "x,1/4,z", which is no operator, is no error) unless an orbit would hold
// more than 48 positions, which no tabulated setting needs:
//   " Special position <letter> of <symbol> has more than 48 positions".
void fill_special_positions(SpaceGroup_Type& group);

}  // namespace symmetry
