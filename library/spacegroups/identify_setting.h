// Identification of the tabulated setting of a group known only by its
// operators: a Hall-type symbol written from the group's own generators and
// looked up among the Hall symbols of the settings table; and the fields a
// group takes from a settings row.
// Uses: the operator records and algebra, the settings table, the
// Laue-class and point-group names, and this module's error state.
#pragma once
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Writes a Hall-type symbol for `group` from Bravais_Letter, Centrosymmetry,
// Centre_Coord and the reduced operators Ops(1..Num_Reduced_Ops), in the
// notation of the table's Hall symbols ("-P 2ybc", " P 3 2", " F 4d 2 3
// -1d"): at most four generators, each a rotation order, an axis symbol and
// translation symbols in twelfths of the cell edges. Translations are not
// reduced by the centring vectors, and origin shifts are never written, so
// a group tabulated only with an origin-shift symbol ("P 31 2c (0 0 1)") or
// whose translations differ from the table's by a centring vector is not
// found.
//
// The symbol (without a leading blank, at most its first 16 characters,
// and a symbol longer than 16 never) is looked up among the Hall symbols of
// Spg_Setting_Table, which must be filled; the first equal row is taken
// when its block of the table has the group's number of reduced operators
// (1 triclinic, 2 monoclinic, 4 orthorhombic and tetragonal 75-88, 8
// tetragonal 89-142, 3 trigonal 143-148; not checked from row 503 on).
//   Found:     Number, HM_Symbol, Hall_Symbol, Laue_Class, Point_Group,
//              Setting_Choice and Asym_Unit from the row; Setting_Type
//              "Tabulated Setting".
//   Not found: HM_Symbol "Unknown", Setting_Choice "Gen. ", Setting_Type
//              "Non-standard Setting"; nothing else changes.
// `calculated`, when given, receives the symbol, with one leading blank
// when it does not begin with "-", cut or blank-padded to its length.
//
// Fails, setting Symmetry_Error_State and leaving the group and
// `calculated` unchanged, with
//   " Error in generators": a fifth generator would be needed (a group on
//     rhombohedral axes with its centre away from the origin);
//   " More reduced operators than the group holds": Num_Reduced_Ops beyond
//     Ops.
void Identify_Tabulated_Setting(SpaceGroup_Type& group);
void Identify_Tabulated_Setting(SpaceGroup_Type& group, runtime::Text_Ref calculated);

// Number, HM_Symbol, Hall_Symbol, Laue_Class, Point_Group, Setting_Choice
// and Asym_Unit (the box's 24ths as fractions) of `group` from settings row
// `row`. The class-name look-ups clear Symmetry_Error_State.
void take_setting_row(const sg_tables::Spg_Setting_Type& row, SpaceGroup_Type& group);

}  // namespace symmetry
