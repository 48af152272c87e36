// The magnetic space group of each phase described by one (Jbt 10 or -10
// with Isy 2): its operators with their magnetic matrices, read by the
// reflection generator and the combined nuclear and magnetic kernel.
// Uses: the magnetic space-group record, the run tables' limits.
#pragma once
#include <array>
#include <optional>

#include "library/magnetic/magnetic.h"
#include "refinement/tables/job_tables.h"

namespace qv::tables {

// Entry p: the group of phase p, or none; the control-file reader fills it
// from the phase's magnetic-group lines.
inline std::array<std::optional<magnetic::Magnetic_Space_Group_Type>, Max_Phases + 1> Phase_Magnetic_Groups;

}  // namespace qv::tables
