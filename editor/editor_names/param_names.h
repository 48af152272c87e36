// The display names of the refined parameters of the editor's model, one
// scheme for the five families: atom slots (X_Fe1_ph2, bet11_O3_ph1,
// FF3_O1_ph1), propagation-vector components (Kx_1_ph1), domain populations
// (Pop_MagD_3_ph1), phase-and-pattern slots (Cell_A_ph1_pat1,
// Strain12_ph2_pat1) and global slots (Zero_pat2, Bck_0_pat1). Numbers are
// written in the digits they need; a name that does not fit its text ends in
// " ..?". NAMPAR is filled with the name of the first value that carries each
// number; the list of all names holds every slot of the model.
// Uses: the editor's model, the split-state flag of the code state, the
// shared codeword rule, the run time's edit formats and fixed-length texts.
#pragma once
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::editor_names {

// Slot 1..64 of atom `atom` (counted over all phases) of `phase`. A slot
// below 1 leaves the name blank.
void Editor_Atom_Param_Name(int atom, int slot, int phase, runtime::Text_Ref name);
// Slot of `phase` in `pattern`; slots without a name leave it blank; slot 0
// or below gives PAR_unknown and the suffix. Slot 1800 of a phase with a
// chiral fraction is Chir_frac; the further slots 98 .. 97 + Furth carry the
// TLS names or, in a |Jbt| 6 phase, the mode amplitudes' own names.
void Editor_Profile_Param_Name(int phase, int slot, int pattern, runtime::Text_Ref name);
// Global slot of `pattern` (Laue patterns, Uni 10: Laue_DEff_, Laue_Abs_,
// Laue_flux_).
void Editor_Global_Param_Name(int slot, int pattern, runtime::Text_Ref name);
// Component 1..3 of vector `vector` of `phase`; another: PVK_unknown.
void Editor_Pvk_Param_Name(int phase, int vector, int component, runtime::Text_Ref name);
// Population 1 or 2 (chiral) of domain `domain` of `phase`.
void Editor_Domain_Param_Name(int phase, int population, int domain, runtime::Text_Ref name);
// "(a,iN,a,iM)": N the digits of `number` (1, 2, 3 from 100), M 1 for a
// pattern up to 9, else 2. A negative number leaves `format` as it was.
void Editor_Name_Number_Format(int number, int pattern, runtime::Text_Ref format);

// NAMPAR(n) for every number 1..highest in use, named after the first value
// met: per phase its atoms, vectors and domains, then per pattern the slots
// of every phase and the global slots. The numbers come from the number
// cells while the codes are split, else from the codewords.
void Editor_Build_Param_Names(int highest);

// Every parameter name of the model, refined or not (30 characters each).
inline std::vector<runtime::Fixed_Text<30>> All_Param_Names;
// Fills All_Param_Names; `count` is the number of names written.
void Editor_List_All_Param_Names(int& count);

}  // namespace qv::editor_names
