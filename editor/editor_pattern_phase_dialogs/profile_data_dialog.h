// The Profile Data dialog of one pattern: its data file and format, the kind
// of job, the wavelengths, the scattering variable, the range and the peak
// shape, on three tab pages.
// Uses: the editor's model, the shell's state (the job path), the library's
// X-ray anode table, the kit and the help pages.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

// Dialog 300 for pattern p. OK stores, in order, the data-file name and
// extension, Ins, Job, the wavelengths (only for a pattern that was 2-theta
// when the dialog opened and a job with Cry 0), Uni with PSD, the range and
// Wdt, and Npr; Cancel stores nothing. The data-file name is split at the
// last "." of its last path component.
void Edit_Profile_Data(int p);

}  // namespace qv::editor_pattern_phase_dialogs
