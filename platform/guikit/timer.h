// Repeating timers: a timer message (kind Timer, value1 the timer's number)
// at every interval, on the kit's clock.
// Uses: kit_error.h.
//
// Headless, the clock is the session's: it stands still until the script
// moves it on (steps `clock MS` and `timer N`), so that timer messages come
// at their intervals whatever the machine's speed. As with any windowing
// system's timers, a timer whose message still waits in the queue sends no
// second one: ticks that fall due meanwhile are dropped.
#pragma once
#include <cstdint>

namespace qv::guikit {

// Starts (or restarts, from now) the timer with this number; intervals from
// 1 ms to one day.
bool timer_start(int number, int interval_ms);
bool timer_stop(int number);  // stopping a timer that does not run is no fault
bool timer_running(int number);
// The kit's clock in milliseconds.
std::int64_t kit_clock_ms();

}  // namespace guikit
