#include "refinement/control_file/cell_constraints.h"

#include <array>

#include "library/pcr_rules/cell_rules.h"
#include "library/structure/cell.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

bool Apply_Cell_Constraints(int phase, int pattern) {
  auto& w = tables::Working_Cell.Cell;  // a, b, c, alpha, beta, gamma
  std::array<float, 6> codes{};
  for (int k = 0; k < 6; ++k) codes[static_cast<std::size_t>(k)] = tables::Phase_Parameters.Code(phase, 6 + k, pattern);
  cell::Cell_Type c;
  std::array<float, 6> m{};
  const bool formed = pcr_rules::Apply_Cell_Rule(tables::Phase_Symmetry_Tables(phase).Laue_Class_Number,
                                                 tables::Phase_Tables(phase).Space_Group.Setting_Choice.view(), w,
                                                 codes, c, m);
  for (int k = 0; k < 6; ++k) tables::Phase_Parameters.Code(phase, 6 + k, pattern) = codes[static_cast<std::size_t>(k)];
  // A rejected cell leaves a zero metric, which the reflection stages would
  // divide by and the writer would write back as a cell of zeros.
  if (!formed) {
    detail::store_error({detail::format_line(
        "(a,6f10.4,a,i3,a,i3)",
        {" Bad cell parameters", w[0], w[1], w[2], w[3], w[4], w[5], " for phase", phase, " and pattern", pattern})});
    return false;
  }
  auto& q = tables::Working_Cell.Q;
  q[0][0] = m[0];
  q[1][1] = m[1];
  q[2][2] = m[2];
  q[1][2] = m[3];  // D
  q[0][2] = m[4];  // E
  q[0][1] = m[5];  // F
  if (!tables::Cell_Stored_Flag[static_cast<std::size_t>(phase)]) {
    tables::Phase_Cell[static_cast<std::size_t>(phase)] = c;
    tables::Cell_Stored_Flag[static_cast<std::size_t>(phase)] = true;
  }
  return true;
}

}  // namespace qv::control_file
