// The mag_structure block of the library's keyword structure file: a block
// from a line beginning "mag_structure" to one beginning "end_mag" read into
// a magnetic-structure model, its magnetic atoms with their Fourier
// coefficients, basis-function coefficients and susceptibilities, the
// applied field, the magnetic domains and a Shubnikov group.
// Uses: the file lines of the structure-file module, the cell, the magnetic
// atom list and the form-factor tables, the model and the Shubnikov group of
// the magnetic module, the operator texts and space groups of the symmetry
// module, the list-directed reader.
#pragma once

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic.h"
#include "library/structure/cell.h"
#include "library/structure_files/file_lines.h"

namespace qv::magnetic_structures {

// Reads the block that lies in lines first..last (0: from line 1, to the
// last line). On return first is the "mag_structure" line and last the
// "end_mag" line (0 when none). Keywords (any case, at the start of the
// left-adjusted line; "!" and "#" start comments):
//   magmod <name>  mag_field <H> <dx dy dz>  lattice <L | -L>  spherical
//   magcent  kvect <kx ky kz> (one run, at most 12)  irreps <n> <b1..bn>
//   icomp <indicators> (a run, one line per representation)
//   shubnikov <symbol> (from column 10)  symm <x,y,z>  msym <u,v,w,phase>
//   (a run after each symm line, 1 to 8 sets)  basr <3n reals> [basi ...]
//   (a run, one line per representation)  matom <label species x y z B occ>
//   skp <k s R1 R2 R3 I1 I2 I3 phase> (a run)  chi <6 reals>
//   bfcoef <k r n reals phase> (a run)  magdom <u,v,w,c : populations>
//   magdomt <x,y,z[,c] : populations> (a run, at most 24 domains)
// With Centre_Code 2 (lattice -L) the operators are followed by their
// inversion partners (moments reversed unless magcent). With a field above
// 1e-4 T the operators are those of the first spg or spaceg line of the
// whole file, one magnetic set each. Domain lines are read only into
// `domains`; `shubnikov` asks for a shubnikov line; `cell` is needed by
// spherical components (modulus, phi, theta in degrees).
//
// Magnetic_Error_State is cleared first; failures set it (150 characters)
// and end the reader, the records holding what the lines before gave:
//   " No magnetic phase found in file!"
//   " Error reading magnetic model name in magnetic phase"
//   " Error reading lattice type in magnetic phase"
//   " Cell argument is needed when Spherical components are used for Fourier
//     Coefficients!" (a spherical line without a cell: the reader goes on;
//     the first skp line read in the spherical frame ends it)
//   " Error reading propagation vectors"
//   " Error reading number of irreducible representations"
//   " Error reading number of basis functions of irreducible representations"
//   " Error reading real/imaginary indicators of BF coeff. of irreducible representations"
//   " Error reading basis fuctions (BASR) of irrep " I3 " for symmetry operator # " I3
//   " Lacking BASI keyword of irrep " I3 " for symmetry operator # " I3
//   " Error reading basis fuctions (BASI) of irrep " I3 " for symmetry operator # " I3
//   " Error reading magnetic field in magnetic phase"
//   " Error reading magnetic atom #" I4
//   " Error reading Fourier Coefficient #" I3
//   " Too many Fourier Coefficients, the maximum allowed is 12! "
//   " Error reading Local Susceptibility Coefficient for atom #" I3
//   " Error reading Coefficient of Basis Functions #" I3
//   " Too many sets of Coefficients, the maximum allowed is 12! "
//   " Error reading magnetic S-domains"
//   " Error reading symmetry: " + the symmetry module's message
//   " Shubnikov Group has not been provided " (the last step)
// and, for input beyond the records, " Too many <what> in line <n>, the
// maximum allowed is <limit>! " (propagation vectors 12, irreducible
// representations 4, basis functions 12, magnetic operators (msym) per
// symmetry operator as the first symm line has them, symmetry operators
// with basis functions 48, basis-function lines (BASR) per operator the
// representation count, magnetic domains 24) and " <what> out of range in
// line <n>, it must lie in 1..<limit>! " (Fourier coefficient number 1..12,
// irreducible representation 1..Irrep_Count), " Local susceptibility before
// any magnetic atom in line <n>! ".
void Read_Magnetic_Model_Block(const structure_files::File_Lines_Type& lines, int& first, int& last,
                               magnetic::Magnetic_Model_Type& model, atoms::Magnetic_Atom_List_Type& atoms,
                               magnetic::Shubnikov_Group_Type* shubnikov = nullptr,
                               magnetic::Magnetic_Domain_Set_Type* domains = nullptr,
                               const cell::Cell_Type* cell = nullptr);

}  // namespace qv::magnetic_structures
