// The builders of a magnetic space group: from the magnetic-group block of a
// control file (explicit operators, or a database symbol with its setting),
// from the magnetic-group database by symbol or serial number, from a
// crystallographic space group, and the change of setting of a group given
// in its standard setting.
// Uses: the magnetic record and the database, the operator texts, lattices
// and space groups of the symmetry module, the transformation and fraction
// texts of the text module, the list-directed reader.
//
// Every builder frees what the record held and gives it the type's defaults
// before it fills it; a failure sets Magnetic_Error_State (150 characters)
// and returns with the record as far as it was filled (each builder says
// what that is). Bad input of any kind gives a message, never a crash, a
// hang or an unbounded allocation: counts read from a block are bounded by
// the lines the block holds, and a setting change by the lattice capacity.
//
// The operator texts: Operator_Text holds the "x,y,z" part and
// Moment_Operator_Text the moment part of the bracketed text of
// Write_Magnetic_SymOp_Text ("(x,-y,z;-u,v,-w)"), the moment part turned to
// mx,my,mz when Mxmymz_Notation is set.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/magnetic/magnetic.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::magnetic {

// ---- The database route ------------------------------------------------------

// The group `symbol` of the database in its standard setting, or carried
// into `setting` (three basis-vector expressions, ";" and the origin, as
// "a,b,c;0,0,0") by Set_Magnetic_Space_Group; a blank setting or exactly
// "a,b,c;0,0,0" is the standard one. `symbol` is a serial number 1..1651
// when it reads as a list-directed integer, otherwise a BNS or OG symbol
// compared exactly (trailing blanks aside; the lower number wins). `parent`
// is "symbol [IT number] [transformation]"; without it the parent comes from
// the database. Reads magnetic_data.txt afresh (Load_Magnetic_Database_Text)
// and frees the database afterwards unless `keep_database`.
//
// The operators are those of the general position of the group's BNS
// description, each with the time inversion its moment matrix shows (+1 for
// det(W) W, -1 for -det(W) W), expanded by the lattice centrings; a grey
// group gets, after that list, the time-reversed copy of every operator, so
// that it carries 1' and forbids every moment (Multiplicity twice the
// general multiplicity, (0,0,0) among the anti-centring vectors).
//
// Failures leave `group` in its default state (but a failed setting change,
// which leaves it as Set_Magnetic_Space_Group does):
//   " => The number of the Shubnikov group: " I4 " is illegal!"
//   " => The BNS symbol: " symbol " is illegal! "
//   the database loader's message, cut to 150 characters (a missing or
//     damaged magnetic_data.txt);
//   " => Inconsistent moment matrix of position <i> of group <g> in the database"
//     (a moment matrix that is neither det(W) W nor -det(W) W);
//   the messages of Set_Magnetic_Space_Group.
void Set_Magnetic_Group_From_Database(std::string_view symbol, std::string_view setting,
                                      Magnetic_Space_Group_Type& group,
                                      std::optional<std::string_view> parent = std::nullopt,
                                      std::optional<bool> mxmymz = std::nullopt, bool keep_database = false);

// The same on the database as it is loaded (Magnetic_Database_Allocated and
// filled): no file is read and nothing is freed. For callers that build many
// groups from one load.
void Set_Magnetic_Group_From_Loaded_Database(std::string_view symbol, std::string_view setting,
                                             Magnetic_Space_Group_Type& group,
                                             std::optional<std::string_view> parent = std::nullopt,
                                             std::optional<bool> mxmymz = std::nullopt);

// ---- The change of setting ----------------------------------------------------------

// `standard_group` (complete, in its standard setting) in the setting
// `setting`: with M the matrix of the text (row i the i-th new basis vector
// in a, b, c), P its transpose and o the origin shift, every operator (W, w)
// becomes (P^-1 W P, P^-1 (w - (I - W) o)) reduced into [0,1), the lattice
// translations of the new cell are found and completed to a closed set, the
// operators are expanded by them with duplicates dropped, and the magnetic
// matrices are rebuilt as d p R. Single precision. Translations count as
// equal modulo whole cells. Failures:
//   " => The string containing the setting change is empty!"
//   " => Error in the setting text: " + the parser's message
//   " => The transformation matrix should have a positive determinant!"
//     (a determinant below 1: smaller cells are refused too)
//   " => Error! The total multiplicity has not been recovered" (also when
//     the lattice of the new cell would exceed 192 points, or the
//     operators would exceed the expected multiplicity)
//   " => Error! The setting change does not give integer rotation matrices"
// `group` is then in its default state, except after the multiplicity
// message, when it holds the transformation texts, the lattice letters,
// Centring_Count, Centring_Vectors and Multiplicity, and no operators.
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& standard_group,
                              Magnetic_Space_Group_Type& group);

// ---- The control-file block ------------------------------------------------------------

// Builds `group` from lines first..last (1-based, inclusive) of `lines`, the
// magnetic-group block of a phase. `kind` (any case) "pcr" reads the block
// in explicit mode, unless one of its lines holds "transform from standard:"
// (any case), which (like kind "database") reads it in database mode:
//   <symbol or number> ...  Magnetic Space ...
//   Transform from standard: <setting> [<-- comment]
//   Parent space group: <symbol> IT_number: <n> <-- ...   (optional)
//   Transform from Parent: <setting> <-- ...              (optional)
// "cfl" writes " => CFL file not yet implemented!" on standard output; every
// other kind leaves the record reset. With `uvw_style` the moment texts are
// in u,v,w even when the block writes mx,my,mz.
//
// Explicit mode: "<symbol> number: <BNS number> <-- Magnetic Space Group";
// lines with "Transform to standard:", "Parent Space Group:" (with or
// without "IT_number:") and "Transform from Parent:" in any order; a line
// with "N_Clat", then the line "Nsym Cen N_Clat N_Alat"; the "Centring
// vectors" and "Anti-Centring vectors" blocks; then Nsym operator lines
// "label op,t", "label op moment" or "label op moment t" ("!" comments).
// Inversions (Cen 2), centring copies and anti-centring copies (matrix and
// phase negated) complete the list, in that order.
//
// Failures, each naming the line as written:
//   " The Magnetic Space Group symbol is not provided in the PCR file! "
//   " The transformation from standard is needed even if it is: a,b,c;0,0,0 "
//   " The number of symmetry operators is not provided in the PCR file! "
//   " Error reading the counts after N_Clat: " + line (not four integers, a
//     negative count, or more than the block can hold)
//   " Wrong Cen in the Shubnikov block: " + line (Cen above 2)
//   " 'Centring vectors' line is not provided in the PCR file! "
//   " 'Anti-Centring vectors' line is not provided in the PCR file! "
//   " Error reading a centring vector: " + line
//   " Error in Shubnikov operator: " + line [+ the parser's message]
//   " Error reading the time inversion in line: " + line
//   " Fewer operator lines than Nsym: " + the count line
//   the messages of Set_Magnetic_Group_From_Database (database mode).
// Does not clear Magnetic_Error_State first: callers clear it.
void Load_Magnetic_Space_Group(std::span<const std::string> lines, int first, int last,
                               Magnetic_Space_Group_Type& group, std::string_view kind,
                               std::optional<std::string_view> uvw_style = std::nullopt);

// The non-blank characters of `text`, each lower-case x, y, z turned to mx,
// my, mz (`mxmymz`) or to u, v, w; upper case unchanged. The result has
// the length of `text`, blank-padded or cut.
std::string Convert_Moment_Symbol(std::string_view text, bool mxmymz);

// ---- From a space group ---------------------------------------------------------------

// Every operator of `space_group`, centring copies included, with Phase +1,
// Rotation det(R) R and both texts; Multiplicity, Reduced_Count,
// Centring_Count with the vectors and Centre_Code from the space group,
// Group_Type 1. Reports nothing.
void Set_Magnetic_Group_From_SpaceGroup(const symmetry::SpaceGroup_Type& space_group,
                                        Magnetic_Space_Group_Type& group);

}  // namespace qv::magnetic
