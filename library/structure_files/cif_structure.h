// One crystal structure from a data block of a CIF text: the cell, the atom
// sites with their anisotropic records, the space group from the
// Hermann-Mauguin symbol, the Hall symbol or the operators, and the atoms
// turned into the library's conventions; with the listing of the blocks.
//   data_quartz
//   _cell_length_a 4.9134(2) ...
//   _symmetry_space_group_name_H-M 'P 32 2 1'
//   loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y ...
// Uses: the CIF syntax layer and item readers, Set_SpaceGroup and
// Count_Position_Multiplicity, Set_Cell_Params, the atom lists and the
// displacement conversions, the text module's file reading, this module's
// error state.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure_files/cif_syntax.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

constexpr int Max_CIF_Blocks = 249;   // data blocks a file may hold
constexpr int Max_CIF_Operators = 192;

// Entry k (1-based: Block_Start_Table[k - 1]) is the data_ line of block k;
// entries after the last block hold the number of lines (entry 1 is 1 for
// a text without blocks). Rebuilt by every Read_CIF_Structure.
inline thread_local std::array<int, Max_CIF_Blocks + 1> Block_Start_Table{};

// Data block `block` (1 when absent) of lines 1..n_lines. Blocks open at a
// data_ token in any case outside text fields; data_global blocks are not
// counted; a text without data_ is block 1. Steps, each failure leaving its
// message in Structure_Files_Error_State (which is not cleared here):
//   the group and atoms reset (the cell is not);
//   a 250th block: " => Too many phases in this file ";
//   a block number outside 1 to the blocks found: " Error reading atoms";
//   the cell (defaults 1, 1, 1, 90, 90, 90) with Set_Cell_Params, `frame`
//     ("A" when absent) and the deviations;
//   the atoms (Read_CIF_Atoms, with its messages);
//   the group from the Hermann-Mauguin symbol (Parse_CIF_HM), else the Hall
//     symbol, else the operators as generators: " => No Space Group/No
//     Symmetry information in this file " without any; a symbol or operator
//     Set_SpaceGroup refuses gives its message, with no atoms and the group
//     reset;
//   for every atom: its multiplicity m in the group, occupancy x m / M
//     (M the general multiplicity; an absent occupancy counts as 1, an
//     explicit 0 stays 0), Biso = 78.95683 U for isotropic atoms, U_ij
//     turned into beta (U_Type "beta") for anisotropic ones.
void Read_CIF_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                        atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int> block = std::nullopt);

// The atom sites of the first data block of the window (position..last) that
// has an _atom_site_fract_x column, as a loop or as single items: label, type
// symbol (species, and the chemical symbol from its first letters, else from
// the label's), x, y, z, occupancy (1 when absent, "?" or "."), U_iso_or_equiv
// (which beats B_iso_or_equiv) with Biso = 78.95683 U, U type "u_ij"; then the
// six U_ij of each _atom_site_aniso_ record given to the atom of the same
// label (thermal type "aniso", Biso 0). `n_atoms` is the number read and the
// position the line after the atom-site loop. Failures (no atoms returned):
//   " Error reading atoms"                           no x, y or z column
//   " Error reading atoms: line <l>: <tag>: '<text>' is not a number"
//   " Error reading atoms: line <l>: x, y and z are not in one loop"
void Read_CIF_Atoms(text::Line_Array lines, int& position, int last, int& n_atoms, atoms::Atom_Site_List_Type& atoms);

// _symmetry_space_group_name_H-M, else _space_group_name_H-M_alt, quoted or
// not, with its setting suffix made Set_SpaceGroup's: "R -3 c H" and
// "R -3 c :H" give "R -3 c", "R -3 R" gives "R -3 :R" and "R -3 :R" stays,
// "P n n n:2" gives "P n n n" (origin choice 2 is Set_SpaceGroup's symbol
// without suffix), "P n n n S1" gives "P n n n :1", "P 1 21/c 1" is
// unchanged (the table in
// hm_suffix). "?", "." or "#" gives blank.
// The position becomes the tag's line when one is found.
void Parse_CIF_HM(text::Line_Array lines, int& position, int last, std::string& symbol);

// The blocks of a CIF file, by the rule of Read_CIF_Structure: names (cut
// to the elements' length) and line ranges (row 1 the data_ line, row 2 the
// line before the next block or the last line). Clears
// Structure_Files_Error_State. Failures:
//   "No lines were readen for <file> !!"     missing or empty file
//   "List_CIF_Blocks: <n> data blocks, room for <m>: <file>"  (n_blocks
//     is then n, and the first m are listed)
void List_CIF_Blocks(std::string_view file, int& n_blocks, text::Text_Array names, lib::Matrix_View<int> ranges);

namespace detail {
// The symbol with its setting suffix rewritten, as Parse_CIF_HM does.
std::string hm_suffix(std::string_view symbol);
}  // namespace detail

}  // namespace qv::structure_files
