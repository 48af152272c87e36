// The dialogs of one pattern that the Refinement Information dialog opens:
// the background as points (dialog 127) or as a function (dialog 128), the
// instrumental parameters (dialog 131) and the micro-absorption correction
// (dialog 132). Each loads its dialog, fills it from the model, runs its own
// loop until OK or Cancel and stores on OK.
// Uses: the refinement-code cells, the editor's model, the background-file
// reader of this folder, the kit, the message windows, the help pages.
#pragma once

namespace qv::editor_refinement_dialogs {

// Points between which the background is interpolated: linearly (Nba n,
// refinable heights) or by cubic splines (Nba -n, fixed heights), with the
// import of a background file; at most 277 points.
void Edit_Background_Points(int pattern);
// The coefficients of the background functions of Nba 0, 1, -1, -3, -4.
void Edit_Background_Definition(int pattern);
// Zero, the two terms of the scattering variable and the wavelength or
// bank angle; the epithermal terms for time of flight with Npr 10.
void Edit_Instrument_Params(int pattern);
// The micro-absorption flag of MORE and P0, Cp, Tau (global slots 10-12).
void Edit_Microabsorption(int pattern);

}  // namespace qv::editor_refinement_dialogs
