// The run arrays by catalogue index, for the routines that treat them all
// alike (allocation, freeing, the pattern changes).
// Uses: the run arrays of this folder.
#pragma once
#include "refinement/dimensions/run_arrays.h"

namespace qv::dimensions {

// Calls f(array) with the member of `a` at catalogue index `index` (0 to 53,
// the allocation order of array_catalogue.h); any other index does nothing.
template <class F>
void With_Run_Array(Refinement_Arrays_Type& a, int index, F&& f) {
  switch (index) {
    case 0: f(a.NAMPAR); break;
    case 1: f(a.ILI); break;
    case 2: f(a.NUMPAR); break;
    case 3: f(a.JPOUT); break;
    case 4: f(a.IANA); break;
    case 5: f(a.SHF); break;
    case 6: f(a.VLIM1); break;
    case 7: f(a.VLIM2); break;
    case 8: f(a.VL_Ch); break;
    case 9: f(a.DERIV); break;
    case 10: f(a.VX); break;
    case 11: f(a.DVX); break;
    case 12: f(a.VALX); break;
    case 13: f(a.SVALX); break;
    case 14: f(a.RJAC); break;
    case 15: f(a.TANN); break;
    case 16: f(a.TANN2); break;
    case 17: f(a.HSS); break;
    case 18: f(a.DERSTO); break;
    case 19: f(a.SOLUC); break;
    case 20: f(a.SPEC_REF); break;
    case 21: f(a.IREFS); break;
    case 22: f(a.extraSXinfo); break;
    case 23: f(a.WGHT); break;
    case 24: f(a.MLT); break;
    case 25: f(a.ICOD); break;
    case 26: f(a.IHKL); break;
    case 27: f(a.Code_ph); break;
    case 28: f(a.FF); break;
    case 29: f(a.FHASEN); break;
    case 30: f(a.HALFL); break;
    case 31: f(a.HALFG); break;
    case 32: f(a.GAM); break;
    case 33: f(a.GGI); break;
    case 34: f(a.CCI); break;
    case 35: f(a.ALFI); break;
    case 36: f(a.Aux_Arr); break;
    case 37: f(a.BETI); break;
    case 38: f(a.SL_I); break;
    case 39: f(a.DL_I); break;
    case 40: f(a.ASFA); break;
    case 41: f(a.BSFA); break;
    case 42: f(a.FOBS); break;
    case 43: f(a.SIGM); break;
    case 44: f(a.CORR); break;
    case 45: f(a.REFS); break;
    case 46: f(a.Mhv); break;
    case 47: f(a.TXV); break;
    case 48: f(a.Y); break;
    case 49: f(a.VAR); break;
    case 50: f(a.YC); break;
    case 51: f(a.BK); break;
    case 52: f(a.KR); break;
    case 53: f(a.IWW); break;
    default: break;
  }
}

}  // namespace qv::dimensions
