// The monotonic clock: seconds that only move forward, whatever is done to the
// wall clock (midnight, daylight saving, a clock set by hand), for run times.
// Injectable like the other clocks, so that a run time can be tested exactly.
// Uses: nothing beyond the standard library.
#pragma once
#include <functional>

namespace qv::runtime {

// Seconds from an arbitrary fixed origin (the system's boot on Linux), with
// nanosecond resolution. Only differences of two readings mean anything.
double Elapsed_Seconds();

// Injection for tests; an empty function restores the system source.
void Set_Elapsed_Source(std::function<double()> source);

}  // namespace qv::runtime
