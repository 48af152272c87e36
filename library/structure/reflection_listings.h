// Two listings of the reflections module: the asymmetric unit of
// reciprocal space of a group's Laue class in words, and a reflection list
// as a table of indices, multiplicity, sin(theta)/lambda and structure
// factors with the index extremes.
// Uses: the reflection records, the space-group record and the edit-format
// layer.
#pragma once
#include <optional>
#include <string_view>

#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"
#include "platform/runtime/fixed_text.h"

namespace qv::reflections {

// The last rule written: " [" + Laue_Class (5 characters) + "]  " and the
// 110-character rule text.
inline thread_local runtime::Fixed_Text<120> Asu_Rule_Line;

// The rule text of a Laue class (blank-padded to 110), or the blank text:
// "hkl: h >=0, k >=0, l >=0" for mmm. The class follows the IT number, and
// for a number outside 1..231 the Laue_Class text compared over its 5
// characters ("2/m  " takes the b-axis rule). Class 2/m takes its unique
// axis from the first letter of Setting_Choice after a leading "-" ("b1",
// "-c2"); a setting choice without one, and number 231, give a blank rule.
// `known` is false for a number outside 1..231 whose class is none of the
// twelve.
runtime::Fixed_Text<110> Hkl_Asu_Rule_Text(const symmetry::SpaceGroup_Type& group, bool& known);

// Writes " => Reciprocal Asymmetric Unit " and then three blanks and the
// whole Asu_Rule_Line (123 characters) on `unit` (standard output when
// absent). An unknown class sets Reflections_Error_State to
// " SpaceGroup Laue Wrong" (never cleared here) and writes nothing.
// Returns the I/O status of the writes.
int Print_Hkl_Asu_Rule(const symmetry::SpaceGroup_Type& group, std::optional<int> unit = std::nullopt);

// The table of reflections 1..NRef (cut to the records held) on `unit`
// (standard output when absent), each line h, k, l (I4), Mult (I5), then
// S, Fobs, SFobs, Fc and Fobs - Fc (F12.5), and the largest and smallest
// indices of those reflections. `radiation` "NUC" or "nuc" gives the
// neutron title, any other text the X-ray title, each after two empty
// lines; without it the X-ray title comes first. Returns the I/O status.
int Print_Reflection_List(const Hkl_Reflection_List_Type& list, std::optional<int> unit = std::nullopt,
                          std::optional<std::string_view> radiation = std::nullopt);

}  // namespace qv::reflections
