// Least-squares shifts of parameters that have a limits line: the value a
// parameter drives is kept inside [VLIM1, VLIM2], the parameters fixed to a
// limit are recorded in JPOUT and listed after the cycle's updates.
// Uses: the run arrays (NUMPAR, IANA, SHF, VLIM1, VLIM2, JPOUT) and the run
// time's edit formats and units (7 the .out listing, 8 the .sum summary).
//
// All arithmetic is single precision, as the limits and values are stored.
#pragma once

namespace qv::structure_exports {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;

// Moves one value driven by refined parameter n (1 to MaxPARAM):
// - NUMPAR(n) 0: value + shift;
// - IANA(n) already 1 (an earlier value of n moved this cycle): value +
//   SHF(n) * multiplier, so that every later value follows the first one's
//   actual move scaled by its own multiplier;
// - otherwise, with t = value + shift, the lower limit tested first and both
//   comparisons strict (a value equal to a limit is inside): below VLIM1 the
//   value becomes VLIM1 and -n is recorded, above VLIM2 it becomes VLIM2 and
//   +n is recorded (count advanced, JPOUT(count) set, SHF(n) the move made);
//   inside, value = t and SHF(n) = shift. IANA(n) becomes 1.
// The callers clear IANA(1..number of refined parameters) and count at the
// start of each cycle's updates. An n outside the allocated arrays adds the
// shift and records nothing; a record beyond the extent of JPOUT is counted
// but not stored (the listing shows the stored entries only).
void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int n, int& count);

// The parameters recorded this cycle, on the listing and, when `final` is
// set (last cycle, or the cycle of convergence), on the summary too:
//   (/,A,/)          " => WARNING!! the following parameters have gone out of limits!"
//   (A,I3,A,F10.4)   "  -> Parameter no.: ", m, " Fixed to: ", the limit (per entry;
//                    the summary's copy first); m above 999 prints as "***"
//   (A)              " "
// `count` 0 writes the header and the blank line only.
void Write_Limit_Warnings(bool final, int count);

}  // namespace qv::structure_exports
