// The instruction lines of a molecular crystal (free atoms and molecules):
// FIX and VARY lines with their molecule selector, EQUAL ties across free
// atoms, molecule atoms and molecules, and the freeing of one parameter
// number throughout the crystal.
// Uses: the molecular-crystal and molecule records, the lines of a text,
// the refinable vector, the code-names, the FIX and VARY of atoms and
// molecules, the site-symmetry constraints, the text module's words and
// numbers, and this module's error state.
//
// The atoms of a crystal are numbered across it (the crystal atom number):
// the free atoms 1 to N_Free_Atoms, then the atoms of molecule 1, of
// molecule 2 and so on. A FIX or VARY line may name its molecules with a
// selector word right after the keyword: none speaks of the free atoms
// (selector -1), "MOL" followed by anything but a single whole number of
// every molecule (0), "MOLn" of molecule n:
//   VARY MOL2 xyz C1 cent     FIX MOL all     VARY X_O1 0 1
// New entries are named after the atom (X_C1, Occ_C1, B11_O1), the centre
// and the angles of molecule m Xc_entre_Mol<m> and Theta_Orient_Mol<m>
// (Xc_Mol<m> when the code-name Xc_ frees every molecule); atom entries are
// owned by the crystal atom number, those of molecule m by -m.
#pragma once
#include <string_view>

#include "library/molecules/molecule_records.h"
#include "library/structure_files/file_lines.h"

namespace qv::refinement_codes {

// Reads lines first_line to last_line (inclusive) for the crystal: FIX/FIXED
// and VARY lines piece by piece with their selector, EQUAL lines through
// Equal_Molecular_Crystal_Codes; every other line is passed over. Resets
// Refcodes_Error_State; the reading stops at the first FIX or VARY item
// that fails, or at a selector naming no molecule ("Molecule number not
// valid: " + selector word), with Refcodes_Error_Line set to the line.
void Read_Molecular_Crystal_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                                       molecules::Molecular_Crystal_Record_Type& crystal);

// The items of one piece for the atoms of the selection: a blank or
// numbers-only piece applies to every atom of it (free atoms, every
// molecule's atoms, or molecule n's), going on after an atom fails (the
// first failure is kept); a label is looked for among the atoms of the
// selection, the last molecule that holds it winning for selector 0.
// Resets Refcodes_Error_State; failures as for the atom lists ("Only
// numbers in ", "Code-name not found for ", " Atom label not found for ",
// "Too many words in ") and those of Fill_Molecular_Crystal_Codes.
void Read_Molecular_Crystal_Code_Items(int directive, std::string_view key, std::string_view piece,
                                       molecules::Molecular_Crystal_Record_Type& crystal, int selected_molecule);

// One item for crystal atom `atom_number` and the molecules `selected_molecule`
// chooses (for the centre and orientation). Free atoms behave as in
// Fill_Atom_Codes; molecule atoms have coordinates (through the site
// constraints of the crystal's group), occupancy and Biso. Resets
// Refcodes_Error_State; failures:
//   "Number of atom no defined"    atom number 0 or below
//   "Option Not defined"           centre or orientation without selector (for "all",
//                                  after the atom), anisotropic terms of a molecule atom,
//                                  no directive and no code-name
//   "The refinable vector is full: no room for " + name
// An atom number beyond the crystal's atoms treats no atom; a selector
// beyond N_Molecules chooses no molecule.
void Fill_Molecular_Crystal_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower,
                                  float upper, float step, int condition,
                                  molecules::Molecular_Crystal_Record_Type& crystal, int selected_molecule);

// Carries out one EQUAL line (the text after the keyword) of the crystal.
// A word is a code-name and a whole label (the free
// atoms first, then the molecule atoms, the last molecule winning); the
// centre and orientation code-names choose molecules by "MOL" in the word
// (Xc_MOL2, Theta_MOL: molecule 1 as father, every molecule as child). Each
// child adds one relation, six for a "Bns_" child (of a free-atom father),
// N_Molecules + 1 for a child naming every molecule. Resets
// Refcodes_Error_State; failures (children before the failing word stay tied):
//   "EQUAL keyword needs two labels: " + text
//   "Too many words in " + text
//   "The name " + word + " does not fit any known code-name of Talvex "
//   "Code-name not found for parameter name: " + word     (father)
//   "Code-name not found for " + word                     (child)
//   "Incompatible option for parameter name: " + word     an atom code-name naming no atom
//   "Option no valid"                                     a code-name that does not apply
//   "Molecule number not valid: " + word                  no such molecule
//   "No refinable parameter was selected for " + word     father with code 0, Bns_ or TLS
//   "No Talvex code-name was found for " + word           child without "_"
void Equal_Molecular_Crystal_Codes(std::string_view text, molecules::Molecular_Crystal_Record_Type& crystal);

// Frees parameter number n in the whole crystal (free atoms, then every
// molecule's codes and atoms): codes equal to n become 0 with their
// multipliers, higher codes go down by one (whether or not n was found),
// and when n was found the parameter leaves the vector.
void Remove_Molecular_Crystal_Code(int n, molecules::Molecular_Crystal_Record_Type& crystal);

// Sets to zero the codes and multipliers of the free atoms and of the
// molecules, each array only when it is allocated and counted.
void Clear_Refinement_Codes(molecules::Molecular_Crystal_Record_Type& crystal);

}  // namespace qv::refinement_codes
