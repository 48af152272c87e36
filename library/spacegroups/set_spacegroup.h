// Building a space group: Set_SpaceGroup from an IT number, a
// Hermann-Mauguin symbol, a Hall symbol, generators or a fixed list of
// operators, completed into a SpaceGroup_Type with all its operators, their
// texts, the classes, the tabulated setting and the special positions.
// Uses: the settings and Wyckoff tables, the symbol interpreters, the
// operator records, texts and algebra, the lattices, and this module's
// error state.
#pragma once
#include <optional>
#include <string_view>

#include "library/text/text_basics.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::symmetry {

// Most operator texts that modes GEN and FIX take.
constexpr int Max_Given_Operators = 384;

// Builds `group` (always reset first) from `symbol_text`:
//   mode  "HAL" a Hall symbol ("-P 2ybc"); "HMS" a Hermann-Mauguin symbol
//         ("P 21/c", "R -3 c:R"); "ITC" an IT number or symbol built from
//         the International Tables generators; "GEN" the first `num_given`
//         `generator_texts`; "FIX" those texts as the complete operator
//         list, the first character of `symbol_text` (or Z when it is
//         blank) naming the lattice. Only the first three characters of
//         `mode` count, left-adjusted and in upper case: "gen" and
//         "GENERATORS" are GEN; "IT" or a blank mode is no mode and fails.
//   no mode: a single number is the first settings row of that number,
//         built from its Hall symbol ("48" gives origin choice 1); else a
//         tabulated Hermann-Mauguin symbol (built from its Hall symbol
//         when it has a ":" suffix, when `hall_request`, or for the rows
//         "P N M 21", "P 21 N M", "P M 21 N", "B B M B", "C 4 2 21",
//         "C -4 B 2", "F -4 D 2", whose symbols decode to other operators),
//         then a tabulated Hall symbol; else GEN when texts are given,
//         HAL when not.
//   In both HMS and no mode a Hermann-Mauguin symbol may be spelt without
//   blanks ("I41/amd") and carry an extension naming its setting ("I 41/a:2",
//   "P n n n :S", "R 3:H", "F d -3 m:1"; find_setting_by_hm_extended);
//   with an extension it is built from the setting's Hall symbol.
//   A Hall symbol with a change of basis in operator form ("P 2yb
//   (x,y,-x+z)", "C 2y (x+y,-x+y,z)", "-P 2ybc (x,y,z+1/4)") is the group
//   of the symbol before "(" with its operators V S V^-1 in the new basis
//   (Hall_Basis_Change_Generators), built as GEN: the lattice is that of
//   the new cell, a tabulated setting is found by its operators, and
//   Setting_Type is "Generated from Hall symbol". Hall_Symbol keeps the
//   symbol as given when it fits its 16 characters; a longer one goes
//   whole into Generalized_Hall, Hall_Symbol then holding the tabulated
//   setting's symbol, or "unknown".
// The operators come in the order: the reduced set (identity first), its
// products with the inversion when centric ((-R, 2c - t) for a centre c
// away from the origin), then all of these with each centring vector
// added; translations after the first block are reduced into [0, 1).
// Op_Texts(i) is the text of Ops(i). Tabulated groups take number,
// symbols, classes, setting code and asymmetric unit from the settings
// table; the others get their classes from Get_Laue_And_Point_Group, and a
// GEN group is identified among the tabulated settings. HM_Symbol is stored
// with every letter after the first in lower case ("P 1 21/c 1").
//
// Failure sets Symmetry_Error_State (reset on entry):
//   " Number of Space Group out of limits"                 (no mode, number not in 1..230)
//   " The number of the space group should be in the interval [1,230]"  (ITC)
//   " Problems in SpaceGroup"                              (mode none of the five)
//   " Generators should be provided if FIX option is Used"
//   " Generators should be provided in GEN calling Set_SpaceGroup"
//   " Problems in SpaceGroup: " + symbol + " => the HM symbol or the number is incorrect "  (ITC)
//   " Set_SpaceGroup: Num_Given = <n> exceeds the <m> operator texts given" (or is negative)
//   " Set_SpaceGroup: Num_Given = <n> exceeds the capacity of 384 operators"
//   " Wrong space-group symbol: P 21/C:2: \":2\" names no setting of P 21/C: it has one origin"
//     (an extension that names no setting of a tabulated symbol, HMS or no mode)
//   " Wrong space-group symbol: <symbol>: no tabulated Hermann-Mauguin symbol before the \":\""
//   " Wrong Hall symbol '<symbol>': change of basis..." (a basis that does
//     not read or gives no group in the new cell), or " Wrong Hall symbol
//     '<symbol>': the symbol '<reference>' before the change of basis:"
//     followed by the message of the reference symbol;
//   the message of a generator check, operator reader, interpreter or
//   lattice analysis;
// the group is then left default (upper asymmetric-unit limits 1) for the
// first failures, and with the fields found so far but no Ops or Op_Texts
// when an interpreter or reader fails.
void Set_SpaceGroup(std::string_view symbol_text, SpaceGroup_Type& group,
                    std::optional<text::Const_Text_Array> generator_texts = std::nullopt,
                    std::optional<int> num_given = std::nullopt, std::optional<std::string_view> mode = std::nullopt,
                    bool hall_request = false);

}  // namespace symmetry
