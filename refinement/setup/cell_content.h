// The content of the unit cell of a phase: the first-site factor, the
// normalised site occupations, the cell mass and ATZ (the weight of the cell
// content used by quantitative phase analysis), the choice between the
// given and the computed ATZ, the chemical content and the density.
// (Calc_ATZ elsewhere is Write_Atom_Masses.)
// Uses: the run tables, the phase state of the set-up, the symmetry
// library's multiplicities, the element table, the run messages, the
// edit-format layer.
#pragma once
#include <string>

namespace qv::setup {

// The cell mass (atomic mass units) and ATZ = f^2 x mass of phase p, f the
// first-site factor G (Occ1 [+ Occ2]) / m1 (the second atom counts when it
// lies within 0.001 of the first). Stores each atom's multiplicity, its
// occupation Occ G / m / f in Normalised_Occupation and f as the phase's
// First_Site_Factor. With `listing`, one line per atom (element and mass) on
// the output listing. A first site of occupation 0 gives f = 0: then the
// warning " => WARNING: the first site of phase  p has occupation 0: ..." is
// written (to the messages, and to the output listing with `listing`), f is
// taken as 1 and the occupations are left undivided, so that every result
// stays finite.
void Write_Atom_Masses(int p, float& cell_mass, float& atz, bool listing);

// The chemical symbol (two characters, upper case) Write_Atom_Masses weighs
// an atom by.
std::string Atom_Mass_Symbol(int k);

// The occupation assumption, layered coordinates, ATZ, cell content,
// normalised occupations and density of phase p (Jbt 0, 1, 4, 6 or 10 in
// magnitude, with atoms); ends with the shared tolerance at its default for
// every phase.
void List_Site_Occupancy(int p);

}  // namespace qv::setup
