// The pattern calculation: the atoms used (the structure, or a supercell of
// the full cell with every atom displaced at random), the reflections up to
// Stl_Max with their neutron or X-ray structure factors, the profile sum,
// the pattern file and the listing.
// Uses: the orbit, reflection, structure-factor and pattern modules of the
// library, the run time's uniform source, this folder's sum and files.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calculators/powder_calculator/powder_job.h"

namespace qv::powder_calculator {

// Limits of the supercell path, checked before anything is allocated.
inline constexpr std::int64_t Max_Supercell_Atoms = 1000000;
inline constexpr std::int64_t Max_Supercell_Reflections = 10000000;

// The atoms of the full cell, one entry per orbit position.
struct Full_Cell_Atoms {
  std::vector<math3d::Vector3<float>> position;  // fractional, in the cell
  std::vector<runtime::Fixed_Text<4>> species;
  std::vector<float> occupancy;  // Occ x general multiplicity / site multiplicity
  std::vector<float> biso;
  int count() const { return static_cast<int>(position.size()); }
};

// The orbit of every atom of `atoms` under `group` (expanded at the library
// tolerance in force).
Full_Cell_Atoms Expand_Full_Cell(const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group);

// Sets the site multiplicity Mult of every atom and returns the form its
// occupancies are written in. Each form makes of the atoms' Occ their
// chemical occupancies (Shares: Occ x M / Mult; Occupancies: Occ;
// Template: Occ / Mult, M the general multiplicity); the form taken is the
// one in which the fullest site comes nearest to full, a site over full
// counting twice as far as one under it (|ln q| of the largest occupancy
// q, doubled above 1), and of two as near the first of Shares, Occupancies,
// Template. A full rock salt written with Occ 1.0 is so told from its share
// 1/48 and from the template's 4; shares a little over full stay shares.
// Files that give the same numbers in two forms cannot be told apart: the
// calculator shows the form it took beside the atoms (Show_Atom_Notes).
Occupancy_Form Take_Occupancy_Form(atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group);

// Fills `out` with N1 N2 N3 count atoms: for i, j, k (outermost first) and
// every full-cell atom l (innermost), three uniform deviates u1, u2, u3 in
// that order give the displacement ((2 u1 - 1) hx, (2 u2 - 1) hy,
// (2 u3 - 1) hz) in fractions of the cell; the position ((i, j, k) + d +
// position(l)) / (N1, N2, N3) is not reduced into the cell. Labels are the
// species, "_" and i, j, k in two digits each (Sr_000102; "**" above 99).
// The source is seeded from the clock first unless `seed_from_clock` is
// false. Returns the number of atoms made (0 when the room cannot be had,
// `out` then empty). Storage `out` holds for at least the count, and at most
// twice it, is kept; every record is made afresh either way.
int Build_Random_Supercell(const Full_Cell_Atoms& cell_atoms, int count, const std::array<int, 3>& size,
                           const std::array<float, 3>& half_widths, atoms::Atom_Site_List_Type& out,
                           bool seed_from_clock = true);

// The label of copy (i, j, k) of a species: "O_100005".
std::string Supercell_Label(std::string_view species, int i, int j, int k);

// The whole calculation on the job, as the Pattern Calculation command
// runs it after the dialog read; Stop_Flag 0 on success, 1 after a
// reported failure (nothing is written then).
void Calc_Powder_Pattern();

// The calculation without its files (for the tests and benchmarks): the
// atoms, reflections, structure factors, Scale and the summed Sim_Pattern.
// False with the message in `why` on failure.
bool Compute_Powder_Pattern(std::string& why, bool seed_from_clock = true);

}  // namespace qv::powder_calculator
