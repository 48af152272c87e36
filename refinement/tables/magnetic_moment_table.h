// The moments of every magnetic phase as the last cycle left them: per phase
// one entry for each atom with a moment, in the order the atoms are met,
// holding the components along the cell axes (Bohr magnetons), their
// standard deviations and the atom's occupancy. Written by the magnetic
// results of each cycle and by the listing of the Fourier coefficients of
// the moments; read by the structure-file writers after the last cycle.
// The table of a phase grows to the number of its atoms with moments.
// Uses: the run tables' limits.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "refinement/tables/job_tables.h"

namespace qv::tables {

struct Moment_Table_Entry {
  std::array<float, 3> Moment{}, Sigma{};
  float Occupancy = 0.0f;
};

struct Magnetic_Moment_Table_Type {
  std::array<std::vector<Moment_Table_Entry>, Max_Phases + 1> entries;
  // Atoms with moments that the last writer counted, per phase.
  std::array<int, Max_Phases + 1> count{};
  // Entry n (1..Max_Atoms) of phase p, the table grown to hold it.
  Moment_Table_Entry& operator()(int p, int n) {
    assert(p >= 1 && p <= Max_Phases && n >= 1 && n <= Max_Atoms);
    auto& v = entries[static_cast<std::size_t>(p)];
    if (v.size() < static_cast<std::size_t>(n)) v.resize(static_cast<std::size_t>(n));
    return v[static_cast<std::size_t>(n - 1)];
  }
  int& Count(int p) {
    assert(p >= 1 && p <= Max_Phases);
    return count[static_cast<std::size_t>(p)];
  }
  void Clear() {
    for (auto& v : entries) v.clear();
    count.fill(0);
  }
};

inline Magnetic_Moment_Table_Type Magnetic_Moment_Table;

}  // namespace qv::tables
