// The profile player (dialog 147): the loaded profiles shown one after
// another on timer 1, with play, pause, stop, step, speed, auto repeat,
// reverse and keep. Play_Profiles is declared with the other commands in
// profile_operations.h; with no profile loaded it returns at once.
// Uses: the plotter's profile list, display flags and drawing styles, the
// plot engine's redraw, the kit's timer, track and progress bars.
//
// On return the shown flags and the twelve drawing styles are as they were
// before the player started.
#pragma once
#include <string>

namespace qv::pattern_operations {

// The temperature text of a sample temperature (kelvin): "(f8.2)" " K   "
// on the first display (" K    " later), the Celsius value "(f8.2)" and
// " C".
std::string Player_Temperature_Text(float kelvin, bool first);

// The timer interval of a speed position: 10000 / position milliseconds.
int Player_Interval(int position);

}  // namespace qv::pattern_operations
