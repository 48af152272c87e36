// Single items of a CIF text held as lines: the cell, compound name,
// formula, Hall symbol, wavelength, pressure, temperature, symmetry
// operators, title and Z, each read through the CIF syntax layer by tag.
//   _cell_length_a 5.4309(3)            -> 5.4309 with 0.0003
//   _chemical_formula_sum 'C6 H12 O6'   -> C 6, H 12, O 6
//   _diffrn_ambient_pressure 101.3(5)   -> 1.013e-4 GPa with 5.0e-7 (file in kPa)
// Uses: the CIF syntax layer, the text module's number readers.
//
// Every reader takes the lines and a window first..last. `first` is also the
// position: a reader that finds its tag sets it to the tag's line (the cell
// reader to the line of _cell_angle_gamma, the operator reader as told
// there), one that does not leaves it. A value may stand on the line after
// its tag. Outputs start at their defaults, and a missing, "?" or "."
// value, or one that is not a single number where a number is wanted,
// leaves the default; the number readers' own messages stay in
// Text_Error_State. None of them touches Structure_Files_Error_State.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/structure_files/cif_syntax.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

// a, b, c, alpha, beta, gamma (default 1, 1, 1, 90, 90, 90) from
// _cell_length_a ... _cell_angle_gamma, in any order; deviations 0 when not
// written. Writes at most six elements of each view.
void Parse_CIF_Cell(text::Line_Array lines, int& first, int last, lib::Vector_View<float> cell,
                    std::optional<lib::Vector_View<float>> sigmas = std::nullopt);

// _chemical_name_common, else _chemical_name_systematic; a text field gives
// its first line, and one holding only "?" a blank name, as does "#".
void Parse_CIF_Name(text::Line_Array lines, int& first, int last, std::string& name);

// _chemical_formula_sum, quoted or not: one symbol per word with the number
// behind it (1.0 when none): "Fe2 O3" gives Fe 2, O 3. "?" gives none.
void Parse_CIF_Formula(text::Line_Array lines, int& first, int last, int& n_elements,
                       std::vector<std::string>& symbols, std::vector<float>* counts = nullptr);

// _symmetry_space_group_name_Hall, else _space_group_name_Hall, quoted or
// not ("-P 2ybc", -P2ybc); "?" or "#" gives blank.
void Parse_CIF_Hall(text::Line_Array lines, int& first, int last, std::string& hall);

// _diffrn_radiation_wavelength; 0.71073 by default.
void Parse_CIF_Wavelength(text::Line_Array lines, int& first, int last, float& wavelength);

// _diffrn_ambient_pressure in kPa, returned in GPa (x 1.0e-6); 0 and 1.0e-5
// by default.
void Parse_CIF_Pressure(text::Line_Array lines, int& first, int last, float& pressure, float& sigma);

// _diffrn_ambient_temperature; 298.0 and 1.0 by default.
void Parse_CIF_Temperature(text::Line_Array lines, int& first, int last, float& temperature, float& sigma);

// The operator texts of _symmetry_equiv_pos_as_xyz, else
// _space_group_symop_operation_xyz, pair or loop column (an id column beside
// it is fine), "?" and "." passed over, at most `max_ops` of them. The
// position becomes the line after the first blank line that follows the last
// operator, or the tag's line when none follows in the window.
void Parse_CIF_Symops(text::Line_Array lines, int& first, int last, int& n_ops, std::vector<std::string>& ops,
                      int max_ops = 192);

// _publ_section_title; a text field gives its first line that is not blank,
// and one holding only "?" a blank title, as does "#".
void Parse_CIF_Title(text::Line_Array lines, int& first, int last, std::string& title);

// _cell_formula_units_Z; 0 by default.
void Parse_CIF_Z(text::Line_Array lines, int& first, int last, int& z);

namespace detail {

// What the structure reader shares with the item readers: the same rules
// applied to one block.
struct CIF_Scope {
  const cif::Document* doc = nullptr;  // searched whole (by line), or
  const cif::Block* block = nullptr;   // only this block
  cif::Column find(std::string_view tag) const;
};

// The value's single number and its deviation; false when it is null or not
// exactly one number. A leading '+' sign is taken, as CIF allows ("+0.25").
bool one_value(const cif::Value& v, float& value, float& sigma);

// Six cell values and deviations; returns the line of the last tag found
// (0 when none). A value that is not a single number leaves its default.
int read_cif_cell(const CIF_Scope& scope, float cell[6], float sigmas[6]);

// The least cell angle a cell is built with: Set_Cell_Params takes one below
// it for an angle not given, 90 degrees.
constexpr float Least_Cell_Angle = 1.0e-5f;

// The same six values for a reader that builds a structure on them: every
// length must be given as one number above 0, and an angle given as one
// number from 1e-5 up to below 180 degrees (an angle not given, or given as
// '?' or '.', is 90, as the core dictionary has it; `notes`, when given,
// then receives "Line 5: _cell_angle_alpha is '?' (unknown): 90 degrees
// taken"). Otherwise false, with `why` one of
//   "Line 2: _cell_length_a: 'nan' is not a cell length (a number of
//     angstroms above 0)"
//   "Line 7: _cell_angle_gamma: '200' is not a cell angle (a number of
//     degrees above 0 and below 180)"
//   "Line 7: _cell_angle_gamma: '1e-6' is not a cell angle: below 1e-5
//     degrees it would be read as 90"
//   "Line 2: _cell_length_a is '?' (unknown): the cell is missing"
//     ('.', not applicable, and a tag without a value alike; an angle
//     without a value too)
//   "Line 9: _cell_length_a is given 2 values (a loop): a cell parameter
//     takes one"
//   "No _cell_length_b in the data block: the cell is missing"
// `cell` and `sigmas` then hold what was read so far.
bool read_cif_cell_checked(const CIF_Scope& scope, float cell[6], float sigmas[6], std::string& why,
                           std::vector<std::string>* notes = nullptr);
std::string read_cif_hall(const CIF_Scope& scope, int* line = nullptr);
// The operator column (empty when neither tag is present) and its texts.
cif::Column read_cif_symops(const CIF_Scope& scope, std::vector<std::string>& ops, int max_ops);

}  // namespace detail

}  // namespace qv::structure_files
