// The model's defaults: the whole reset that every read, import, New, Close
// and calculation template starts from, and the reset of one pattern or one
// phase slot that a dialog's Add reuses.
// Uses: the tables, arrays, item registry and error state of this folder.
#pragma once

namespace qv::editor_model {

// Gives the model an empty job with a small template: one pattern of Cu
// K-alpha radiation (Lambda1 1.54056, Lambda2 1.54439, weights 1.0 and 0.5)
// and one phase (Jtyp 2 and slots 1, 3, 4, 5, 15 of its parameters 0.001,
// 0.004133, -0.007618, 0.006255, 0.018961 in pattern 1). Every item becomes
// 0, false or blank except the defaults (Nph, Pcr, NCY 1; Eps 0.1; the four
// relaxation factors 1.0; Plot_Pattern 1; per pattern Ioc 1, Job 2, Npr 7,
// Prf 1, Iabscor 2, Thmin 1.0, Step 0.02, Thmax 150.0, Cthm 0.91, Bkpos 40.0,
// Wdt 8.0, Cnorm 1.0; per phase Spec_Slot_Base 97, Max_Amplitude 2.0,
// Bvs_Max_Dist 2.5), and except what the reader or the shell set before the
// call: NPATT, Pattern_Flags, W_PAT, Job_Title, Print_Pcr, Debug_Unit,
// Single_Pattern_Layout, Global_Chi2 and File_Code. Nothing of an earlier
// file survives (the data-file names and extensions are cleared: the reader
// sets them after the reset, the single layout names none): the annealing
// controls, the restraints, the VARY and FIX lines, the UB matrix, the
// groups and the Laue items are cleared too. The allocated arrays keep their shapes and are cleared over
// their bounds (Code_ph to 1, texts blank); WGHT is not touched; the tables
// made at run time keep their shapes, cleared. Editor_Error_State is cleared.
void Editor_Reset_Job_Data();

// The reset of a job the shell drops (New, Open, Close, an import): the
// reset above, and the items it keeps for a reading under way cleared too
// (the title, the layout, the print switch and its unit, the Chi2 of the
// file blank or off, every
// pattern slot's flag 1 and weight 1.0, as a slot reset leaves them), so
// that nothing of the job before is left; File_Code is kept (the shell sets
// it first for the file it reads).
void Editor_Reset_Whole_Job();

// Pattern slot p (1 to 7) as the whole reset leaves slots 2 to 7: every
// item of the slot, its 16 phase rows and its special reflections at their
// defaults, every codeword 0, the slot's column of the allocatable arrays
// (where it exists) cleared and its WGHT record new; W_PAT 1.0 and
// Pattern_Flags 1, a pattern to refine. A slot out of range changes nothing.
void Editor_Reset_Pattern_Slot(int p);

// Phase slot k (1 to 16) as the whole reset leaves phases 2 to 16: Nat 0,
// every codeword 0, its space group, magnetic group, cell and text lines
// empty, its entries of every pattern at their defaults. The atom tables are
// not touched. A slot out of range changes nothing.
void Editor_Reset_Phase_Slot(int k);

}  // namespace qv::editor_model
