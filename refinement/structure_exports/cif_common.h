// What the CIF writers share: the output file on its unit with every record
// written through format (A), the value-with-uncertainty texts, the refined
// values, the rows of the loops, the type symbols and the block names.
// Uses: the edit-format layer, the units, the run tables and arrays, the
// set-up's phase state, the text utilities.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"

namespace qv::structure_exports::cif {

// A CIF file being written. open() takes the unit already connected to the
// name (closing it first), else unit 61, and replaces the file (or appends
// to it); a failure to open or to write stops the run naming the file and
// the failure.
struct Output_File {
  int unit = 61;
  std::string name;
  void open(const std::string& file, bool append = false);
  void rec(std::string_view text);
  void close();
};

// Pattern 0 stands for pattern 1.
int Pattern_Of(int pattern);

// The Value_Sigma_Text of (v, s) without trailing blanks, and without
// leading blanks with `trim_left`.
std::string VS(float value, float sigma, bool trim_left = false);
// One number in the edit format `fmt` ("(F12.4)").
std::string Num(std::string_view fmt, runtime::Out_Item item);
// The name padded to w characters and "?".
std::string Placeholder(std::string_view name, int w);
std::string Pad(std::string_view text, int w);
std::string Trim(std::string_view s);  // both ends

// VALX(n) and SVALX(n); 0 outside the arrays.
float Valx(int n);
float Svalx(int n);
// A value by the refined-value rule: (VALX(n), SVALX(n)) when n is not 0,
// else (stored, 0).
std::string Refined(float stored, int n, bool trim_left = false);

// A row of a loop: one blank, the label, then each item after one blank.
struct Row {
  std::string s;
  explicit Row(std::string_view label);
  void add(std::string_view item);
};

// The atoms of phase p: first - 1 and the count, kept inside the tables.
int Atom_Offset(int p);
int Atom_Count(int p);

// The phase is described by a magnetic space group.
bool Magnetic_Group_Phase(int p);
// Laue classes -3 to 6/mmm: b copies a, the angles carry no uncertainty.
bool Hexagonal_Laue(int p);

// The type symbol of atom `atom` in phase p (6 characters): the structure
// CIF's rule (form-factor codes take the label's letters) or, with
// `magnetic_rule_only`, the magnetic CIF's.
std::string Type_Symbol(int atom, int p, bool magnetic_rule_only);

// The occupancy and its sigma per site of the group.
void Site_Occupancy(int atom, int p, float& occ, float& sigma);

// The displacement of the atom: "Uiso" or "Uani" and the text of U (or
// Ueq); "?" and "." for a type code outside 0 to 5.
void Displacement(int atom, int p, std::string& adp_type, std::string& u_text);
// The six U of an anisotropic atom with their sigmas, as texts.
void Aniso_Texts(int atom, int p, std::string (&texts)[6]);
// The phase has an anisotropic row to write (an atom with type code 2 or 3).
bool Has_Aniso_Rows(int p);

// The block name of phase p: "data_" and the first word of its name, or
// "data_phase_" and p when the name gives none; a name that an earlier
// phase gave gets "_" and p. `trailing_blank` keeps the blank after the
// word, as the structure CIF writes it.
std::string Block_Name(int p, bool trailing_blank);

// The character-set trailer records of the CIF files.
void Write_Character_Set_Trailer(Output_File& f);

}  // namespace qv::structure_exports::cif
