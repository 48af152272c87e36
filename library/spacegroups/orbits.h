// Orbits, stabilizers and multiplicities of positions in a space group, and
// the indices of Laue-class and point-group symbols.
// Uses: the operator records and algebra, the lattice tests, the shared
// tolerance of the mathematics core, the special-position writer, and this
// module's error state.
//
// Points are fractional coordinates (single precision). Two positions are
// the same when their difference is a lattice translation (never by direct
// comparison); for a Z lattice the test uses the group's own
// Centring_Vectors, whatever group was built last. Output lists are resized
// by the routines, so no caller array can be overrun; a group whose
// Multiplicity exceeds its Ops is read only as far as its Ops go.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/special_positions.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

using Point = math3d::Vector3<float>;

// The multiplicity of `x` in the conventional cell: the number of distinct
// images under all Ops (centring copies included) times Num_Lattice_Points;
// Num_Lattice_Points when Multiplicity < 2. Images are compared with
// Math_Tolerance at 0.001; the caller's tolerance is restored on return.
int Count_Position_Multiplicity(const Point& x, const SpaceGroup_Type& group);

// That multiplicity over the group's Multiplicity: 1 for a general
// position, 1/2 on a mirror of P m. A group without operators gives 0 and
// sets Symmetry_Error_State: " The group has no operators".
float Position_Occupancy_Factor(const Point& x, const SpaceGroup_Type& group);

// The switches of Build_Orbit; each acts by being set.
struct Orbit_Switches {
  bool lattice = false;       // duplicates modulo the group's lattice, not only whole cells
  bool shift = false;         // components >= 1/2 lowered by 1 (into [-1/2, 1/2))
  bool no_reduction = false;  // images not reduced into the cell
};

// The distinct images of `x`: orbit[0] is x as given (not reduced), then
// each image of Ops 2..Multiplicity, reduced into the cell unless asked not
// to, that differs from every listed one by more than a whole-cell
// translation (by more than a lattice translation with the lattice switch).
// The shift switch then lowers every component >= 1/2 by 1, x's included:
// (1.2, 0, 0) in P -1 gives (0.2, 0, 0) and (-0.2, 0, 0). `multiplicity` is the count; orbit (and
// pointers, when given: the number of the operator that made each entry,
// 1 for x) are resized to it. Works at the Math_Tolerance in force.
void Build_Orbit(const Point& x, const SpaceGroup_Type& group, int& multiplicity, std::vector<Point>& orbit,
                 std::vector<int>* pointers = nullptr, Orbit_Switches switches = {});

// The operators that fix `x`: pointers[k] is an operator number (1 for the
// identity first) and translations[k] the whole-cell translation t with
// image + t = x, the deviations of the three components summed within
// 0.0004. The list is grouped by translation (i, j, k, i slowest, each
// ascending) and by operator within one. A site outside the cell keeps
// every operator: its translations are as large as it needs ((1/2, 1, 0)
// in P -1: (1, 2, 0)). Both lists are resized to `order`.
void Find_Site_Stabilizer(const Point& x, const SpaceGroup_Type& group, int& order, std::vector<int>& pointers,
                          std::vector<Point>& translations);

// The orbit of `x` (reduced into the cell, duplicates modulo the group's
// lattice, or modulo whole cells with `primitive`) and, per orbit position,
// the number of the sub-orbit it falls in under the subgroup whose
// operator numbers are listed (ended by a 0 or the end of the list; the
// identity is expected among them). Sub-orbits are numbered 1, 2, ... in
// the order of their first position. An operator number outside
// 1..Multiplicity sets Symmetry_Error_State:
//   " Operator <n> of the subgroup list is not an operator of the group"
// and returns with the marks so far.
void Build_Split_Orbit(const Point& x, const SpaceGroup_Type& group, std::span<const int> subgroup_ops,
                       int& multiplicity, std::vector<Point>& orbit, std::vector<int>& marks, bool primitive = false);

// The distinct symbolic positions equivalent to `text` ("x,1/4,z"): the
// text itself first (left-adjusted, as given), then the images under the
// operators without centring, written as Write_Symbolic_Position writes
// them, an image being known when its text (or that of a centred copy)
// equals a listed one. Give the input in that written form, or its own
// rewritten images will be listed too. A blank text gives count 0 and an
// empty list. Symmetry_Error_State's flag ends clear (a special position
// is not an operator; the reader's message may stay).
void Expand_Symbolic_Orbit(const SpaceGroup_Type& group, std::string_view text, int& count,
                           std::vector<Position_Text>& list);

// Index of a symbol in Laue_Class_Names (1..14) or Point_Group_Names
// (1..39): the first five characters of the left-adjusted symbol, blank
// padded, compared case-sensitively; the older spellings "m3" and "m3m"
// give the indices of "m-3" and "m-3m". 0 when not found.
int Find_Laue_Class_Number(std::string_view symbol);
int Find_Point_Group_Number(std::string_view symbol);

}  // namespace symmetry
