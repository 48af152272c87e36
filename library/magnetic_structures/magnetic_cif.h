// Magnetic CIF files: read into a cell, a magnetic space group and a list of
// magnetic atoms with their moments, and written from them.
// Uses: the file lines of the structure-file module, the cell, the magnetic
// atom list and the form-factor tables, the magnetic record with its
// completion, the operator texts of the symmetry module, the value-sigma,
// word and matrix texts of the text module.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic.h"
#include "library/structure/cell.h"
#include "library/structure_files/file_lines.h"

namespace qv::magnetic_structures {

// The moment rows of the last Load_Magnetic_CIF that the atoms do not take as
// the file wrote them, in the order of the rows: a row whose label names no
// atom site (its moment is on no atom; `earlier` 0), and a second row for
// atoms an earlier row gave a moment (the later one is kept; `earlier` the
// line of that row, `same` whether the two give the same components, as
// written). Lines count from 1. Cleared by every Load_Magnetic_CIF.
struct Moment_Row_Note {
  int line = 0;
  std::string label;
  int earlier = 0;
  bool same = false;
};
inline thread_local std::vector<Moment_Row_Note> Magnetic_CIF_Moment_Notes;

// Reads the magnetic CIF file `file` (once, into memory; nothing is written)
// into `cell`, `group` and `atoms`. The keys of the three generations of the
// format are accepted, mixed freely and in any letter case: the early
// underscore spellings (_magnetic_space_group_..., _magnetic_atom_site_...),
// the intermediate ones (_space_group.magn_..., _space_group_symop.magn_...)
// and the later ones (_space_group_magn..., _space_group_symop_magn_operation.,
// _space_group_symop_magn_centering.).
//
// The group is built from the operator rows (with the centring rows) and
// completed by magnetic::Complete_Magnetic_CIF_Group; symbols, numbers and
// transformations are stored as read. The cell is built only when the cell
// length a is given (Magnetic_Cell is then set). Operator rows are
//   id  x,y,z,t  [mx,my,mz]
// (t the time inversion, +1 or -1), and in the loop opened by
// _magnetic_space_group_symop_id four columns
//   id  x,y,z  mx,my,mz  t
// Operators may be quoted ('x, y, z, +1'). Centring rows multiply every
// operator row. A loop ends at a blank line or at the next item, loop or
// block; the atom-site and moment loops take their columns by name, in any
// order and among columns they do not use. Atoms take their labels,
// species, positions, displacement (U, or B = 8 pi^2 U), occupancy scaled
// by the site multiplicity over the group multiplicity, multiplicity (read,
// or counted over the orbit), Wyckoff letter, moments along the crystal axes
// (Fourier coefficient 1), moment constraints (applied to all twelve
// coefficients), atom types and the row of their form factor in the <j0>
// table (Index[0]); Moment is 99.0 for every magnetic atom; U_Equiv holds
// the isotropic U.
//
// Success is Magnetic_Error_State clear on return. Every failure sets it
// with a message naming the item (and, for rows, the file line and the row)
// and returns with the records as far as they were filled:
//   the structure-file module's message ("The file <name> contains nothing")
//   " Error reading the number of the parent space group"
//   " Error reading the magnetic unit cell parameter 'a' -> <message>" (b, c,
//     alpha, beta, gamma)
//   " Error reading the magnetic unit cell parameter 'gamma' in line <n> ->
//     '<value>' is below 1e-5 degrees, which the cell would take for 90"
//   " Error reading _space_group_magn_transforms in loop"
//   " Error reading the propagation vector loop"
//   " Error reading the magnetic_atom_site_moment_symmetry_constraints loop"
//   " Error reading the _magnetic_space_group_symop_operation loop"
//   " Error reading the _space_group_symop_magn_operation loop"
//   " Error reading the _space_group_symop.magn_operation loop"
//   " Error reading the _space_group_symop_magn_centering loop"
//   " Error reading the _space_group_symop_magn_centering.xyz loop"
//   " Error reading the magnetic_atom_site_moment loop"
//   " Error reading the asymmetric unit of magnetic atoms"
//   " No symmetry operators have been provided in the MCIF file <name>"
//   " The file describes a modulated magnetic structure in superspace (<loop
//     key>, line <n>): superspace groups are not read"
//   " Error reading the time inversion in line: <row>"
//   " Error reading the symmetry operator in line <n>: <row>" (also the
//     moment part and the centring rows)
//   " Error reading the propagation vector in line <n>: <row>"
//   " Error reading the x coordinate of atom <label> in line <n>: <row>"
//     (y, z, U, B, occupancy, multiplicity, the moment components mx, my,
//     mz, the moment constraint)
//   " Error reading magnetic moment #" I4 " -> 4-5 items expected in this
//     line: 'Label mx my mz', read: <row>"
//   " Error in the magnetic unit cell: <message>"
//   the messages of the completion.
void Load_Magnetic_CIF(std::string_view file, cell::Cell_Type& cell, magnetic::Magnetic_Space_Group_Type& group,
                       atoms::Magnetic_Atom_List_Type& atoms);

// The same on a file already held as lines; `file` names it in messages.
void Load_Magnetic_CIF_Lines(const structure_files::File_Lines_Type& lines, std::string_view file,
                             cell::Cell_Type& cell, magnetic::Magnetic_Space_Group_Type& group,
                             atoms::Magnetic_Atom_List_Type& atoms);

// Writes one magnetic structure as magnetic CIF on `unit` (open, formatted):
// the commented header, the citation block of question marks, the group with
// its parent, settings, BNS and OG numbers and names, the representations,
// the cell (from `cell` when the group's Magnetic_Cell is set, else from
// `cell2` when given, else none), the propagation vectors, the moment
// constraints, the operators (loop _space_group_symop_magn_operation.id and
// .xyz, each row its number and "x,y,z,+1"), the atom sites (occupancy
// as the site occupancy) and the moments of the atoms whose Moment is at
// least 0.01. Returns the status of the first write that failed, or Io_Ok.
int Write_Magnetic_CIF(int unit, const cell::Cell_Type& cell, const magnetic::Magnetic_Space_Group_Type& group,
                       const atoms::Magnetic_Atom_List_Type& atoms,
                       const cell::Cell_Type* cell2 = nullptr);

}  // namespace qv::magnetic_structures
