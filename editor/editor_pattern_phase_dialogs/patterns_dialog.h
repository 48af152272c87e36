// The Patterns dialog: walking through the job's patterns, adding and
// deleting them, their weights, and the sub-dialogs of a pattern, among them
// the background mode and the excluded regions.
// Uses: the editor's model (patterns deleted and slots reset), the kit, the
// message windows, the help pages and the other pattern sub-dialogs.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

// Dialog 107. Changes the model as the user acts (Add, Delete, the weight
// stored when a pattern is left, the sub-dialogs); OK then only clears
// Single_Pattern_Layout for a job of other than one pattern, and Cancel
// undoes nothing. Add gives the new pattern the defaults of a fresh slot
// (weight 1.0, every codeword 0) and does nothing with 7 patterns.
void Edit_Patterns();

// Dialog 118 for pattern p: the background mode (Nba), Bkpos and the
// Fourier-filter window, stored on OK. Linear interpolation keeps a point
// count of 2 or more (10 otherwise), splines one of -5 or below (-10
// otherwise).
void Edit_Background_Mode(int p);

// Dialog 119 for pattern p: Nex (0 to 25) and the limits of the regions.
// OK stores Nex, then the low and high limits; an empty or unreadable cell
// shows "Cells are undefined. Please check it!" and keeps the dialog open.
void Edit_Excluded_Regions(int p);

}  // namespace qv::editor_pattern_phase_dialogs
