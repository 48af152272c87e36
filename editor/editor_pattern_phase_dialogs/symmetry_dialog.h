// The Symmetry Information dialog of one phase: its space-group symbol and
// the way its operators are given (from the symbol, typed by the user with
// their magnetic and displacement matrices, or with the basis functions of
// irreducible representations), the Laue class, centrosymmetry, operator
// counts, coefficient types and time-reversal flags, on three tab pages.
// Uses: the editor's model, the library's space groups (Set_SpaceGroup,
// Find_Laue_Class_Number), the kit, the message windows and the help pages.
#pragma once
#include <string_view>

namespace qv::editor_pattern_phase_dialogs {

// Dialog 148 for phase n, with k the calculation kind chosen in the Phases
// dialog (which may differ from the stored Jbt). OK reads every cell first
// and stores the symbol, Isy, the counts, the operator lines ("SYMM ", then
// per operator its "MSYM " and "DSYM " or its "BASR " and "BASI " lines)
// and the time-reversal flags only when all of them read; otherwise it shows
// "Symmetry Operators undefined" and leaves the model as it was. A new
// symbol for a phase of kind 2 or -2 resets its Irf in every pattern. A
// symbol that builds no space group stores Nsym 0 in mode 0.
void Edit_Symmetry(int n, int k);

// Fills the list, the symbol and the three pages of dialog 148 from the mode
// m, the symbol s, the working counts and the stored lines of phase n.
void Put_Symmetry_Dialog(int n, int k, int m, std::string_view s, int nsym, int nmag, int ndep);

// Fills page 145: in mode 0 the group built from s (its Laue class, centre,
// multiplicity and reduced operators, read-only; a symbol that builds none
// shows the symmetry module's message and no operators, a blank one
// nothing), otherwise the stored Laue class, centre and the operator count
// nsym; then the time-reversal cells of a phase of kind 10 or 15 with its switch set.
void Put_Operators_Page(int n, int k, int m, std::string_view s, int nsym);

}  // namespace qv::editor_pattern_phase_dialogs
