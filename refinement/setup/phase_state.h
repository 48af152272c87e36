// What the phase stage of the set-up derives for the later stages and keeps
// for the run: per atom its covalent radius (its site multiplicity goes to
// tables::Atom_Multiplicity, which the results read); per phase
// the first-site factor, the count of all-zero shift conditions, the cell
// volume in each pattern, the copies of the orthogonalisation matrices and
// the direct-cell limits; the normalised occupations of the phase being set
// up. Rewritten at every run by the phase stage.
// Uses: the cell record and the run tables' limits.
#pragma once
#include <array>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {

struct Phase_Setup_Entry {
  float First_Site_Factor = 1.0f;
  int Shift_Zero_Conditions = 0;  // shift conditions with n1 = n2 = n3 = 0
  std::array<float, tables::Max_Patterns + 1> Volume{};  // cubic angstroms, per pattern
  // Crystal to Cartesian, its inverse and the transpose of the inverse.
  cell::Matrix3 Cr_Orth{}, Orth_Cr{}, Orth_Cr_T{};
  // Lower and upper direct-cell limit of a, b, c, alpha, beta, gamma.
  std::array<std::array<float, 2>, 6> Direct_Cell_Limits{};
};

inline std::array<Phase_Setup_Entry, tables::Max_Phases + 1> Phase_Setup;
inline std::array<float, tables::Max_Atoms + 1> Covalent_Radius{};
// Occ x M / m of atom i (1..Nat) of the phase being set up; after the cell
// content divided by the first-site factor.
inline std::vector<float> Normalised_Occupation;

// The first atom of phase p minus one: the atoms of the phases before it.
int First_Atom_Offset(int p);

}  // namespace qv::setup

namespace qv::setup {

// The bounds of the symmetry-mode amplitudes of a |Jbt| 6 phase (the
// nuclear amplitudes first among its further parameters, then the magnetic
// ones); set by the mode tables, off by default.
struct Mode_Amplitude_Limits {
  int N_Nuclear = 0, N_Magnetic = 0;
  bool Limit_Nuclear = false, Limit_Magnetic = false;
  float Bound_Nuclear = 0.0f, Bound_Magnetic = 0.0f;
};
inline std::array<Mode_Amplitude_Limits, tables::Max_Phases + 1> Mode_Limits;

}  // namespace qv::setup
