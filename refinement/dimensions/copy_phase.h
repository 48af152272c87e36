// Copying a phase of the job into the first free phase slot: every item the
// control-file reader keeps for a phase, its items per pattern, its
// parameters with their codewords and refined-parameter numbers, and its
// atoms, put behind the atoms of the last phase.
// Uses: the run tables and the run messages.
#pragma once

namespace qv::dimensions {

// Copies phase n (1..Nph) into slot Nph + 1; the caller makes the copy a
// phase of the job by increasing Nph. Refused with a message, changing
// nothing, when the job already has 16 phases (" => Error copying the Phase.
// You already have the maximum number of phases allowed!"), when the atoms
// would pass 830 (" => Error copying the Phase. The maximum number of atoms
// allowed was superada!"), or when n is not a phase of the job. The copy
// keeps the codewords and parameter numbers, so it shares the refined
// parameters of its source, and refers to the same domain set; its SASH atoms
// get copies of their records after the job's (refused, with a message, past
// the 25 records of a job). Returns true when the copy was made.
bool Copy_Phase(int n);

}  // namespace qv::dimensions
