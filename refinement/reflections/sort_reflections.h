// Reflection sorting: the reflections of one pattern in increasing order of
// position (REFS column 2), every per-reflection array carried along.
// Uses: the run arrays and the phase tables (reflection counts, Nph).
#pragma once

namespace qv::reflections {

// Sorts the block of phase p of pattern n (p = 1000: the reflections of all
// phases as one list). Stable: equal positions keep their order; positions
// that are not numbers go last. Every per-reflection array that is allocated
// is permuted (IREFS, REFS, MLT, IHKL, ICOD, GAM, HALFL, HALFG, SPEC_REF,
// GGI, CCI, SL_I, DL_I, ALFI, BETI, FF, CORR, ASFA, BSFA, FHASEN). The sort
// is complete whatever `pass_limit` (kept for the callers, which pass
// MaxREFLX). A block that does not fit the arrays is left as it is.
void Sort_Reflections(int n, int pass_limit, int p);

}  // namespace qv::reflections
