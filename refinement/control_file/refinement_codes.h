// Refinement codewords. A codeword c beside a refinable value names the
// refined parameter n = trunc(|c|/10) that drives it and the multiplier
// m = s(c)(|c| - 10n) with which a shift of n reaches it; 21 is parameter 2
// with +1, -20.5 parameter 2 with -0.5, 5 (|c| < 10) a fixed value or, with
// automatic numbering (Aut), a parameter still to be numbered with
// multiplier 4 (see Assign_Refinement_Codes). Codewords are 32-bit reals
// and the quotient is formed in single precision, so that
// 10*MaxPARAM + 9.99 still gives MaxPARAM.
//
// The run set-up splits every codeword of the job (atoms, propagation
// vectors, domain populations, phase and global parameters of every
// pattern) into the number tables and the multipliers, numbers the
// parameters automatically under Aut, rebuilds the codewords once for its
// listings, splits again and flags the phases whose structure is fixed.
// Uses: the run tables, the run arrays (VALX), the error store of FindFMT,
// the run's message lines.
#pragma once

namespace qv::control_file {

// Splits every codeword of the job into its number and multiplier (Codes_Split
// set), fills VALX(n) with the value of the first quantity in scan order
// driven by n with a positive multiplier, derives Phase_Excluded and
// Atom_Term_Level, switches Aut on when a pattern is excluded and, under Aut,
// numbers the unnumbered parameters and compacts the numbers to 1..count.
// Sets Maximum_Lcode and, under Aut, Number_Of_Refined_Parameters.
// On failure (a number, or an automatic number, above MaxPARAM):
// FindFMT_Error_Code 100 and the two lines "Error in a code:" with the
// codeword and "The maximum number of parameters is:" in the error store;
// Codes_Split is set, and neither the numbering nor Maximum_Lcode is done.
void Assign_Refinement_Codes();

// Rebuilds every codeword from its number and multiplier (an unnumbered slot
// gives 0 without Aut) and clears Codes_Split. Only meaningful on split
// tables; the writer calls it when Codes_Split is set.
void Make_Atom_Codewords();

// Fixed_Structure of every phase none of whose atom parameters is refined
// (for |Jbt| 4 or 6 also none of its further parameters 98..97+Furth of
// pattern 1); a refined phase keeps its flag. Reads the number tables of the
// last split.
void Flag_Fixed_Structures();

}  // namespace qv::control_file
