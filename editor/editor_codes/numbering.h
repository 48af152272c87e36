// The numbering of the editor's refinement codes. Every refinable value of
// the model carries a codeword c = s(m)(10 N + |m|): N the refined-parameter
// number (0 none), m the multiplier. The split turns every codeword of the
// five code-bearing sets (atoms, propagation vectors, domain populations,
// phase-and-pattern slots, global slots) into its number (the number cell)
// and multiplier (the code cell); the rebuild turns them back.
//
// The split works on the model in place and is undone when it fails: after a
// codeword error (a number above MaxPARAM or one too large for an integer) or
// an automatic number past MaxPARAM, the model is exactly as it was, the
// split-state flag clear, and FindFMT_Error_Code 100 with the two lines
//   "                        Error in a code: " codeword (F12.2)
//   "    The maximum number of parameters is: " MaxPARAM (I4).
// The atoms of phases with |Jbt| 2 or 3 are neither split nor rebuilt.
// Uses: the editor's model (tables, arrays, messages), the shared codeword
// rule, FindFMT's error store, the edit-format layer.
#pragma once

namespace qv::editor_codes {

// Numbers the whole model: excluded flags of the phases, the atom-line
// levels, VALX seeded (cleared first), the moment rule of Hel 1, Aut forced
// on by an excluded pattern, automatic numbering under Aut, Maximum_Lcode
// and the split-state flag set.
void Editor_Assign_Refinement_Codes();

// The numbering of a save: the cell codewords first taken as the readers
// take them (none for integrated intensities, else tied by the Laue class),
// then as above, and whatever Aut says every value
// flagged for refinement gets a number and the numbers in use are closed up
// to 1..count, which becomes the number of refined parameters, so that the
// file holds no hole. With Aut off the numbers keep their order (each takes
// its rank among the numbers in use; cells that share a number still share
// one); with Aut on they are closed up as the automatic numbering does.
// Aut keeps its value, and a job with Aut off whose number of refined
// parameters is 0 keeps 0 (nothing refined).
void Editor_Number_Codes_For_Save();

// The excluded flags and the split of all five sets without the automatic
// numbering; `highest` receives the highest number met. Transactional as
// above.
void Editor_Split_Codewords(int& highest);

// The split of the atoms of one phase (atoms before+1 .. before+nat),
// zeroing their codewords first when `zero` is not 0; sets the phase's
// atom-line level; `highest` is raised. False on a codeword error (stored),
// with the phase's cells visited so far split: the caller undoes it.
bool Editor_Split_Atom_Codewords(int phase, int nat, int before, int& highest, int zero);

// The automatic numbering of split codes whose highest number is `highest`:
// new numbers for flagged cells, then the numbers compacted to 1..count.
// False when a new number would pass MaxPARAM (the error stored).
bool Editor_Renumber_Codes(int& highest);

// The highest number that the codeword cells hold now (model unsplit).
void Editor_Highest_Code_Number(int& highest);

// Sets the fixed-structure flag of every phase none of whose atom numbers
// (and, for |Jbt| 4 or 6, further-parameter numbers of pattern 1) is set.
void Editor_Flag_Fixed_Structures();

// VLIM1 and VLIM2 of every limited parameter that is a cell parameter of a
// phase in a refined pattern receive the phase's cell limits.
void Editor_Apply_Cell_Limits();

// The rebuild: every code cell becomes s(m)(10 N + |m|); an unnumbered cell
// becomes 0 without Aut and keeps its multiplier with it. Clears the
// split-state flag. Does nothing when the model is not split.
void Editor_Make_Atom_Codewords();

// True for the phases whose atoms carry codes that are numbered and rebuilt.
bool Atoms_Numbered(int phase);

// The atoms of phase u in the model's atom table: those after the atoms of
// the phases before it, cut to the table.
struct Atom_Range {
  int first = 0, count = 0;
};
Atom_Range Phase_Atom_Range(int u);

}  // namespace qv::editor_codes
