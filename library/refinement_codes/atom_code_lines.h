// The instruction lines of one atom list: FIX and VARY lines (cut into
// directive pieces, each piece into items), EQUAL lines and the restraint
// lines AFIX, DFIX and TFIX.
// Uses: the lines of a text, the atom records, the space-group record, the
// item and EQUAL routines, the restraint setters, the text module's words,
// numbers and case, the math module's index sort, and this module's error
// state.
//
// Each line is left-adjusted and read as its first 132 characters; a blank
// line, or one that begins with "!", is skipped, and from the first "!" on
// a line is a comment. The first four characters in lower case decide:
//   "fix " or "fixe"   FIX    (FIX, Fixed ...)      "vary"  VARY
//   "equa"             EQUAL  (Equal, EQUATE ...)   "afix", "dfix", "tfix"  restraints
//   "aequ", "dequ", "flat", "tequ" and anything else: the line is ignored.
// A FIX or VARY line is the keyword and one or more pieces, each an optional
// directive word (xyz, occ, biso, bani, all) followed by items: nothing
// (every atom), one to four numbers (every atom, with lower bound, upper
// bound, step and condition), or labels, each optionally preceded by a
// code-name (Y_O1) and followed by up to four numbers. Examples:
//   VARY xyz O1 0.1 0.3 0.05 1 occ Fe2 0.5 1.0
//   VARY Y_O1 0 1
//   FIX all
//   VARY biso 0 5 0.1
#pragma once
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

constexpr int Instruction_Length = 132;
using Instruction_Text = runtime::Fixed_Text<Instruction_Length>;

// The directive words a FIX or VARY line is cut at, in the order of their
// numbers 1 to 8, compared without regard to case.
constexpr std::array<std::string_view, 8> Atom_Directives = {"xyz ", "occ ", "biso", "bani",
                                                             "all ", "cent", "orie", "ther"};

// The directive number of a piece from its first word (any case); 0 when
// that word is none of the directive words ("Ball" and "Cent1" are labels).
int directive_of(std::string_view piece);
// The same against another list of directive words (the magnetic ones).
int directive_of(std::string_view piece, std::span<const std::string_view> words);

// Cuts the rest of a FIX or VARY line (after its keyword) before every
// directive word. A directive is a whole word, delimited by blanks or the
// ends of the text, equal to one of the words in any case: "occ" in "Occ_O1"
// or "all" in "Ball" is no directive. The text before the first directive
// is a piece of its own when it is not blank; a text without directives is
// one piece. Pieces are copied from the text in its own letter case, in the
// order of the text; `pieces` holds `count` of them (VARY xyz O1 xyz O2
// gives two pieces, one per atom). Reports nothing.
void Split_Directives(std::string_view text, int& count, std::vector<Instruction_Text>& pieces);

// The cut of Split_Directives at any list of directive words (the magnetic
// lines cut at their own four).
void Split_At_Directive_Words(std::string_view text, std::span<const std::string_view> words, int& count,
                              std::vector<Instruction_Text>& pieces);

// The items of one piece (its directive word taken off), for the atom list:
// Fill_Atom_Codes once per selected atom, with the directive (0 to 8), the
// key ("fix" or "var"), the code-name index of the item (0 when none) and
// its numbers. Resets Refcodes_Error_State; stops at the first item that
// fails, the state then holding Fill_Atom_Codes's message or:
//   "Only numbers in " + piece              numbers only, but none of 1 to 4
//   "Code-name not found for " + word       a word with "_" whose code-name is unknown
//   " Atom label not found for " + piece    no atom with the whole label
//   "Too many words in " + piece            more than 30 words
void Read_Atom_Code_Items(int directive, std::string_view key, std::string_view piece,
                          atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group);

// Reads lines first_line to last_line (inclusive, as numbered in the text;
// those outside it are not there to read) for the atom list and its space
// group. Resets Refcodes_Error_State. The reading stops at the first FIX or
// VARY item that fails; EQUAL and restraint errors do not stop it, and a
// later FIX or VARY piece clears them (it resets the state). A directive
// cent, orie or ther is handed to Fill_Atom_Codes, whose message stops the
// reading. Whenever a line's routine leaves the state set,
// Refcodes_Error_Line holds that line's number.
void Read_Atom_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                          atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group);

}  // namespace qv::refinement_codes
