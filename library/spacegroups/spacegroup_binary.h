// Binary storage of a space group: a SpaceGroup_Type as a plain byte stream
// (no record markers, no padding) at the caller's place in its own binary
// file, as the size-strain and density files embed it.
// Uses: the symmetry records and the byte-stream units of the runtime.
//
// Layout, little-endian throughout (N = Num_Lattice_Points, M = Multiplicity,
// K = Wyckoff.Num_Orbits, P = Num_Positions of an orbit):
//   Number i4, HM_Symbol a20, Hall_Symbol a16, Crystal_System a12,
//   Laue_Class a5, Point_Group a5, Setting_Choice a5, Setting_Type a90,
//   Hexagonal_Axes 4-byte logical, Bravais_Letter a1, Lattice_Symbol a2,
//   N i4, N centring vectors 3 x r4, Bravais_Text a51, Centre_Text a80,
//   Centrosymmetry i4, Centre_Coord 3 x r4, Num_Reduced_Ops i4, M i4,
//   Num_Generators i4;
//   per operator: Rotation 9 x i4 column by column, Translation 3 x r4,
//   Op_Texts a50;
//   Asym_Unit 6 x r4 (lower x, y, z, then upper x, y, z), K i4;
//   per orbit: P i4, Representative a40, P x Positions a40.
// Texts go as held (the default Representative is 40 NUL bytes). Not
// stored: Generalized_Hall and the orbit multiplicities.
#pragma once
#include <cstddef>

#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

// Bytes of the parts: the header without its centring vectors (items up to
// Num_Generators), one centring vector, one operator, the asymmetric unit
// with the orbit count, one orbit without its positions, one position.
constexpr std::size_t SpaceGroup_Binary_Header_Bytes = 327;
constexpr std::size_t SpaceGroup_Binary_Vector_Bytes = 12;
constexpr std::size_t SpaceGroup_Binary_Op_Bytes = 98;
constexpr std::size_t SpaceGroup_Binary_Tail_Bytes = 28;
constexpr std::size_t SpaceGroup_Binary_Orbit_Bytes = 44;
constexpr std::size_t SpaceGroup_Binary_Position_Bytes = 40;

// Most operators a stored group may declare: a FIX-mode group holds up to
// Max_Given_Operators (384) of them, the others at most 192.
constexpr int Max_Binary_Operators = 384;
// Most centring vectors (the null vector included) a stored group may declare.
constexpr int Max_Binary_Lattice_Points = 192;

// Writes `group` at the current position of `unit`, open for unformatted
// stream output. Counts larger than the arrays held (or negative) are cut
// to what is held, so that the stream always reads back. The whole group
// goes out in one write. Returns the I/O status of the unit: Io_Ok, or
// Io_Not_Connected, Io_Write_Failed, ... when nothing usable was written.
int Write_SpaceGroup_Binary(const SpaceGroup_Type& group, int unit);

// Reads a group written by Write_SpaceGroup_Binary from the current
// position of `unit` (open for unformatted stream input) into `group` (reset to the default record first). `ok` false on
// any failure: a unit that is not open or not a byte unit, a stream that
// ends early, or a count outside its bounds (N or M negative or above
// Max_Binary_Lattice_Points / Max_Binary_Operators, K outside 0..26, P
// outside 0..48), checked before anything is allocated. The fields read so
// far then stay (Ops and Op_Texts allocated to M entries once M is read).
// After success the file position is just behind the group. The orbit
// multiplicities are recomputed as Num_Lattice_Points x Num_Positions, and
// the unused positions of an orbit read are blank, as Set_SpaceGroup leaves
// them; Generalized_Hall stays blank. Touches no error state, Current_Lattice or
// Symmetry_Hexagonal_Axes.
void Read_SpaceGroup_Binary(SpaceGroup_Type& group, int unit, bool& ok);

}  // namespace qv::symmetry
