// The refined-parameter archive (.rpa, unit 2): keyed records of the phases,
// their atoms and the global parameters of the powder patterns, written in a
// call whose summary switch is set when Rpa > 0 (the callers test both).
// Uses: the run tables, the working storage of the shift rule, the run
// time's edit formats.
#pragma once

namespace qv::results {

constexpr int Archive_Unit = 2;

// PHAS, SPGR, NATM and COND of phase p. The phase number takes one digit for
// phases 1 to 9 (files as before) and two for 10 to 16 ("PHAS12"), so that a
// reader of the archive can tell them apart.
void Write_Phase_Records(int p);
// ATOM and SIGM of atom `atom`: the stored values of slots 1 to 5 and the
// listed sigmas of Cycle_Sigma.
void Write_Atom_Records(int atom);
// ZERO, LAMB (slot 9 refined), MICR (bit 0 of MORE) of pattern n.
void Write_Global_Records(int n);
// The background records of pattern n by its Nba as written in the file:
// BACK/SIGM for 0, -1, -3, -4, -5 (a second pair for -3, -4, -5), BACQ/SIGM
// and BACD/SIGM for -1, BACT/SIGM for 1. Sigmas from Cycle_Sigma.
void Write_Background_Records(int n);

}  // namespace qv::results
