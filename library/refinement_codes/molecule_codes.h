// The instruction lines of one molecule on its own: FIX and VARY of the
// coordinates, occupancies and Biso of its atoms, of its centre and of its
// orientation, EQUAL ties among these fields, and the freeing of one
// parameter number throughout the molecule.
// Uses: the molecule record, the space-group record, the lines of a text,
// the refinable vector, the code-names, the directive splitter of the atom
// reader, the site-symmetry constraints, the text module's words and
// numbers, and this module's error state.
//
// The line grammar is that of the atom lists (atom_code_lines.h); the
// directives that act are xyz, occ, biso, all, cent and orie ("ther" and the
// TLS code-names do nothing, "bani" and the anisotropic code-names are
// refused). The centre and the orientation are reached through any atom
// label of the molecule: "VARY Xc_C1" or "VARY cent C1". New entries are
// named X_C1, Occ_C1, B_C1 after the atom, Xc_Mol and Theta_Mol (cent, orie
// or their code-names) or Xc_entre_Mol and Theta_Orient_Mol (all); the
// centre and the angles are owned by 0, the atom fields by the atom's
// position in the molecule.
#pragma once
#include <string_view>

#include "library/molecules/molecule_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure_files/file_lines.h"

namespace qv::refinement_codes {

// The atoms a loop over the molecule may address: N_Atoms, but no more than
// every per-atom array that the codes use holds.
int molecule_atom_count(const molecules::Molecule_Record_Type& molecule);

// Reads lines first_line to last_line (inclusive) for the molecule and its
// space group: FIX/FIXED and VARY lines piece by piece, EQUAL lines through
// Equal_Molecule_Codes; every other line is passed over. Resets
// Refcodes_Error_State; the reading stops at the first FIX or VARY item
// that fails (a "bani" piece fails with "Option not defined"), and
// Refcodes_Error_Line then holds the line's number. EQUAL errors do not stop
// it; the line number is kept while the state stays set.
void Read_Molecule_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                              molecules::Molecule_Record_Type& molecule, const symmetry::SpaceGroup_Type& group);

// The items of one piece (its directive word taken off): nothing (every
// atom), one to four numbers (every atom, with bounds, step and condition)
// or labels, each optionally preceded by a code-name and followed by up to
// four numbers; Fill_Molecule_Codes for each selected atom. A molecule
// without atoms makes no call. Resets Refcodes_Error_State; failures:
//   "Only numbers in " + piece             numbers only, but none of 1 to 4
//   "Code-name not found for " + word      unknown code-name in front of a label
//   " Atom label not found for " + piece   no atom with the whole label
//   "Too many words in " + piece           more than 30 words
void Read_Molecule_Code_Items(int directive, std::string_view key, std::string_view piece,
                              molecules::Molecule_Record_Type& molecule, const symmetry::SpaceGroup_Type& group);

// One item for atom `atom_number` (from 1) of the molecule: key "fix" fixes,
// "var" frees the fields the directive (0 to 8) or, with directive 0, the
// code-name index (0 to 21) selects; any other key does nothing. A field
// that already has a code keeps it. Resets Refcodes_Error_State; failures:
//   "Number of atom no defined"                           atom number outside 1..atoms
//   "Option not defined"                                  bani, no directive and no code-name,
//                                                         or an anisotropic code-name
//   "The refinable vector is full: no room for " + name   the field is left as it was
void Fill_Molecule_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower,
                         float upper, float step, int condition, molecules::Molecule_Record_Type& molecule,
                         const symmetry::SpaceGroup_Type& group);

// Carries out one EQUAL line (the text after the keyword) of the molecule:
// "father child [factor] child [factor] ...". Words are a code-name followed
// by a label (X_C1, Occ_O3, Xc_M, Theta_M); the label is the whole text
// after the first "_" and names an atom for the code-names X_, Y_, Z_, B_
// and Occ_ only. A TLS child is accepted and ties nothing; every child adds
// one relation. Resets Refcodes_Error_State; failures (the children before
// the failing word stay tied):
//   "EQUAL keyword needs two labels: " + text                  fewer than two words
//   "Too many words in " + text                                more than 30 words
//   "The name " + word + " does not fit any known code-name of Talvex "   father without "_"
//   "Code-name not found for parameter name: " + word          father code-name unknown
//   "Incompatible relation: " + word                           an atom code-name without that atom
//   "Incompatible Code-name for parameter name: " + word       an anisotropic father
//   "No refinable parameter was selected for " + word          a father with code 0, or TLS
//   "No Talvex code-name was found for " + word                child without "_"
//   "Code-name not found for " + word                          child code-name unknown
//   "Incompatible Code-name for " + word                       an anisotropic child
void Equal_Molecule_Codes(std::string_view text, molecules::Molecule_Record_Type& molecule);

// Frees parameter number n (n >= 1) in the molecule: every code equal to n
// (centre, angles, T, L and S tensors, then the atoms' coordinates, Biso and
// occupancy) becomes 0 with its multiplier, every higher code goes down by
// one (whether or not n was found), and when n was found the parameter
// leaves the vector.
void Remove_Molecule_Code(int n, molecules::Molecule_Record_Type& molecule);

// Sets to zero every code and multiplier of the molecule (centre, angles,
// tensors, atom fields); values and the vector are not touched.
void Clear_Refinement_Codes(molecules::Molecule_Record_Type& molecule);

}  // namespace qv::refinement_codes
