// The plot limits recomputed from the profile list: the whole rebuild after
// every change of the list (ranges, PRF profile, tick rows, x-space items,
// mode, drawing), the X range alone, and the Y window fitted to the points
// inside the X window.
// Uses: the plotter's tables, the mode switches, the drawing, the kit's menus.
//
// Two rules differ from the first description of these routines, both to
// keep the picture right:
// - a region counts as lying at the start of a profile only when its lower
//   bound is at or below the profile's first abscissa (not whenever it is at
//   or below 0, which hid unexcluded points of negative abscissae);
// - in "multi_log" the Y window holds the logarithms drawn, so that every
//   redraw draws what the rebuild drew.
#pragma once

namespace qv::plot_engine {

// Only in "none", "single", "multi" and "multi_log" (else the program stops
// with "Fault /kserp_graphics/Plot_ReMake/02 mode invalid por this
// subroutine"). No profile: the title screen, nothing else. Otherwise: the
// data ranges (with "Ignore exclude region at sides" the excluded regions at
// the ends left out, falling back to the plain range when that empties it),
// the window with its margins (5 % above and below, 20 % below for a PRF
// profile), the first PRF or MONO profile, its tick rows (at most 16), the
// x-space items, the mode ("single" for one profile, with the point lists
// emptied; "multi" or "multi_log" for several) and the drawing.
void Plot_ReMake();
// x_data_min, x_data_max (the same rules) and the X window set to them.
void Get_Profiles_XRange();
// The Y window fitted to the points strictly inside the X window (nothing
// changes when there is none): 5 % margins, room for the difference curve
// or the tick rows of a PRF profile.
void Focus_Y_Range();

}  // namespace qv::plot_engine
