// Writing a structure as a keyword structure file (.cfl) that the keyword
// readers read back:
//   TITLE Forsterite
//   !  Automatically generated CFL file (Write_CFL)
//   Cell      4.7540(3)      10.1900(5) ...
//   Spgr  P n m a
//   !     Atom  Type     x/a           y/b    ...
//   Atom      O1  O    0.0916(2)  ...  # None
//   Beta    0.0012(1) ...                         (anisotropic atoms)
// Uses: the value texts of the text module, the displacement conversions of
// the cell module, the atom lists, the edit-format layer, this module's
// error state.
//
// The writers write on a unit the caller has opened (they open, close and
// rewind nothing). Each returns true when every line was written; a failed
// write stops the writer and gives false with
// "<writer>: unit <u>: write failed at line <k> (I/O status <n>)" in
// Structure_Files_Error_State. A value text that needs more than its field
// less one column (16 for the cell, 14 for the atoms) is written with fewer
// decimals, never cut.
//
// A molecular crystal is written as the header from its cell and group, its
// free atoms as an atom block, then one block per molecule:
//
//   MOLEX   3  Water  C
//   !    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal
//      0.25000    0.25000    0.00000   10.00000   20.00000   30.00000      P          TLS
//    <six code numbers of centre and angles, I10>   ! Refinemencodes
//   <the T, L and S lines with their code lines, as the thermal word asks>
//   !Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ
//   O1                    O        0.00000 ...
//
// so that it reads back through Read_Molecular_Crystal_File: a name with a
// blank (or none) is written in double quotes, the angle kind is "E" or "P"
// (every kind but "E" is polar), the thermal word carries "-" for a tensor
// not given, each tensor asked for is written (values F11.5, their code
// numbers I10) and a count of 1000 atoms or more takes the digits it needs.
#pragma once
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/molecules/molecule_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::structure_files {

// The header (TITLE line only with a title; cell with its deviations; the
// IT number; "Spgr  " and the 20-character symbol), then the atom block with
// the conversion comments of the anisotropic lines.
bool Write_CFL(int unit, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
               const atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> title = std::nullopt);

// "!  No atoms ..." for an empty list; otherwise the heading and one line
// per atom, the label right-justified in L + 1 columns (L the longest label,
// at least 4), and after an anisotropic atom its "Beta  " or "U_ij  " line
// (U type "beta" or "u_ij"; other types get none), followed, when a cell is
// given, by the other form as a comment ("!U_ij  ", "!Beta  "). The comment
// text is written left-adjusted after "# ".
bool Write_CFL_Atom_Block(const atoms::Atom_Site_List_Type& atoms, int unit = 6,
                          const cell::Cell_Type* cell = nullptr);

// The crystal form: the header from the crystal's cell and group, then
// Write_CFL_Molecular_Crystal's lines ("!  No atoms ..." in place of the
// free atoms when there are none).
bool Write_CFL(int unit, const molecules::Molecular_Crystal_Record_Type& crystal,
               std::optional<std::string_view> title = std::nullopt);

// The atom block of the first N_Free_Atoms free atoms, with the conversion
// comments from the crystal's cell.
bool Write_CFL_Free_Atoms(const molecules::Molecular_Crystal_Record_Type& crystal, int unit = 6);

// The free atoms (only when there are any), then every molecule block.
bool Write_CFL_Molecular_Crystal(const molecules::Molecular_Crystal_Record_Type& crystal, int unit = 6);

}  // namespace qv::structure_files
