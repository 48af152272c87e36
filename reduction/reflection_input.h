// The reflection file in its ten layouts: the records read into the
// reflection table, the indices checked, transformed and stored, two-theta
// computed where the layout asks for it, and non-positive intensities and
// sigmas replaced.
// Uses: the run records, the edit-format layer, the cell and reflection
// routines of the library.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "reduction/reduction_data.h"

namespace qv::reduction {

// Reads the file open on Reflection_Unit by `s.hkl_type` into rows 1..n_refl.
// Layout 7 copies its header lines to Int_Unit. Gives false when the run must
// stop (a missing cell or wavelength, a capacity exceeded, a header that
// cannot be used); the message has been shown.
bool Read_Reflections(Reduction_Settings& s, Reflection_Table& t);

// The lines that describe the layout at the head of the listing.
std::vector<std::string> Layout_Description(const Reduction_Settings& s);

// Layout 5: the edit format for the file whose first line is `first_line`:
// the fixed one when column 10 holds a decimal point, else one built from
// the width of the index fields. Gives "" when no valid format can be built.
std::string Layout5_Format(std::string_view first_line, bool& built);

// The row's indices after the index rule of its layout ('I', 'A', 'B', 'C').
// `h` holds the indices as read and receives the indices to store; false
// when the record is to be removed (`shown` gets the indices the removal
// message names).
bool Apply_Index_Rule(char rule, Reduction_Settings& s, Vec3& h, Vec3& shown);

}  // namespace qv::reduction
