// What the atom-line readers of this folder share: the slots of an atom,
// lines of reals into them, the range warnings, the comment, the
// displacement and form-factor pairs with the SASH block, and the readers of
// the rigid-body atoms and the symmetry modes. Not for other stages.
// Uses: the model's atom tables, the reader's line access.
#pragma once
#include <initializer_list>
#include <string_view>

namespace qv::editor_reader {

// The rigid-body atoms first+1 .. first+nat of phase i (|Jbt| 4): plain
// atoms, group heads and group members by the digits of their labels, the
// internal coordinates converted by KIND and radians made degrees.
void Read_Rigid_Body_Atoms(int i, int nat, int first);
// The symmetry-mode block after the atoms of phase i (|Jbt| 6).
void Read_Symmetry_Modes(int i);

namespace detail {

float& atom_value(int k, int slot);
float& atom_code(int k, int slot);
// One line of reals into the listed slots (values or codewords) of atom k.
bool read_atom_slots(int k, std::initializer_list<int> slots, bool codes);
bool read_atom_run(int k, int from, int count, bool codes);
// A line of `count` reals of which the first `used` go to slots from...
bool read_atom_run_using(int k, int from, int count, int used, bool codes);
void warn_atom(std::string_view opening, int k, std::string_view closing);
// The comment of atom k from the "#" of the line just read.
void take_atom_comment(int k);
// Coordinates (skipped in a layered phase when `coordidate`), Biso below
// -1 and Occ below `occ_limit`.
void check_atom_ranges(int k, int layer_axis, bool coordidate, float occ_limit);
void check_atom_betas(int k);
bool read_betas(int k);
bool read_form_factor_pairs(int k, int pairs);
bool read_sash_block(int k, int phase);
// Betas, form factors with the SASH block and the betas of N_t 5.
bool read_atom_tail(int k, int phase);
// Sum of Nat over the phases before `phase`.
int first_atom(int phase);

}  // namespace detail
}  // namespace qv::editor_reader
