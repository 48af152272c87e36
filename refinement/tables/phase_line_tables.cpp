/*
 * Resets the entries in place, so the phase and pattern vectors keep their length, while the
 * special reflection indices become unallocated.
 */
#include "refinement/tables/phase_line_tables.h"

#include <algorithm>

namespace qv::tables {

void Reset_Phase_Line_Tables() {
  std::fill(Phase_Line_Tables.phase_.begin(), Phase_Line_Tables.phase_.end(), Phase_Line_Entry{});
  std::fill(Phase_Line_Tables.pattern_.begin(), Phase_Line_Tables.pattern_.end(), Phase_Pattern_Line_Entry{});
  Special_Reflection_Indices = Special_Reflection_Indices_Type{};
  Phase_Cell.fill(cell::Cell_Type{});
}

}  // namespace qv::tables
