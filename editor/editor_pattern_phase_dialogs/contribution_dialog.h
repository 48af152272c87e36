// The Pattern Contribution dialog of one phase: one tab page a pattern with
// whether the phase contributes, the kind of pattern, its peak shape and
// reflection list, and the Brindley coefficient and its companions.
// Uses: the editor's model, the kit, the message windows and the help pages.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

// Dialog 168 for phase n. Every tab change reads the page left back into
// the model and fills the page entered; OK reads every pattern's page back,
// Cancel keeps what the tab changes stored. A stored Irf of -4 read back
// from the "Integrated Intensities" entry stays -4; choosing that entry
// anew stores 4.
void Edit_Pattern_Contribution(int n);

// Fill the page of pattern p (the caller makes the page current) from the
// model, and read it back.
void Put_Contribution_Page(int n, int p);
void Get_Contribution_Page(int n, int p);

}  // namespace qv::editor_pattern_phase_dialogs
