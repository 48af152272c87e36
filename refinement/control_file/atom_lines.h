// The atom block of a phase: the choice of the line format by Jbt, the
// place of the phase's atoms in Atom_Tables, the checks every format makes
// on a fresh atom (warnings only), the "#" comment with its CONN request,
// and the multiple-cell transformation lines that close the block; with
// the writer's side of the same. Read_Atom_Block and Write_Atom_Block
// (phase_blocks.h) are the entry points.
#pragma once
#include <array>
#include <string_view>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

// Every atom line of phase n and the lines that close its block. Failures
// set the reader's error store: FindFMT's code and lines for a line that
// does not read, code 100 for the refusals of phase_rules.h, for more than
// 830 atoms in the job and for the SASH and rigid-body errors.
void Read_Atom_Lines(int n, int nat);

// Sum of Nat over the phases before n.
int First_Atom(int n);

// The CONN request of an atom comment: the first two species symbols after
// the keyword get a capital and a small letter, and a one-digit charge
// right after a symbol is blanked ("# conn fe+3 o-2 2.2" -> "# conn Fe   O   2.2").
void Normalise_Conn_Request(runtime::Fixed_Text<80>& comment);

// The range checks of a freshly read atom (coordinates, Biso, Occ), each a
// warning line through Write_Message; `coordidate` chooses the spelling of
// the nuclear, rigid-body and generic formats, whose coordinate test is
// skipped in a layered phase.
void Check_Atom_Ranges(const tables::Atom_Entry& atom, int layer_axis, bool coordidate);
// One warning for each beta (slots 13-18) above 0.5 in magnitude.
void Check_Atom_Betas(const tables::Atom_Entry& atom);

// The atom's comment from the "#" of its value line, cut to 80 characters.
void Take_Atom_Comment(tables::Atom_Entry& atom, std::string_view line);

}  // namespace qv::control_file
