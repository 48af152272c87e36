// Date stamps, the run time and the seed of the run's random generator.
// Uses: the run time's clocks, uniform source, units and edit formats; the
// message routines of this folder.
#pragma once
#include <span>

#include "platform/runtime/fixed_text.h"

namespace qv::run_services {

// The last date stamp, "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss", blank
// padded to 70; set by Write_Date_Time, copied into the listings.
inline runtime::Fixed_Text<70> Date_Time_Line;

// One reading of the wall clock: `date` gets "yyyymmdd" (then blanks), `time`
// "hhmmss.sss", each cut or padded to its capacity (10 each in the callers),
// and Date_Time_Line the same instant.
void Write_Date_Time(runtime::Text_Ref date, runtime::Text_Ref time);

// Option 1 starts the run clock (the monotonic clock, so that a run across
// midnight or a change of the wall clock is timed right). Option 2 reports
// the seconds since that start (since the first call when never started):
// two empty messages and "CPU Time:" with the seconds (F10.3) through
// Write_Message, an empty record, a record of one blank and the seconds line
// to the listing units 7 and 8 (when open), then the minutes line (F10.3)
// through Write_Message and to units 7 and 8. Other options do nothing.
void Write_CPU_Time(int option);

// Seeds the uniform source of the run. A first element 0 (or no element)
// seeds from the clocks, so that every run differs; otherwise the first two
// elements are the seed (a missing second one counts as 0), so that equal
// seeds give equal sequences.
void Set_Random_Seed(std::span<const int> seeds);

}  // namespace qv::run_services
