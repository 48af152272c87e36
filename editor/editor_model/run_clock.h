// The run utilities' clock: a timer written to the two listing units, the
// date and time as texts and as a stamp line, and the seed of the run time's
// uniform random source.
// Uses: the run time's clocks, uniform source, units and edit formats; the
// library's views.
#pragma once
#include <array>
#include <cstdint>

#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::editor_model {

// Year, month, day of the month, difference from UTC in minutes, hour,
// minute, second, millisecond, as last read by Editor_Write_Date_Time or the
// timer.
inline std::array<std::int32_t, 8> Date_Time_Values{};
// "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss", blank-padded.
inline runtime::Fixed_Text<70> Date_Time_Stamp;

// Mode 1 starts the timer on the monotonic clock. Mode 2 reads the date and
// time into Date_Time_Values and writes, to unit 7 and then to unit 8 (each
// only when it is open), an empty line, a line of one blank and
// "              CPU Time:" + the seconds since the start (F10.3) +
// " seconds", then to both the minutes line: 23 blanks, the minutes (F10.3),
// " minutes". The seconds come from the monotonic clock, so a run across
// midnight or a month's end is timed right; a timer never started starts at
// that call. Any other mode does nothing.
void Editor_Write_CPU_Time(int mode);

// `date` := "yyyymmdd" (then blanks), `time` := "hhmmss.sss", each cut or
// padded to its length (10 in the callers), from one reading of the wall
// clock; Date_Time_Values and Date_Time_Stamp describe the same instant.
void Editor_Write_Date_Time(runtime::Text_Ref date, runtime::Text_Ref time);

// seed(1) 0: the uniform source seeded from the clocks (every run differs);
// otherwise seed(1) and seed(2), whatever the view's stride, are its state.
// A view of fewer than two elements counts the missing ones as 0.
void Editor_Set_Random_Seed(lib::Vector_View<const std::int32_t> seed);

// The state of this file at program start: the timer not started,
// Date_Time_Values zero, the stamp blank.
void Reset_Run_Clock();

}  // namespace qv::editor_model
