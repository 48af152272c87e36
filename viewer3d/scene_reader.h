// The scene file (.kvs) and the keyword structure file (.cfl), read by one
// keyword scanner into the scene: cell, group, box, view, atoms, and the
// magnetic block (lattice, propagation vectors, operators with their
// magnetic parts, magnetic atoms with their moments).
// Uses: scene_frame.h, scene_atoms.h, magnetic_model.h, view.h, bonds.h,
// polyhedra.h, notes.h; library/structure (the crystal cell),
// library/spacegroups, library/text.
//
// A keyword counts as a whole word of the upper-cased line, bounded by the
// line's start or end, blanks or commas (a label Box1 or Cell1 is no
// keyword); inside a magnetic block K and KVECT count only as the line's
// first word. Synonyms: EDGECOL also means EDGE, ENVELOPCOL also ENVELOP,
// SVIEW is VIEW, MATOM outside a block is an ATOM line, END_MAG_STRUCTURE
// ends a block; the operator-list forms MX,MY,MZ and U,V,W are found
// anywhere in the line. Every line that is passed over (values that do not
// read or are not finite, limits of 384 operators, 24 vectors, parts or
// moments, lines longer than 256 characters, a POLY line whose atoms have
// no bonds) gives one note "file:line: KEYWORD: what was expected"
// (notes.h), cleared at the start of every read.
//
// A COLOR on a BOND, CONN or POLY line is the definition's colour; a POLY
// line also reads EDGE, EDGECOL and RADIUS. A GENR block gives the group:
// the SYMM lines of a later magnetic block are then magnetic operators (a
// crystal SYMM block is no longer taken), so that a saved file with its
// group as GENR lines reads back as it was.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "library/structure/cell.h"
#include "viewer3d/view.h"

namespace qv::viewer3d {

// The crystal cell of the CELL line (its Cartesian-to-fractional matrix
// turns spherical moments into components along the cell axes).
inline thread_local std::optional<cell::Cell_Type> Scene_Crystal_Cell;

// Reads the file into the scene. With `view` the rotation is set to the
// identity and the file's VIEW, ROTXYZ, ROTAX and SPHER lines apply to it.
// With `retry` the file is opened up to 10 times (a file that another
// program is rewriting). A file that does not open leaves the scene as it
// was (group P 1) with the note "<file>: file not found".
void Read_Scene_File(std::string_view file_name, Quaternion* view = nullptr, bool retry = false);

// The same read from a text held in memory, named `file_name` in the notes.
void Read_Scene_Text(std::string_view text, std::string_view file_name, Quaternion* view = nullptr);

// Blanks every "(...)" part: 5.4321(3) reads as 5.4321.
void Blank_Parentheses(std::string& text);

}  // namespace qv::viewer3d
