// One crystal structure from a data block of a CIF text: the cell, the atom
// sites with their anisotropic records, the space group from the
// Hermann-Mauguin symbol, the Hall symbol or the operators, and the atoms
// turned into the library's conventions; with the listing of the blocks.
//   data_quartz
//   _cell_length_a 4.9134(2) ...
//   _symmetry_space_group_name_H-M 'P 32 2 1'
//   loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y ...
// Uses: the CIF syntax layer and item readers, the operator texts,
// Set_SpaceGroup and Count_Position_Multiplicity, Set_Cell_Params, the atom
// lists and the displacement conversions, the text module's file reading,
// this module's error state.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure_files/cif_items.h"
#include "library/structure_files/cif_syntax.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

constexpr int Max_CIF_Blocks = 249;   // data blocks a file may hold
constexpr int Max_CIF_Operators = 192;
// The atom sites a structure is read with: each takes an atom record of
// some 600 bytes, so that a CIF of more (a loop of short rows, 9 bytes
// each) is refused rather than held at 60 times its size.
constexpr int Max_CIF_Atoms = 100000;

// What the last Read_CIF_Structure took in place of what the file left
// unknown, one text per item naming its line (a caller says it where its
// user reads it):
//   "Line 5: _cell_angle_alpha is '?' (unknown): 90 degrees taken"
// Cleared by every Read_CIF_Structure.
inline thread_local std::vector<std::string> CIF_Structure_Notes;

// Entry k (1-based: Block_Start_Table[k - 1]) is the data_ line of block k;
// entries after the last block hold the number of lines (entry 1 is 1 for
// a text without blocks). Rebuilt by every Read_CIF_Structure.
inline thread_local std::array<int, Max_CIF_Blocks + 1> Block_Start_Table{};

// Data block `block` of lines 1..n_lines; when absent, the first data block
// that holds a cell and atom sites (_cell_length_a and _atom_site_fract_x),
// with a note "Line <l>: block <k>, data_<name>, is read: the first that
// holds a cell and atom sites" when that is not block 1, else block 1 (a
// GSAS-II project puts a publication block first). Blocks open at a
// data_ token in any case outside text fields; data_global blocks are not
// counted; a text without data_ blocks but global ones is block 1, whole. Every data name is found under
// its underscore and its dotted spellings (cif::Name_Aliases). Steps, each
// failure leaving its message in Structure_Files_Error_State (which is not
// cleared here):
//   the group and atoms reset (the cell is not);
//   a text that cannot be read as it was meant (cif::First_Fatal: a text
//     field not closed, a loop whose values do not fill its rows, in any
//     block): " => Line <l>: <the problem>", the cell left as it was;
//   a 250th block: " => Too many phases in this file ";
//   a block number outside 1 to the blocks found: " Error reading atoms";
//   two spellings of one name with different values (cif::Alias_Clashes):
//     " => <tag> (line l) and <tag> (line m) give different values";
//   the cell, refused as detail::read_cif_cell_checked says (a length
//     missing, unknown or not a number above 0, an angle not from 1e-5 to
//     below 180, a cell item given a loop of values; an angle not given is
//     90, and one given as '?' or '.' too, with a note in
//     CIF_Structure_Notes): " => <why>", with the cell
//     argument left as it was; then built with Set_Cell_Params, `frame`
//     ("A" when absent) and the deviations, or refused: " => Line <l>:
//     the cell <the six values as written> (a b c alpha beta gamma) spans
//     no volume";
//   the atoms (Read_CIF_Atoms, with its messages);
//   the group (detail::build_cif_group) from the Hermann-Mauguin symbol
//     (Parse_CIF_HM) or the Hall symbol when the block also lists the
//     operators and the symbol's group is theirs, else from the operators
//     when the block lists them, else the Hermann-Mauguin symbol, else the
//     Hall symbol, else the IT number (a symbol that builds no group gives
//     way to the Hall symbol, then the number, with a note "The symbol
//     '<s>' of line <l> builds no space group: <what> taken"): " => No
//     Space Group/No Symmetry information in this file " without any (the
//     atoms are kept); what builds no group gives " => No space group from
//     <the first tried, line>: <why>", with no atoms and the group reset;
//   for every atom: its multiplicity m in the group, occupancy and its
//     deviation x m / M (M the general multiplicity; an absent occupancy
//     counts as 1, an explicit 0 stays 0), Biso = 78.95683 U for isotropic
//     atoms, U_ij (or B_ij) and their deviations turned into beta (U_Type
//     "beta") for anisotropic ones.
void Read_CIF_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                        atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                        std::optional<int> block = std::nullopt);

// The same on a text parsed once (cif::Parse_CIF over lines 1..n_lines with
// its `problems`), so that the readers of one import share one parse.
void Read_CIF_Structure(const cif::Document& doc, const std::vector<cif::Problem>& problems, cell::Cell_Type& cell,
                        symmetry::SpaceGroup_Type& group, atoms::Atom_Site_List_Type& atoms,
                        std::optional<std::string_view> frame = std::nullopt, std::optional<int> block = std::nullopt);

// The atom sites of the first data block of the window (position..last) that
// has an _atom_site_fract_x column, as a loop or as single items: label, type
// symbol (species, and the chemical symbol from its first letters, else, and
// for a type of '?' or '.', from the label's), x, y, z, occupancy (1 when absent, "?" or "."), U_iso_or_equiv
// (which beats B_iso_or_equiv) with Biso = 78.95683 U, U type "u_ij"; then the
// six U_ij of each _atom_site_aniso_ record given to the atom of the same
// label (thermal type "aniso", Biso 0); without a complete U_ij loop the six
// B_ij, with U type "b_ij". With both, the U_ij are taken, and
// Read_CIF_Structure says so in CIF_Structure_Notes:
//   "Line 19: _atom_site_aniso_U_11 and line 28: _atom_site_aniso_B_11 both
//    give anisotropic parameters: the U values taken, the B values not read" `n_atoms` is the number read and the
// position the line after the atom-site loop. Failures (no atoms returned):
//   " => Line <l>: <the problem>"   a text field not closed or a loop row
//                                   cut short in the window (cif::First_Fatal)
//   " Error reading atoms"                           no x, y or z column
//   " Error reading atoms: line <l>: <tag>: '<text>' is not a number"
//   " Error reading atoms: line <l>: _atom_site_fract_x gives <n> atom sites,
//     more than the 100000 a structure is read with"
//   " Error reading atoms: line <l>: x, y and z are not in one loop"
void Read_CIF_Atoms(text::Line_Array lines, int& position, int last, int& n_atoms, atoms::Atom_Site_List_Type& atoms);

// _symmetry_space_group_name_H-M, else (when that is absent, blank, '?' or
// '.') _space_group_name_H-M_alt, quoted or not, with its setting suffix
// made Set_SpaceGroup's: "R -3 c H" and
// "R -3 c :H" give "R -3 c", "R -3 R" gives "R -3 :R" and "R -3 :R" stays,
// "P n n n:2" is unchanged, "P n n n S1" and ICSD's "P n n n S" give
// "P n n n :1", ICSD's "F d -3 m Z" gives "F d -3 m :2", "P 1 21/c 1" is
// unchanged (the table in hm_suffix). An R symbol without a suffix gets
// ":R" when the cell is rhombohedral (a = b = c, the three angles equal and
// not 90, each within the rounding of the coarsest of its values as
// written), and stays (hexagonal axes) otherwise. The spelling is then the
// symbol parser's: the e glides by their older names ("Cmce" and "C m c e"
// give "C m c a", likewise C m m e, A e m 2, A e a 2, C c c e) and the
// subscript marks of screw axes dropped ("P2_1/c" gives "P21/c").
// "?", "." or "#" gives blank.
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

// What a converter that reads data block `block` (when absent, the block
// Read_CIF_Structure takes) with
// Read_CIF_Structure and Read_CIF_Radiation leaves out of it, one text per
// item, in the order of the lines:
//   "line 5: _audit_creation_method"
//   "line 40: the loop of _geom_bond_atom_site_label_1 and 5 more names (48 rows)"
//   "line 22: _atom_site_calc_flag, a column of the loop of line 18"
//   "line 61: the anisotropic record of 'Q1' names no atom site"
//   "line 8: _space_group_name_H-M_alt 'P 21/c' names another group than the
//     operators of line 12, which are taken"
// Empty for a block number that names no block.
std::vector<std::string> CIF_Unused_Items(text::Line_Array lines, int n_lines, std::optional<int> block = std::nullopt);
std::vector<std::string> CIF_Unused_Items(const cif::Document& doc, std::optional<int> block = std::nullopt);

// The Hermann-Mauguin symbol (as Parse_CIF_HM gives it) and the Hall symbol
// that data block `block` (when absent, the block Read_CIF_Structure takes)
// gives, those present, in that order: the
// texts a converter may write for a group its operators built.
std::vector<std::string> CIF_Group_Symbols(text::Line_Array lines, int n_lines, std::optional<int> block = std::nullopt);
std::vector<std::string> CIF_Group_Symbols(const cif::Document& doc, std::optional<int> block = std::nullopt);

namespace detail {
// The symbol with its setting suffix rewritten, as Parse_CIF_HM does.
std::string hm_suffix(std::string_view symbol);

// What a block says of its space group, each with its line (0 when absent).
struct CIF_Group_Names {
  std::string hm;                      // as Parse_CIF_HM gives it
  std::string hall;
  std::vector<std::string> operators;  // at most Max_CIF_Operators
  int operators_given = 0;             // the rows of the operator column
  std::string number_text;             // _space_group_IT_number, else _symmetry_Int_Tables_number
  int hm_line = 0, hall_line = 0, operators_line = 0, number_line = 0;
};
CIF_Group_Names read_cif_group_names(const CIF_Scope& scope);

// The group of a block: from its Hermann-Mauguin symbol, else its Hall
// symbol, where the block lists operators and the symbol's group holds the
// same ones; else from its operators when it lists them (in the order
// given, else with the proper rotations first, then -x,-y,-z and the other
// improper ones); else from its Hermann-Mauguin symbol, else its Hall
// symbol, else its IT number; a symbol that builds no group gives way to the
// next of these given, with a note in `notes`.
// Otherwise Structure_Files_Error_State is set and the group reset:
// No_Information when the block names none, Failed when what it names
// builds no group (or is not a number from 1 to 230, or lists more than
// Max_CIF_Operators operators).
enum class Group_Built { Yes, No_Information, Failed };
Group_Built build_cif_group(const CIF_Scope& scope, symmetry::SpaceGroup_Type& group,
                            std::vector<std::string>* notes = nullptr);
}  // namespace detail

}  // namespace qv::structure_files
