// The solution files of a configuration search: for kept solution k (at
// most nine), the file of the job's code, ".so" and the digit k holds the
// phase block of every phase of the job in control-file form, with the atom
// values of solution k, so that it can be put in place of the job's phase
// blocks.
// Uses: the run tables and arrays (SOLUC, NUMPAR, IANA, SHF), the kept
// solutions, the codeword and digit-code rules, the rotation table of the
// symmetry module, the run time's units and edit formats, the run's
// messages.
#pragma once

namespace qv::searches {

// Writes code.so<k> for k = min(Nsolu, 9) down to 1 (none for Nsolu < 1).
// Afterwards the atoms hold solution 1 (linked places moved); the
// refined-parameter numbers and multipliers are untouched (the codewords
// are formed for the lines only); the MAGDOM command lines of a phase with a
// domain set hold the rewritten text; Irf of a |Jbt| 2 phase is 2 in
// pattern p. A file that cannot be opened is named in one message and
// skipped.
void Write_Config_Phase_Pcr(int p);

}  // namespace qv::searches
