// What the results of each least-squares cycle leave for the rest of the run
// beside the phase and pattern tables: the cell of every phase in every
// pattern as the last cycle left it, the cell volume with its variance, the
// matrix tables rebuilt from the phase's cell record, the multiplicity of
// every atom and the equivalence of each propagation vector to its opposite.
// Uses: the run tables' limits.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::tables {

// Per phase and pattern: the cell of the previous cycle (Stored_Cell: the
// Pattern_Cell of the phase line tables, which the control-file reader sets
// and the writer writes back) and the volume, its variance and the variance
// of the scale factor (Volume_Record).
struct Cycle_Cell_Tables_Type {
  std::vector<std::array<float, 3>> volume_;
  Cycle_Cell_Tables_Type() : volume_((Max_Phases + 1) * (Max_Patterns + 1)) {}
  static std::size_t at(int phase, int pattern) {
    assert(phase >= 1 && phase <= Max_Phases && pattern >= 1 && pattern <= Max_Patterns);
    return static_cast<std::size_t>(phase) * (Max_Patterns + 1) + static_cast<std::size_t>(pattern);
  }
  std::array<float, 6>& Stored_Cell(int phase, int pattern) { return Phase_Line_Tables(phase, pattern).Pattern_Cell; }
  std::array<float, 3>& Volume_Record(int phase, int pattern) { return volume_[at(phase, pattern)]; }
};

// Per phase, rebuilt from Phase_Cell after every cycle: the crystal-to-
// Cartesian matrix and two copies of the Cartesian-to-crystal matrix, m[i][j]
// the element of row i + 1 and column j + 1.
struct Phase_Matrix_Entry {
  std::array<std::array<float, 3>, 3> Cr_Orth{}, Orth_Cr{}, Orth_Cr_Copy{};
};

inline Cycle_Cell_Tables_Type Cycle_Cell_Tables;
inline std::array<Phase_Matrix_Entry, Max_Phases + 1> Phase_Matrix_Tables{};
// The site multiplicity of every atom of every phase: written by the set-up
// (the table of initial parameters), read by the results (the summary's atom
// table), the structure files and the map inputs.
inline std::array<int, Max_Atoms + 1> Atom_Multiplicity{};
// Per phase and propagation vector 1..384: 0 when k is not equivalent to -k.
inline std::vector<std::array<int, Max_Vectors_Per_Phase + 1>> Vector_Equivalence(Max_Phases + 1);

// Set by the cycle results when a shift or a sigma of the solution is not
// finite or a phase's cell can no longer be formed; the cycle driver then
// ends the cycles as on divergence. Cleared at every call of the results.
inline bool Cycle_Results_Failed = false;

}  // namespace qv::tables
