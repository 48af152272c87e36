// The observations of the optimiser: integrated intensities of single
// reflections, observed values of groups of overlapping reflections, a powder
// profile with the contribution of every reflection to every point; and the
// two listings that compare observed and calculated structure factors.
// Uses: the run data, the reflection tests (sin(theta)/lambda, multiplicity,
// equivalence), the index sort, the run time's units, list-directed and
// formatted reads and edit formats.
//
// Files of integrated intensities. With a header (three lines: a title, any
// line, a line whose first value is the wavelength) the lines hold nine
// values: h k l Fobs sigma three ignored values and 2theta (degrees);
// without one five (reflections) or six (groups: h k l value sigma code).
// A file name containing ".int" has the header for both readers, ".INT" for
// the group reader only. Values are read list-directed; further values on a
// line are ignored; the first line that does not read ends the list.
//
// Failures set Observations_Error_State:
//   "  Error opening the file: <name>"
//   " Error reading the profile intensity file: <name>"
//   "<name>: line <n>: <what was expected>"   an unreadable wavelength, count,
//     point or contribution line, or a file that ends before its count.
#pragma once
#include <string_view>

#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "optimiser/structure_optimiser/optimiser_data.h"

namespace qv::structure_optimiser {

// Reflections (Fobs, SFobs, S, Mult; every other field 0) in file order with
// a header, else ordered by increasing sin(theta)/lambda. Sets the
// observation wavelength (with a header), the observed sum (sum of |Fobs|)
// and the 2theta of each reflection (with a header; none otherwise). A
// negative observed value of a header file becomes 1.0E-5.
void Read_Intensity_Observations(std::string_view file, const cell::Cell_Type& cell,
                                 const symmetry::SpaceGroup_Type& group, bool friedel,
                                 reflections::Hkl_Reflection_List_Type& reflections);

// Groups closed by their positive line, and the distinct reflections of all
// lines in order of sin(theta)/lambda, equivalents (under the group, Friedel
// mates with `friedel`) merged; each member's index names its reflection.
// The observed sum is the sum of Gobs.
void Read_Intensity_Groups(std::string_view file, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                           bool friedel, Observation_Group_List& groups,
                           reflections::Hkl_Reflection_List_Type& reflections);

// The profile file (".spr" appended to a name without "."). Line 2 gives the
// number of points and of effective reflections (which Optimiser_Run's
// kept_reflections takes when it is 0); a point whose last contributing
// reflection lies beyond kept_reflections ends the points before it.
// Contribution lines: 24 columns skipped, then up to eight F12.4 values.
void Read_Spr_Observations(std::string_view file);

// The end-of-run listings on the open text unit, with the scale of the cost
// terms (List_Group_Fit sets it from the groups).
void List_Reflection_Fit(int unit, const reflections::Hkl_Reflection_List_Type& reflections,
                         std::string_view radiation);
void List_Group_Fit(int unit, const Observation_Group_List& groups,
                    const reflections::Hkl_Reflection_List_Type& reflections, std::string_view radiation);

}  // namespace qv::structure_optimiser
