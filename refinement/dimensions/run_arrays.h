// The run arrays of the refinement program, sized from the run dimensions at
// every run, and the running byte total of the run's tables and arrays.
// Uses: the run tables (dimensions), the run array of this folder, the run
// time's fixed-length texts.
#pragma once
#include <array>
#include <complex>
#include <cstdint>

#include "platform/runtime/fixed_text.h"
#include "refinement/dimensions/run_array.h"

namespace qv::dimensions {

// A 4-byte logical: 0 false, anything else true.
using Logical_4 = std::int32_t;

// One WGHT record per pattern: seven 4-byte fields, whose meaning the stages
// that fill them give; every record starts as 0, 0.2, 0, 0, 0, 0, 1/3.
struct WGHT_Record {
  std::array<float, 7> field{0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f};
};

// P = MaxPARAM, O = MaxOVERL, R = MaxREFLX, T = MaxPOINT, N = NPATT; every
// extent clamped at 0. In allocation order; the byte amounts are those of the
// catalogue (array_catalogue.h), not the storage.
struct Refinement_Arrays_Type {
  Run_Array<runtime::Fixed_Text<20>, 1> NAMPAR;  // P: names of the refined parameters
  Run_Array<std::int32_t, 1> ILI;                // P
  Run_Array<std::int32_t, 1> NUMPAR;             // P
  Run_Array<std::int32_t, 1> JPOUT;              // P
  Run_Array<std::int32_t, 1> IANA;               // P
  Run_Array<float, 1> SHF;                       // P
  Run_Array<float, 1> VLIM1;                     // P
  Run_Array<float, 1> VLIM2;                     // P
  Run_Array<Logical_4, 1> VL_Ch;                 // P
  Run_Array<float, 1> DERIV;                     // P: profile derivatives at the current point
  Run_Array<float, 1> VX;                        // P
  Run_Array<float, 1> DVX;                       // P
  Run_Array<float, 1> VALX;                      // 0:P
  Run_Array<float, 1> SVALX;                     // 0:P
  Run_Array<float, 2> RJAC;                      // P x P: normal matrix, then its inverse
  Run_Array<float, 1> TANN;                      // O
  Run_Array<float, 1> TANN2;                     // O
  Run_Array<float, 1> HSS;                       // O
  Run_Array<float, 2> DERSTO;                    // O x P
  Run_Array<float, 2> SOLUC;                     // P x 10
  Run_Array<Logical_4, 2> SPEC_REF;              // R x N
  Run_Array<std::int32_t, 2> IREFS;              // R x N
  Run_Array<runtime::Fixed_Text<60>, 2> extraSXinfo;  // R x N
  Run_Array<WGHT_Record, 1> WGHT;                // N
  Run_Array<std::int32_t, 2> MLT;                // R x N
  Run_Array<std::int32_t, 2> ICOD;               // R x N
  Run_Array<std::int32_t, 2> IHKL;               // R x N: marks per reflection
  Run_Array<std::int8_t, 2> Code_ph;             // R x 80 (the fixed limit of patterns)
  Run_Array<float, 2> FF;                        // R x N: structure-factor values
  Run_Array<float, 2> FHASEN;                    // R x N
  Run_Array<float, 2> HALFL;                     // R x N: Lorentzian width term
  Run_Array<float, 2> HALFG;                     // R x N: Gaussian width term
  Run_Array<float, 2> GAM;                       // R x N
  Run_Array<float, 2> GGI;                       // R x N
  Run_Array<float, 2> CCI;                       // R x N
  Run_Array<float, 2> ALFI;                      // R x N
  Run_Array<float, 2> Aux_Arr;                   // 4 x R, zero after allocation
  Run_Array<float, 2> BETI;                      // R x N
  Run_Array<float, 2> SL_I;                      // R x N
  Run_Array<float, 2> DL_I;                      // R x N
  Run_Array<float, 2> ASFA;                      // R x N
  Run_Array<float, 2> BSFA;                      // R x N
  Run_Array<float, 2> FOBS;                      // R x N
  Run_Array<float, 2> SIGM;                      // R x N
  Run_Array<float, 2> CORR;                      // R x N
  Run_Array<float, 3> REFS;                      // R x 6 x N: six values per reflection
  Run_Array<std::complex<float>, 2> Mhv;         // 3 x R
  Run_Array<float, 2> TXV;                       // T x N: abscissa of each point
  Run_Array<float, 2> Y;                         // T x N: observed intensities (T x 2 for annealing)
  Run_Array<float, 2> VAR;                       // T x max(N, 2): variances
  Run_Array<float, 2> YC;                        // T x N: calculated intensities
  Run_Array<float, 2> BK;                        // T x N: background
  Run_Array<std::int32_t, 2> KR;                 // T x N
  Run_Array<std::int32_t, 2> IWW;                // T x N
};

inline Refinement_Arrays_Type Refinement_Arrays;

// The costs of the kept solutions of a configuration search, beside the
// columns of SOLUC: entries 1 to 10 in ascending order (entry 0 unused).
inline std::array<float, 11> Solution_Costs{};

// The share of the fixed-size tables, before any array is allocated.
constexpr std::int64_t Fixed_Tables_Bytes = 98302148;

// The approximate bytes of the run's tables and arrays (elsewhere called
// Allocated_Bytes): each array adds its catalogue amount when allocated and
// takes it off when freed. 64 bits: large dimensions pass 2^31 bytes.
inline std::int64_t Array_Memory_Total = Fixed_Tables_Bytes;

// True once Allocate_Refinement_Arrays has allocated all 54, false again
// after Free_Refinement_Arrays.
inline bool Run_Arrays_Allocated = false;

}  // namespace qv::dimensions

namespace qv::dimensions {

// What each allocated array added to Array_Memory_Total (0 for a free one),
// by catalogue index, so that freeing takes off exactly what was added: the
// annealing shape of Y adds nothing, and freeing it takes nothing off.
inline std::array<std::int64_t, 54> Array_Counted_Bytes{};

}  // namespace qv::dimensions
