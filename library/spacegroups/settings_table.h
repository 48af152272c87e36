// The 612 tabulated space-group settings: Hermann-Mauguin and Hall symbols,
// Laue class and point group, asymmetric-unit box and setting code of each,
// with the look-ups by IT number, Hermann-Mauguin symbol and Hall symbol.
// Uses: the run time's fixed-length text.
//
// Row numbers are an interface: rows 1-14 triclinic, 15-162 monoclinic,
// 163-409 orthorhombic, 410-494 tetragonal, 495-526 trigonal, 527-553
// hexagonal, 554-612 cubic, each block in ascending IT number; the symmetry
// routines also take single rows by number (211, 213, 215, 375, 429, 457,
// 463). 530 rows are the settings of the table of Hall symbols of
// International Tables B, in its order; 82 further rows add centred cells,
// short monoclinic and older cubic symbols and moved origins.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::sg_tables {

constexpr int Num_Settings = 612;

struct Spg_Setting_Type {
  std::int32_t Spg_Number = 0;           // IT number, 1..230
  runtime::Fixed_Text<12> Spg_Symbol;    // "P 1 21/C 1", "R -3 C:R": upper case
  runtime::Fixed_Text<16> Hall_Symbol;   // "-P 2ybc", "P 3*", "P 3 2\"": as printed in ITB
  std::int32_t Laue_Index = 0;           // 1..16 in symmetry::Laue_Class_Names
  std::int32_t Point_Group_Index = 0;    // 1..41 in symmetry::Point_Group_Names, oriented as the symbol
  // Box holding an asymmetric unit, in 24ths of the cell edges: min x, y, z,
  // then max x, y, z, bounds included. Its images under the operators of the
  // Hall symbol's group, centring included, cover the cell.
  std::array<std::int32_t, 6> Asu_Limits{};
  runtime::Fixed_Text<5> Setting_Code;   // "b1", "-a3", "cab", "1", "2ba-c", "H", "R"; blank if none
};

// Allocates Spg_Setting_Table (612 rows) when it is not allocated and writes
// every row from constant data. Once allocated the table is never written
// again, so a later call leaves the contents and the storage as they are:
// after the first call this is one atomic load. Never fails. Safe to call
// from several threads at once.
void Fill_Setting_Table();

// Releases the table when it is allocated; does nothing otherwise. No
// reader may hold a row across this call.
void Free_Setting_Table();

bool setting_table_allocated();

// Row n (1..612) of Spg_Setting_Table; nullptr when n is outside 1..612 or
// the table is not allocated.
const Spg_Setting_Type* setting_row(int n);

// Look-ups over the filled table, from row 1: each returns the first row that
// matches, or 0 when none does (or the table is not allocated); none sets an
// error state.
//
// The first row of IT number `it`: 48 gives 283 "P N N N:1" (origin choice 1),
// 146 gives 498 "R 3" (hexagonal axes).
int find_setting_by_number(int it);
// `hm` in upper case against Spg_Symbol, trailing blanks ignored: "p 21/c"
// gives 126. Rows 113 (repeats 111) and those after an equal symbol are
// never reached.
int find_setting_by_hm(std::string_view hm);
// A user's Hermann-Mauguin symbol with the extension that names one setting
// of its type: the symbol spaced as the table spells it ("I 41/A", blanks
// in any number) or with no blank at all ("I41/a"), any case, then
// optionally ":" and one of 1 or S (origin choice 1), 2 or Z (origin
// choice 2, at a centre of symmetry), H or R (hexagonal or rhombohedral
// axes of an R type), with blanks before or after the ":" ("I 41/a :2",
// the spelling of cctbx). Without an extension the table's own choice:
// origin choice 2 and hexagonal axes. ":1" also names the six moved-origin
// rows the table writes so ("P M N B:1"); an older cubic symbol takes both
// origins ("F D 3 M:1" is "F D -3 M:1").
//
// Returns the first row of that setting; 0 when the symbol without its
// extension is no tabulated symbol; -1 when it is one but the extension
// names none of its settings, with *why (when given) set to the reason:
//   "\":2\" names no setting of P 21/C: it has one origin"
//   "\":R\" names no setting of P N N N: it is no rhombohedral type"
//   "\":3\" is none of the extensions :1, :2, :S, :Z, :H and :R"
int find_setting_by_hm_extended(std::string_view hm, std::string* why = nullptr);
// A user's Hall symbol: both sides in upper case, trailing blanks ignored
// ("-p 2YBC" gives 125).
int find_setting_by_hall(std::string_view hall);
// A Hall symbol generated in the case of ITB, compared with the stored one
// unchanged ("P 3*" and "P 3 2\"" are found, "p 3*" is not).
int find_setting_by_stored_hall(std::string_view hall);

}  // namespace sg_tables
