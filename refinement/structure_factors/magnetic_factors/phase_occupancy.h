// The occupancy value of a fully occupied general position of each phase
// (general multiplicity times the occupancy of the first atom, and of the
// second when it shares the site, over the site multiplicity of the first),
// which turns the sums over the operators into sums over the cell in the
// occupancy convention of the control file. Set by the run set-up; 1 until
// then.
// Uses: the run tables' limits.
#pragma once
#include <array>

#include "refinement/tables/run_files_table.h"

namespace qv::magnetic_factors {

inline std::array<float, tables::Max_Phases + 1> Occupancy_Factor = [] {
  std::array<float, tables::Max_Phases + 1> f{};
  f.fill(1.0f);
  return f;
}();

}  // namespace qv::magnetic_factors
