// The reset of the job tables before a control file is read: every number to
// 0, every switch off, every text blank, except the defaults the reader relies
// on when a file leaves an item out.
// Uses: the job, phase and resolution tables and the run error state.
#pragma once

namespace qv::tables {

// Job-wide: Nph 1, Pcr 1, NCY 1, Eps 0.1, R_at = R_an = R_pr = R_gl = 1.0,
// Pattern to plot 1, the rest 0 (annealing and Monte Carlo controls and the
// single-crystal items included). Every pattern: Job 2, Npr 7, Ioc 1, Prf 1,
// Iabscor 2, Thmin 1.0, Step 0.02, Thmax 150.0, Cthm 0.91, Bkpos 40.0,
// Wdt 8.0, the counting normalisation 1.0, Cor_Kind = Cor_Function = 1 and
// the 150 Cor_Sigma and Cor_Coeff 1.0; pattern 1 alone Lambda1 1.54056,
// Lambda2 1.54439, Ratio 0.5 with weight 1.0 (the Laue items cleared too).
// Every phase: Max_dst 2.5 (distances) and 0 (angles), its symmetry modes
// cleared (both Max_Amplitude bounds 2.0, not given), max_amplitude 2.0,
// the further slots ending at 97, MAG_ONLY, MAG_MERGE, Content_Given and the
// domain-set index cleared. Phase 1 in pattern 1: Jtyp 2, scale 0.001,
// U 0.004133, V -0.007618, W 0.006255, X 0.018961. Every codeword and
// refined-parameter number 0; atoms, scattering factors, domain sets, the
// cell content, the working cell, the Laue tables and the resolution data (tables, the six
// resolution numbers and the title included) cleared; Run_Error_State clear.
// Kept: the head record (title, weights; the reader sets them itself),
// Run_Dimensions, Run_File_Names, the run arrays, the storage of the Laue
// file names, Ang of every phase, Cell_Stored_Flag and the calculation
// mode of every pattern.
// The phase parameters, the phase-pattern, atom, scattering and resolution
// tables are cleared only up to the highest phase, pattern and atom their
// accessors reached since the reset before, which is what the job used:
// a few of the 40 MB they hold, so that a reading costs what its job needs.
void Reset_Job_Data();

}  // namespace qv::tables
