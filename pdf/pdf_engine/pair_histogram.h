// The pair histogram of the phase last calculated and the module data of
// the G(r) calculation: the lattice translations, the Gaussian count, the
// packed pair keys and the distance groups per kind of pair.
// Uses: the lattice translations of the run data, array views.
#pragma once
#include <cstdint>
#include <vector>

#include "library/core/views.h"
#include "pdf/pdf_run_data/supercell.h"

namespace qv::pdf_engine {

// One kind of pair: its distance groups, each with the packed key
// (j, i, t, mult) of its first pair, its distance NINT(10000 d1) / 10000, the
// summed multiplicity of the first atoms of its pairs and the FWHM of its
// first pair.
struct Pair_Distances_Type {
  int ngroups = 0;
  int kind_no = 0;
  std::vector<int> mult;
  std::vector<std::int64_t> key;
  std::vector<float> Rij;
  std::vector<float> fwhm;
};

// keys: one per recorded pair, by increasing distance, (j, i, t, kind)
// packed. npk and kinds change only when a phase with a pairs file is
// calculated.
struct Pairs_PDF_Type {
  int npk = 0;
  std::vector<std::int64_t> keys;
  std::vector<Pair_Distances_Type> kinds;  // kinds[o - 1]
};

inline thread_local Pairs_PDF_Type Pairs_PDF;
// The translations of the phase last calculated, shortest first, entry 0 the
// origin; N_Translations = their number.
inline thread_local std::vector<pdf_run_data::Lattice_Translation> Lattice_Translations;
inline thread_local int N_Translations = 0;
// Peaks calculated (pairs recorded) since the last calculation began.
inline thread_local long long Gaussian_Count = 0;
// False when some value packed into the keys of the last calculation did not
// fit its field (an atom index above 1023, a translation index above
// 1048575, a kind or a multiplicity above 16383): those keys do not decode
// to the values packed, and whatever rebuilds G(r) from them must refuse.
inline thread_local bool Pair_Keys_Exact = true;

// result(k) = (a(k) & 1023) + (b(k) & 1023) 2^10 + (c(k) & 1048575) 2^20 +
// (e(k) & 16383) 2^40, each value taken as a signed 64-bit integer first;
// the size of a decides the length.
std::vector<std::int64_t> Pack_Pair_Keys(lib::Vector_View<const int> a, lib::Vector_View<const int> b,
                                         lib::Vector_View<const int> c, lib::Vector_View<const int> e);
// Whether each of the four values fits its field unchanged.
bool Pair_Key_Fits(long long a, long long b, long long c, long long e);

}  // namespace qv::pdf_engine
