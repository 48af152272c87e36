// The two geometric services of the G(r) calculation: the lattice
// translations that can carry an atom of the cell to within a distance range
// of another, shortest first, and the atoms of a phase's super-cell with
// their symmetry-rotated displacement tensors.
// Uses: the index sort, orbits of the space-group module, cells and atom
// lists, and the run data (op_index).
#pragma once
#include <array>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "pdf/pdf_run_data/run_data.h"

namespace qv::pdf_run_data {

// Components (i, j, k) in units of a, b, c; entry 0 is the origin.
using Lattice_Translation = std::array<float, 3>;

// Single precision throughout, as the engine expects: dmax the longest of
// the four body diagonals, R = rmax + dmax, L = max(rmin - dmax, 0.1), the
// box n_i = NINT(R / a_i) + 2, every translation with L^2 <= |t|^2 < R^2
// after the origin (one of length R exactly brings no pair inside rmax, and
// leaving it out keeps the count of a cubic cell with rmax 0 at 19), sorted
// by squared length, equal lengths in the order of the box scan (i slowest,
// k fastest), so the list does not depend on a sort's handling of ties.
// n = trans.size().
// A box larger than Max_Translation_Box stops the program with a message
// (the job reader refuses such a range first, naming its line).
void Get_Lattice_Translations(const cell::Cell_Type& cell, float rmin, float rmax, int& n,
                              std::vector<Lattice_Translation>& trans, float* dmax = nullptr);

// The most points the box of the lattice translations may hold, and the
// points of the box for the range up to rmax: (2 n_a + 1)(2 n_b + 1)(2 n_c + 1)
// with n_i = NINT((rmax + dmax) / a_i) + 2, as Get_Lattice_Translations
// scans it (a huge count when a length is not positive or not finite).
constexpr long long Max_Translation_Box = 8000000;
long long Lattice_Translation_Box(const cell::Cell_Type& cell, float rmax);

// Replaces cell_atoms with the atoms of the super-cell na x nb x nc of phase
// `iphase` and its column of Pdf_Run_Data.op_index. Per asymmetric atom the
// images of Build_Orbit, not reduced into the cell (repeats modulo whole
// cells dropped, centring images kept), occupancy q = occ / (mult / M),
// U' = R U R^T, labels label_jjj (the label cut to 8 characters) and
// label_jjj_i1i2i3, positions ((x1 + i1)/na, (x2 + i2)/nb, (x3 + i3)/nc).
void Generate_Supercell_Atoms(int iphase, const atoms::Atom_Site_List_Type& asym_atoms,
                              const symmetry::SpaceGroup_Type& group, const PDF_Phase_Type& phase,
                              atoms::Atom_Site_List_Type& cell_atoms);

}  // namespace qv::pdf_run_data
