// The cell metrics listing shared by the magnetic and the space-group
// symmetry calculators: direct and reciprocal parameters and volumes, the
// metric tensors, the orthonormalisation matrices with their frame and the
// Busing-Levy matrix with its inverse.
// Uses: the cell record, the run time's edit formats, the output text.
#pragma once
#include <string>

#include "calculators/cell_metrics_listing/output_text.h"
#include "library/structure/cell.h"

namespace qv::cell_metrics_listing {

// The listing of `cell` (a record completed by Set_Cell_Params or
// Change_Cell_Setting), each line ended by carriage return and line feed.
std::string Cell_Metrics_Text(const cell::Cell_Type& cell);

// Replaces `output_text` (the calling program's output text) with the
// listing of `cell` and puts the trimmed text into the output field 1036 of
// the current dialog. No failure.
void Write_Cell_Metrics(const cell::Cell_Type& cell, std::string& output_text);

}  // namespace qv::cell_metrics_listing
