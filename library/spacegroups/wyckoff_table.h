// Wyckoff position table: for 273 tabulated settings (the 230 standard
// settings, monoclinic cell choices 2 and 3, origin choice 1 of the 24
// two-origin types, rhombohedral axes of the 7 rhombohedral types), one
// representative coordinate text per special Wyckoff position, in the
// letter order of International Tables Vol. A (a, b, c, ...), the general
// position left out.
// Uses: the run time's fixed-length text.
//
// The rows are keyed by the upper-case Hermann-Mauguin symbol of a settings
// row ("P 21/C", "P N N N:1", "R 3:R", "P M -3 M"); the texts refer to the
// axes and origin of the group that the Hall symbol of that row generates.
// Texts are operator-style expressions without blanks, read by the symmetry
// module's operator reader: "0,0,0", "x,-x+1/2,1/4", "x,2x,0", "1/8,y,-y+1/4".
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::sg_tables {

constexpr int Num_Wyckoff_Sets = 273;
constexpr int Max_Orbits = 26;         // "P M M M" fills every slot
constexpr int Wyckoff_Key_Length = 12;  // as the settings table's symbols
constexpr int Orbit_Text_Length = 15;   // the longest text has 12

struct Wyckoff_Set_Type {
  runtime::Fixed_Text<Wyckoff_Key_Length> Spg_Symbol;  // the key
  std::int32_t Num_Orbits = 0;                         // 0..26 special positions
  // Slot k (1-based) is element k-1: slots 1..Num_Orbits hold the positions
  // a, b, c, ...; the later slots are 15 blanks. Read through orbit_position().
  std::array<runtime::Fixed_Text<Orbit_Text_Length>, Max_Orbits> Orbit_Positions;
};

// Allocates Wyckoff_Set_Table (273 rows) when it is not allocated and writes
// every record whole from constant data (blank slots as 15 blanks). Nothing
// else writes the table, so once allocated it already holds exactly those
// bytes and a later call leaves it as it is: after the first call this is one
// atomic load, with no allocation and no parsing. Never fails and sets no
// error state. Safe to call from several threads at once.
void Fill_Wyckoff_Table();

// Releases the table when it is allocated; does nothing otherwise. A later
// fill allocates it anew. No reader may hold a row across this call. Sets no
// error state.
void Free_Wyckoff_Table();

bool wyckoff_table_allocated();

// Row k (1..273) of the filled table; nullptr when k is out of range or the
// table is not allocated.
const Wyckoff_Set_Type* wyckoff_set(int row);

// Text of slot 1..26 (blank past Num_Orbits); nullptr when slot is out of range.
const runtime::Fixed_Text<Orbit_Text_Length>* orbit_position(const Wyckoff_Set_Type& set,
                                                             int slot);

// Row (1..273) of the first key equal to the first 12 characters of `symbol`,
// both blank-padded to 12; 0 when none matches. Case-sensitive and exact:
// "P 21/C" finds its row, "P 21/c", "P 1 21/C 1" and "P M 3 M" find none.
// Any bytes are safe (empty, NUL, non-ASCII, longer than 12). Reads only
// constant data, so it works whether or not the table is filled.
int find_wyckoff_row(std::string_view symbol);

// The row of find_wyckoff_row in the filled table; nullptr when no key
// matches or the table is not allocated. No match is not an error: the
// setting simply has no tabulated special positions.
const Wyckoff_Set_Type* find_wyckoff_set(std::string_view symbol);

}  // namespace sg_tables
