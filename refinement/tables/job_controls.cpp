/*
 * Overwrites both job-wide objects with default-built ones, series position and cycle counter
 * included.
 */
#include "refinement/tables/job_controls.h"

namespace qv::tables {

void Reset_Job_Controls() {
  Job_Controls = Job_Controls_Type{};
  Extinction_Warning = Extinction_Warning_Type{};
}

}  // namespace qv::tables
