// Wyckoff information: the special positions of a space group derived from
// its operators alone, compared with the ones the Wyckoff tables attach to
// the group. No menu option reaches these screens; they are a check of the
// tables kept with the calculator.
// Uses: the calculator's console layer and state, Set_SpaceGroup, the
// operator texts and geometric symbols, the symbolic-position writer and
// orbit expansion, the small-system solver and Print_Wyckoff_Positions.
#pragma once
#include <string_view>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::crystal_calculator {

// The check's result file and the list of groups of Show_Wyckoff_Info_File,
// both in the working directory.
inline constexpr std::string_view Wyckoff_Check_File = "Wyckoff_Positions.inf";
inline constexpr std::string_view Wyckoff_Groups_File = "itgen.spg";

// A symbolic position such as "x,1/4,z" read as an operator: `translation`
// is its translation; for each coordinate i and each column j of the
// rotation with a non-zero entry, variables(i) = j and coefficients(i) the
// entry (a later column replaces an earlier one); a zero row keeps 0 and 0.
void Read_Symbolic_Position(std::string_view text, math3d::Vector3<float>& translation,
                            math3d::Vector3<float>& coefficients, math3d::Vector3<int>& variables);

// The written form of a parametric point x(i) = point(i) + coefficients(i)
// T(variables(i)), the same point set: each variable is named after the
// first coordinate that carries it, and that coordinate becomes the
// variable itself (fixed part 0); the variable's coefficients are the
// smallest whole numbers with that one positive ("x,x/2+1/2,0" is written
// "2x,x+1/2,0", "-z,-z,z" as "x,x,-x"). Positions are compared in this form.
void Normalise_Free_Variables(math3d::Vector3<float>& point, math3d::Vector3<float>& coefficients,
                              math3d::Vector3<int>& variables);

// The special orbits derived from the operators (phase 1: the fixed points
// of every operator that is neither a translation, a glide nor a screw;
// phase 2: points of higher site symmetry at eighths along the special
// lines). A candidate is new unless it, or a position of its orbit, is a
// listed position moved by a whole cell or a centring vector. False when
// the record has no more room (more than 26 orbits, or an orbit of more
// than 48 positions): `derived` then holds the orbits that fit.
bool Derive_Wyckoff_Positions(const symmetry::SpaceGroup_Type& group, symmetry::Wyckoff_Info_Type& derived);

// Derives the orbits of `group` and, when their count differs from the
// tabulated one, writes both listings (the tabulated one first) to
// "Wyckoff_Positions.inf" and to the log. The file is replaced at every
// call, through a temporary file renamed over it; it is left empty when the
// counts agree. A derivation that runs out of room writes one line naming
// the group to the file and the log instead.
void Write_Wyckoff_Info(const symmetry::SpaceGroup_Type& group);

// One group typed at the console, checked; a blank answer returns.
void Show_Wyckoff_Info();

// Every group named on a line of "itgen.spg" that begins with "SPGR" (the
// symbol in columns 12 to 40), checked in turn. A missing file is reported,
// never created.
void Show_Wyckoff_Info_File();

}  // namespace qv::crystal_calculator
