#include "refinement/tables/phase_symmetry_tables.h"

#include <algorithm>
#include <cstring>

namespace qv::tables {

void Reset_Phase_Symmetry_Tables() {
  // Copies of one default entry, and the bases cleared where they stand:
  // nothing is allocated again.
  static const Phase_Symmetry_Entry blank{};
  for (auto& e : Phase_Symmetry_Tables.entry_) e = blank;
  Phase_Symmetry_Tables.Irreps_Total = 0;
  constexpr std::size_t n = static_cast<std::size_t>(Max_Phase_Operators) * Max_Basis_Functions;
  for (auto& b : Phase_Symmetry_Tables.Basis)
    for (auto* v : {&b.Real, &b.Imag}) {
      v->resize(n);
      std::memset(v->data(), 0, n * sizeof((*v)[0]));  // zero bits are 0.0f
    }
  static const SASH_Record blank_sash{};
  std::fill(SASH_Records.begin(), SASH_Records.end(), blank_sash);
  Phase_Domains_Present = false;
}

}  // namespace qv::tables
