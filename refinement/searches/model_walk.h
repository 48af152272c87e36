// The walk over the places of one phase's parameters that every search
// operation shares: the atoms natoff+1 .. natoff+nat with their 64 slots in
// slot order, then the phase's 1800 phase parameters in the pattern, then
// pop(1,d) and pop(2,d) of every domain d of its magnetic domain set. Each
// place is a value, a refined-parameter number (0 not refined) and a
// multiplier.
// Uses: the run tables (atoms, phase parameters, domain sets).
#pragma once
#include <algorithm>
#include <cstddef>

#include "refinement/tables/phase_tables.h"

namespace qv::searches::detail {

// The phase's domain set, or nullptr.
inline tables::Magnetic_Domain_Set_Type* Domain_Set_Of(int iph) {
  const int s = tables::Phase_Tables(iph).Domain_Set_Index;
  if (s < 1 || s > tables::N_Domain_Sets) return nullptr;
  return &tables::Magnetic_Domain_Sets[static_cast<std::size_t>(s)];
}

inline int Domain_Count(const tables::Magnetic_Domain_Set_Type& set) {
  return std::clamp(set.nd, 0, tables::Max_Domains);
}

// The last atom of the phase inside the atom table.
inline int Last_Atom(int natoff, int nat) { return std::min(natoff + std::max(nat, 0), tables::Max_Atoms); }

enum Walk_Parts : unsigned { Atoms = 1, Phase = 2, Domains = 4, All = 7 };

// f(float& value, int number, float multiplier) for every place of the
// parts asked, in walk order.
template <class F>
void Walk_Places(int n, int iph, int natoff, int nat, unsigned parts, F&& f) {
  if (parts & Atoms)
    for (int a = natoff + 1; a <= Last_Atom(natoff, nat); ++a) {
      auto& at = tables::Atom_Tables(a);
      for (std::size_t s = 1; s <= tables::N_Atom_Slots; ++s) f(at.Value[s], at.Number[s], at.Code[s]);
    }
  if (parts & Phase) {
    auto& P = tables::Phase_Parameters;
    for (int s = 1; s <= tables::N_Phase_Slots; ++s) f(P.Value(iph, s, n), P.Number(iph, s, n), P.Code(iph, s, n));
  }
  if (parts & Domains)
    if (auto* set = Domain_Set_Of(iph))
      for (int d = 1; d <= Domain_Count(*set); ++d)
        for (std::size_t c = 0; c < 2; ++c) {
          const auto D = static_cast<std::size_t>(d);
          f(set->Population[D][c], set->Population_Number[D][c], set->Population_Code[D][c]);
        }
}

}  // namespace qv::searches::detail
