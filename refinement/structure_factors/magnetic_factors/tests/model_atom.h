// One model atom in the run tables for the tests of this folder: its code,
// record, slot values (19 on) and refined-parameter numbers.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

namespace magnetic_factors_test {

// Atom `atom` with record `atom`: Typ, Radial_Ints, values from slot 19 and
// every slot 19..64 refined (number = slot) unless `refined` is false.
inline void Set_Model_Atom(int atom, const std::string& typ, const std::array<int, 6>& ints,
                           const std::vector<float>& from19, bool refined = true) {
  auto& a = qv::tables::Atom_Tables(atom);
  a = qv::tables::Atom_Entry{};
  a.Typ = typ;
  a.N_t = 4;
  a.Spc = atom;
  auto& rec = qv::tables::Orbital_Model_Records(atom);
  rec = qv::tables::Orbital_Model_Record{};
  rec.Radial_Ints = ints;
  for (int i = 0; i < 3; ++i) rec.Local_Frame_Matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
  for (std::size_t i = 0; i < from19.size() && 19 + i <= 64; ++i) a.Value[19 + i] = from19[i];
  for (int k = 19; k <= 64; ++k) a.Number[static_cast<std::size_t>(k)] = refined ? k : 0;
}

}  // namespace magnetic_factors_test
