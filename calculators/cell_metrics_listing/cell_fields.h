// The cell as the symmetry calculators' dialogs give it: the axes and the
// angles fields, each three reals in free format.
// Uses: the structure library's cell, the message windows, the run time's
// free-format reader.
#pragma once

#include <string_view>

#include "library/structure/cell.h"

namespace qv::cell_metrics_listing {

// Three finite reals of a field.
bool Read_Three_Reals(std::string_view text, float (&values)[3]);

// The cell of the two fields. False without a message when the angles field
// is blank; false after an error box when a field does not read ("Bad unit
// cell parameters!", "Bad unit cell angles!") or the values form no cell
// (the library's message).
bool Read_Cell_Fields(std::string_view axes, std::string_view angles, cell::Cell_Type& c);

}  // namespace qv::cell_metrics_listing
