// EQUAL lines: fields of atoms tied to the parameter that a father field
// already has, each child with its own factor.
// Uses: the atom records, the code-names, the code removal of the atom
// list, the text module's word splitter and number reader, and this
// module's error state.
#pragma once
#include <string_view>

#include "library/atoms/atom_records.h"

namespace qv::refinement_codes {

// The number of fields tied by EQUAL lines so far, over all containers
// (six for a child named with "Bns_"). 0 when the program starts; never
// lowered or reset, also not by Clear_Refinement_Codes.
inline thread_local int Num_Constraint_Relations = 0;

// Carries out one line "father child [factor] child [factor] ...", the text
// after the keyword. Each word is a code-name followed at once by an atom
// label, compared without regard to case: X_Fe1, b_o2, Bns_Fe2; the label
// part is the whole text after the first "_" (X_Fe10 names Fe10, never
// Fe1). A child followed by a word that reads as
// exactly one number takes it as its factor, otherwise the father's
// multiplier; it takes the father's code, after its own parameter (when it
// had another one) has been freed with Remove_Atom_Code, which may lower
// the father's number. A "Bns_" child ties its six coefficients one by one
// to the father atom's six. Resets Refcodes_Error_State; on failure sets it
// and returns, the ties made for earlier children of the line kept:
//   "EQUAL keyword needs two labels: " + line                  fewer than two words
//   "Too many words in " + line                                more than 30 words
//   "The name " + word + " does not fit any known code-name of Talvex "   father without "_"
//   " Atom label not found for " + line                        no atom with the father's label
//   "Code-name not found for parameter name: " + word          father code-name unknown
//   "Incompatible Code-name for parameter name: " + word       a molecule code-name (father or child)
//   "No refinable parameter was selected for " + word          the father field has code 0
//                                                              (always for a "Bns_" father)
//   "No Talvex code-name was found for " + word                child without "_"
//   " Atom label not found for " + word                        no atom with a child's label
//   "Code-name not found for " + word                          child code-name unknown
void Equal_Atom_Codes(std::string_view line, atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::refinement_codes
