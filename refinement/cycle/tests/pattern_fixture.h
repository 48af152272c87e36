// Test helpers: fresh job tables and refinement arrays of chosen dimensions,
// pattern 1 with a constant step, the reflection range of its points.
#pragma once
#include <vector>

#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::test {

// The job tables reset and the refinement arrays allocated anew to d.
inline void Fresh_Job(const tables::Run_Dimensions_Type& d) {
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = d;
  dimensions::Allocate_Refinement_Arrays();
}

// Undoes Fresh_Job: no point ranges, no arrays, the standard dimensions.
inline void Release_Job() {
  cycle::Point_Ranges[1] = {};
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  tables::Reset_Job_Data();
}

// Pattern 1: npts points from thmin at a constant step, its abscissae in TXV.
inline tables::Pattern_Entry& Constant_Step_Pattern(int npts, float thmin, float step) {
  auto& P = tables::Pattern_Tables(1);
  P.Npts = npts;
  P.Thmin = thmin;
  P.Step = step;
  P.Step_Const = true;
  auto& R = dimensions::Refinement_Arrays;
  for (int i = 1; i <= npts; ++i) R.TXV(i, 1) = thmin + step * static_cast<float>(i - 1);
  return P;
}

// Every one of the npts points of pattern 1 reaches reflections first..last
// of the sorted list (none for 0), and none is excluded.
inline cycle::Point_Range_Table& Set_Point_Ranges(int npts, int first, int last) {
  auto& t = cycle::Point_Ranges[1];
  t.first.assign(static_cast<std::size_t>(npts), first);
  t.last.assign(static_cast<std::size_t>(npts), last);
  t.excluded.assign(static_cast<std::size_t>(npts), 0);
  return t;
}

}  // namespace qv::test
