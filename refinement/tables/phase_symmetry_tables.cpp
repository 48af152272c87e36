#include "refinement/tables/phase_symmetry_tables.h"

#include <algorithm>

namespace qv::tables {

void Reset_Phase_Symmetry_Tables() {
  for (auto& e : Phase_Symmetry_Tables.entry_) e = Phase_Symmetry_Entry{};
  Phase_Symmetry_Tables.Irreps_Total = 0;
  for (auto& b : Phase_Symmetry_Tables.Basis) b = Representation_Basis{};
  std::fill(SASH_Records.begin(), SASH_Records.end(), SASH_Record{});
  Phase_Domains_Present = false;
}

}  // namespace qv::tables
