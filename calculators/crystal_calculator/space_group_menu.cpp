/*
 * Ties the lines of the space-group menu to the routines that serve them and holds the routine of
 * the first line itself. The menu function hands the heading, the table and an answer field of the
 * shared calculator state to the console layer's loop. The information screen repeats its question
 * until the user leaves.
 */
#include "calculators/crystal_calculator/space_group_menu.h"

#include <array>
#include <string_view>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/group_comparison.h"
#include "calculators/crystal_calculator/groups_from_generators.h"
#include "calculators/crystal_calculator/nonconv_groups.h"
#include "calculators/crystal_calculator/operator_lists.h"
#include "calculators/crystal_calculator/setting_conversions.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

// The banner is spelt as the program has always shown it.
constexpr std::array<std::string_view, 8> menu_head = {
    "     CRYSTRALLOGRAPHIC CALCULATOR ",
    " ",
    "     Space Groups Menu ",
    " =========================",
    " ",
    " ",
    " [0] Back...",
    " ",
};

// Each entry joins the answer, the line shown for it and its routine. Answer and line are separate
// texts, so a renumbering must change both: "1" goes with "[ 1]".
constexpr std::array<Menu_Entry, 10> menu_entries = {{
    {"1", " [ 1] Space Group Information (Complete information on the Screen)", Show_Space_Group_Info},
    {"2", " [ 2] List of the full list of Symmetry Operators (File/Screen)", List_Symmetry_Operators},
    {"3", " [ 3] Construct a Space Group from a set of Generators", Space_Group_From_Generators},
    {"4", " [ 4] Hall Symbol from a set of Generators", Hall_Symbol_From_Generators},
    {"5", " [ 5] Comparison of Two Space Groups", Compare_Two_Space_Groups},
    {"6", " [ 6] Determination of the Laue class and Point Group", Show_Laue_Point_Group},
    {"7", " [ 7] Determination of the Symbol for Symmetry Operators", Show_Derivation_Symbols},
    {"8", " [ 8] Conversions: IT -> Kovalev, Miller&Love, Zack, etc...", Convert_Group_Settings},
    {"9", " [ 9] Non-conventional space groups", Build_NonConv_Space_Group},
    {"10", " [10] Space Group in a new base and origin", Transform_Space_Group},
}};

}  // namespace

// The span points into a constant table of static lifetime, so it stays valid after the call.
std::span<const Menu_Entry> Space_Group_Menu_Entries() { return menu_entries; }

void Space_Group_Menu() { Run_Menu(menu_head, menu_entries, Calculator.space_group_answer); }

void Show_Space_Group_Info() {
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("                   GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("     Space Groups Information (Complete information on the Screen)");
    Write_Line("   ==================================================================");
    Write_Line(" ");
    Write_Line(" ");
    // Declared inside the loop, so each question starts from a newly constructed group.
    symmetry::SpaceGroup_Type group;
    const Group_Answer answer = Ask_Space_Group(group);
    if (answer == Group_Answer::Leave) return;
    if (answer == Group_Answer::Refused) continue;
    symmetry::Print_SpaceGroup_Info(group, 6, true);
    // The log flag is tested first: with the log closed, && stops before the listing is called, so
    // nothing is sent to Log_Unit and no failure is reported.
    if (Calculator.log_open && symmetry::Print_SpaceGroup_Info(group, Log_Unit, true) != runtime::Io_Ok)
      Log_Write_Failed();
    Write_Free_Line("");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
