// The Pattern Geometry dialog of one pattern: the geometry (Ilo), the
// instrumental resolution function and its file, and the intensity
// corrections, on two tab pages.
// Uses: the editor's model, its resolution-file reader, the shell's state
// (a new job), the kit, the message windows and the help pages.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

// Dialog 302 for pattern p. A change of the geometry menu is stored at once
// (Cancel keeps it). OK stores Ilo, Res and the resolution-file name (a
// resolution function without a file name shows "Filename for IRF is
// neccessary" and keeps the dialog open), reads the resolution file of a new
// job and clears the instrument-dependent profile values of every phase of
// the pattern, then the corrections. A failed reading of the file is shown.
void Edit_Pattern_Geometry(int p);

}  // namespace qv::editor_pattern_phase_dialogs
