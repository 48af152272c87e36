// The instruction lines of a magnetic structure: FIX, VARY and EQUAL of
// the Fourier coefficients, magnetic phases and basis-function coefficients
// of magnetic atoms and of the populations of their domains; the freeing of
// one parameter number among the atoms or the populations; the clearing of
// their codes.
// Uses: the magnetic-atom and domain records, the lines of a text, the
// refinable vector, the magnetic code-names, the text module's words,
// numbers and case, the math module's index sort, and this module's error
// state.
//
// A line is cut at the directive words rxyz (real part), ixyz (imaginary
// part), mxyz (both) and magd (populations); items are as for atom lists,
// with the magnetic code-names (Rx_Fe1, Rm_Fe1, MagPh_Fe1, C3_Fe1):
//   VARY rxyz Fe1 ixyz Mn2      VARY Rx_Fe1 -3 3 0.1      VARY magd dom1
// Every quantity of an atom lives in its last coefficient set, number
// N_Coef_Sets; a crystal-frame component and the spherical one of the same
// position (x and modulus, y and phi, z and theta) are one slot, with one
// code and one multiplier. No symmetry is applied. An EQUAL line goes to
// the populations when the last FIX or VARY piece read before it in the
// same call was a magd piece, otherwise to the atoms.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic_model.h"
#include "library/refinement_codes/atom_code_lines.h"
#include "library/structure_files/file_lines.h"

namespace qv::refinement_codes {

// The directive words of a magnetic FIX or VARY line, numbered 1 to 4.
constexpr std::array<std::string_view, 4> Magnetic_Directives = {"rxyz", "ixyz", "mxyz", "magd"};
constexpr int Directive_Magd = 4;

// The magnetic directive number of a piece from its first word (any case);
// 0 when none.
int magnetic_directive_of(std::string_view piece);

// As Split_Directives, with the four magnetic directive words.
void Split_Magnetic_Directives(std::string_view text, int& count, std::vector<Instruction_Text>& pieces);

// Reads lines first_line to last_line (inclusive): FIX/FIXED and VARY lines
// piece by piece (magd pieces to the populations), EQUAL lines to the atoms
// or to the populations; every other line is passed over. Resets
// Refcodes_Error_State; the reading stops at the first FIX or VARY item
// that fails, with Refcodes_Error_Line set to its line; EQUAL errors do not
// stop it.
void Read_Magnetic_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                              atoms::Magnetic_Atom_List_Type& atoms, magnetic::Magnetic_Domain_Set_Type& domains);

// The items of one piece for the magnetic atoms (whole labels against the
// atoms' labels), Set_Magnetic_Atom_Codes per atom; messages
// as for atom lists.
void Read_Magnetic_Code_Items(int directive, std::string_view key, std::string_view piece,
                              atoms::Magnetic_Atom_List_Type& atoms);

// One item for magnetic atom `atom_number`: directive 1 to 3 or, with
// directive 0, the magnetic code-name index (1 to 22 name a slot). A freed
// slot becomes an entry holding the value its code-name names (the
// spherical one for Rm_ ... Ith_), named code-name + label, owned by the
// atom. Resets Refcodes_Error_State; failures:
//   "Number of atom no defined"                              atom outside the list
//   "No coefficient set for magnetic atom " + label          N_Coef_Sets outside 1..12
//   "Incompatible information for this type of variable "    FIX with directive 4 or more
//   "Option Not defined by this type of variables"           VARY with directive 4 or more, or C10_ to C12_
//   "Option not defined"                                     no directive and no code-name
//   "Option not defined for this type of variable "          FIX with C10_, C11_ or C12_
//   "The refinable vector is full: no room for " + name
void Set_Magnetic_Atom_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower,
                             float upper, float step, int condition, atoms::Magnetic_Atom_List_Type& atoms);

// Frees parameter n among the coefficient sets 1..N_Coef_Sets of every
// atom (Fourier components, phase, coefficients): codes equal to n become
// 0 with their multipliers, higher ones go down by one, and when n was
// found the parameter leaves the vector.
void Remove_Magnetic_Code(int n, atoms::Magnetic_Atom_List_Type& atoms);

// The items of a magd piece: blank frees or fixes every population (both
// rows with chirality) with bounds, step and condition 0; otherwise each
// population whose label equals a word (any case), with bounds 0 and 1,
// step 0.01 and condition 1 whatever numbers follow.
void Read_Domain_Code_Items(int directive, std::string_view key, std::string_view piece,
                            magnetic::Magnetic_Domain_Set_Type& domains);

// One population (domain i, row j) with directive magd; a new entry is
// named after the population's label and owned by 0. Resets
// Refcodes_Error_State; failures:
//   "Number of domains no defined"   domain or row outside the set
//   "Option not defined"             a directive other than magd (rxyz does nothing)
//   "The refinable vector is full: no room for " + name
void Set_Domain_Codes(int directive, std::string_view key, int domain, int row, float lower, float upper, float step,
                      int condition, magnetic::Magnetic_Domain_Set_Type& domains);

// One EQUAL line of the atoms: words are a magnetic code-name and a whole
// label; every slot is taken in the father atom's last set.
// Each child adds one relation. Resets Refcodes_Error_State; failures:
//   "EQUAL keyword needs two labels: " + line      "Too many words in " + line
//   "The name " + word + " does not fit any known code-name of Talvex "
//   " Atom label not found for " + line (father) or + word (child)
//   "Code-name not found for parameter name: " + word     "Code-name not found for " + word
//   "Incompatible Code-name for parameter name: " + word  C10_ to C12_, father or child
//   "No coefficient set for magnetic atom " + label       no set k in the atom
//   "No refinable parameter was selected for " + word     "No Talvex code-name was found for " + word
void Equal_Magnetic_Atom_Codes(std::string_view line, atoms::Magnetic_Atom_List_Type& atoms);

// One EQUAL line of the populations: a word names the population whose
// label equals its first p + 8 characters (any case), p the position of
// its first lower-case "d". Failures as for the atoms, with
// " Domain label not found for " + word for a word that names none and
// "No refinable parameter was selected for " + word for a fixed father.
void Equal_Domain_Codes(std::string_view line, magnetic::Magnetic_Domain_Set_Type& domains);

// Frees parameter n among the populations of domains 1..Domain_Count (row 2
// only with chirality), with the renumbering of Remove_Magnetic_Code.
void Remove_Domain_Code(int n, magnetic::Magnetic_Domain_Set_Type& domains);

// Zero codes and multipliers: every coefficient set of atoms 1..N_Atoms
// (their positions, occupancies and displacements are not touched); both
// population rows of domains 1..Domain_Count. Values stay.
void Clear_Refinement_Codes(atoms::Magnetic_Atom_List_Type& atoms);
void Clear_Refinement_Codes(magnetic::Magnetic_Domain_Set_Type& domains);

}  // namespace qv::refinement_codes
