// The reflections menu of the calculator (option [2] of the principal menu)
// and its six options.
// Uses: the calculator's console layer, the space groups, the cell and the
// reflection routines of the structure module.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"

namespace qv::crystal_calculator {

void Reflections_Menu();

// [1] The rule of the asymmetric unit of reciprocal space, and reflections
// reduced into it.
void Asu_Reciprocal_Space();
// [2] A reflection and its phase brought into the asymmetric unit.
void Reflection_To_Asu();
// [3] The test for systematic absence.
void Systematic_Absence();
// [4] The distinct equivalents of a reflection with their phases.
void Equivalent_Reflections();
// [5] The unique reflections of an interval of sin(theta)/lambda, to a file.
void Unique_Reflections_File();
// [6] The multiplicity of a reflection (Friedel pairs counted as one).
void Reflection_Multiplicity();

// One distinct equivalent of a typed reflection, with its phase (degrees).
struct Phased_Reflection {
  reflections::Hkl h{};
  float phase = 0.0f;
};

// The distinct images h.R of h over every operator of the group in its
// order (centring and inversion included): h with `phase` as typed first,
// then each new image with its phase shifted by the operator's translation;
// an image met again keeps the phase of its first entry.
std::vector<Phased_Reflection> Distinct_Equivalents(const reflections::Hkl& h, float phase,
                                                    const symmetry::SpaceGroup_Type& group);

// The largest index a reflection answer may carry: every image under the
// operators of a group (whose rotations, in any setting, have entries of at
// most 1 in magnitude and rows of at most 2) then fits the 4 columns of the
// listings.
constexpr int Max_Typed_Index = 499;

// The room of the unique-reflection list of option [5].
constexpr int Unique_List_Size = 10000;

// Option [5]'s list: the unique reflections between the limits (Friedel
// pairs merged, absences out, by increasing sin(theta)/lambda), in `list`
// (made Unique_List_Size long when empty). Returns their number; when the
// interval holds more, the list keeps those of lowest sin(theta)/lambda and
// `cut_line` says how many the interval holds. -1 when the generator cannot
// scan the limits (Reflections_Error_State says why).
int Generate_Unique_List(const cell::Cell_Type& c, const symmetry::SpaceGroup_Type& group, float s1, float s2,
                         std::vector<reflections::Hkl_Entry_Type>& list, std::string& cut_line);

// The unique-reflection file: written to a new file beside `name`
// (os::make_file_beside) and put in its place when complete
// (os::replace_file_with). False, with the reason, on failure; `name` is
// then left as it was.
bool Write_Unique_Reflection_File(const std::string& name, const symmetry::SpaceGroup_Type& group,
                                  const cell::Cell_Type& c, float s1, float s2,
                                  const std::vector<reflections::Hkl_Entry_Type>& list, int n,
                                  std::string_view cut_line, std::string& why);

}  // namespace qv::crystal_calculator
