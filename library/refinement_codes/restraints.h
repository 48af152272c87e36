// Soft geometric restraints asked for by instruction lines: distances
// (DFIX), angles (AFIX) and torsion angles (TFIX) between atoms of an atom
// list, their module lists, the sizing of the lists from an instruction
// text, and the turning of one line into entries.
// Uses: the atom records, the lines of a text, the text module's word
// splitter and number reader, and this module's error state.
//
// Line grammar (words separated by blanks, labels compared without regard
// to case): DFIX d [sigma] atom1 atom2 [atom1 atom2 ...], AFIX angle
// [sigma] atom1 atom2 atom3 [...], TFIX angle [sigma] atom1 .. atom4 [...].
// The first atom of a group is an atom of the list itself; the others may
// carry a symmetry code after "_" (O2_3.556: operator 3 and the lattice
// translation (0, 0, 1), read by symmetry::Parse_Site_Symm_Code). Distances
// in angstrom, angles in degrees.
#pragma once
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

using Symm_Code_Text = runtime::Fixed_Text<8>;

struct Restraint_Dist_Type {
  float Dobs = 0.0f;   // target distance
  float Dcalc = 0.0f;  // calculated distance, stored by the caller's cost function
  float Sigma = 0.0f;
  std::array<int, 2> Atoms{};  // atom numbers in the list
  Symm_Code_Text Symm_Code;    // of the second atom; blank: the atom itself
};

struct Restraint_Angle_Type {
  float Ang_obs = 0.0f;
  float Ang_calc = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 3> Atoms{};
  std::array<Symm_Code_Text, 2> Symm_Codes;  // of atoms 2 and 3
};

struct Restraint_Torsion_Type {
  float Ang_obs = 0.0f;
  float Ang_calc = 0.0f;
  float Sigma = 0.0f;
  std::array<int, 4> Atoms{};
  std::array<Symm_Code_Text, 3> Symm_Codes;  // of atoms 2, 3 and 4
};

// Module state. Element k - 1 of a list is restraint k; restraints 1 to the
// count are in use, in reading order over all lines (and phases). The
// allocation routines size each list for the restraints their text gives;
// a setter that needs more room grows its list, so that no restraint line
// is lost when lines are read from another text than the one counted.
inline thread_local std::vector<Restraint_Dist_Type> Dist_Restraints;
inline thread_local std::vector<Restraint_Angle_Type> Angle_Restraints;
inline thread_local std::vector<Restraint_Torsion_Type> Torsion_Restraints;
inline thread_local int Num_Dist_Restraints = 0;
inline thread_local int Num_Angle_Restraints = 0;
inline thread_local int Num_Torsion_Restraints = 0;

// Discards the three lists, sets the counts to 0 and allocates each list
// (entries zero, codes blank) for the restraints the DFIX, AFIX and TFIX
// lines of the text give: per line of n words after the keyword, (n - 1)/2
// distances, n/3 angles, n/4 torsions (integer division; comments are not
// cut, so their words count too). Each line is left-adjusted and taken as
// its first 132 characters; the keyword is its first four characters in any
// case. Reports nothing.
void Alloc_Restraint_Lists(const structure_files::File_Lines_Type& text);

// The same over the texts of all phases together, and, per phase p (1 to
// the size of dist_lines), the number of DFIX, AFIX and TFIX lines of its
// text in dist_lines(p), angle_lines(p) and torsion_lines(p), whatever the
// number of restraints on each line. A phase without a text counts none.
void Alloc_Restraint_Lists_Phases(std::span<const structure_files::File_Lines_Type> texts,
                                  lib::Vector_View<int> dist_lines, lib::Vector_View<int> angle_lines,
                                  lib::Vector_View<int> torsion_lines);

// Appends the restraints of one line (the text after the keyword) to its
// list and raises its count; every group is checked before any is stored,
// so a failing line adds nothing. A blank line does nothing. A sigma of the
// line at or below the smallest (DFIX 0.0001, AFIX 0.001, TFIX 0.02) is
// raised to it; without one it is 0.02, 0.2 or 0.5. On failure set
// Refcodes_Error_State (which they do not clear first; "DFIX" stands for
// the routine's keyword):
//   "Error in DFIX line: " + line                 the first word is not a number
//   "Illegal DFIX command  " + line               no atom names
//   " The first atom in DFIX command must belong to the asymmetric unit: " + line
//                                                 (TFIX: " The first atom in TFIX must belong ...")
//   "  Some atom names in" + line + " not found in the asymmetric unit"
//                                                 an unknown label or an incomplete last group
//                                                 (AFIX: "  Some atom names in " + line + ...)
//   "Too many words in " + line                   more than 20 words (DFIX) or 30 (AFIX, TFIX)
void Set_Dfix_Restraint(std::string_view line, const atoms::Atom_Site_List_Type& atoms);
void Set_Afix_Restraint(std::string_view line, const atoms::Atom_Site_List_Type& atoms);
void Set_Tfix_Restraint(std::string_view line, const atoms::Atom_Site_List_Type& atoms);

}  // namespace qv::refinement_codes
