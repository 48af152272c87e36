// The codes of the control file behind the dialogs' radio groups and lists
// that more than one dialog shows: the data formats (Ins) of the format
// radios, the peak shapes (Npr) of the 14-entry profile lists.
// Uses: nothing.
#pragma once

namespace qv::editor_pattern_phase_dialogs::detail {

// The format radio of an Ins, 0 for a code no radio stands for (-3 to -1,
// and outside -4 to 14).
int ins_radio(int ins);
// The Ins of the radio at `position` (from 1) of the format group, in its
// group order 1100, 1101, 1102, 1142, ..., 1171.
int ins_of_position(int position);
// The entry (1 to 14) of the profile lists that stands for Npr, 0 when none
// does (outside 0 to 13); and back.
int npr_entry(int npr);
int npr_of_entry(int entry);

}  // namespace qv::editor_pattern_phase_dialogs::detail
